/*
 * Converts between a stored acuity with its notation and the text shown for it. shownAcuity
 * appends a mark that depends on the notation in force, and notedAcuity takes it off again.
 */
#include "vision/core/notation.h"

#include "common/acuity.h"
#include "vision/core/state.h"

namespace vision {

int acuityNotation(int slModel) { return common::storedNotationOf(slModel); }

int notationInForce() { return acuityNotation(state().slModel); }

QString shownAcuity(const QString& value, int notation) {
    return value.isEmpty() ? value : value + common::acuityNotationMarkBeside(notation, state().slModel);
}

NotedAcuity notedAcuity(const QString& shown) {
    QString t = shown;
    // U+3000 is the full-width space, which Chinese input methods produce.
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\u3000'))
        t.chop(1);
    for (const int notation : {0, 1}) {
        const QString mark = common::acuityNotationMark(notation);
        if (t.endsWith(mark))
            return {t.left(t.size() - mark.size()), notation};
    }
    // Without a mark the text goes back as it came, trailing blanks included, since only the copy
    // t was trimmed.
    return {shown, notationInForce()};
}

int storedNotation(const platform::Value& v) { return common::storedAcuityNotation(v.toString(), state().slModel); }

}  // namespace vision
