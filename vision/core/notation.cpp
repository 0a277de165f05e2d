#include "vision/core/notation.h"

#include "common/acuity.h"
#include "vision/core/state.h"

namespace vision {

int acuityNotation(int slModel) { return slModel == 0 ? 0 : 1; }

int notationInForce() { return acuityNotation(state().slModel); }

QString shownAcuity(const QString& value, int notation) {
    if (value.isEmpty() || acuityNotation(notation) == notationInForce())
        return value;
    return value + common::acuityNotationMark(notation);
}

NotedAcuity notedAcuity(const QString& shown) {
    QString t = shown;
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\u3000'))
        t.chop(1);
    for (const int notation : {0, 1}) {
        const QString mark = common::acuityNotationMark(notation);
        if (t.endsWith(mark))
            return {t.left(t.size() - mark.size()), notation};
    }
    return {shown, notationInForce()};
}

int storedNotation(const platform::Value& v) {
    if (v.isNull())
        return notationInForce();
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? acuityNotation(n) : notationInForce();
}

}  // namespace vision
