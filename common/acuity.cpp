/*
 * Reads typed and stored acuities under one of two notations and words the messages and marks that
 * go with them. Typed text is checked strictly and refused with a reason, while stored text is
 * read leniently, yielding flags instead of an error. Both readings take their upper limit from
 * largestAcuity, so entry and grading agree on the range. Notation numbers are reduced to 0 or 1
 * before they are compared.
 */
#include "common/acuity.h"

#include "common/values.h"
#include "platform/grid/grid.h"

namespace common {

namespace {

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

bool fivePoint(int slModel) { return slModel == 0; }

}  // namespace

double largestAcuity(int slModel) { return fivePoint(slModel) ? 5.3 : 2.0; }

QString acuityRangeText(int slModel) {
    return fivePoint(slModel) ? QStringLiteral("视力标准为对数值时，视力在0到5.3之间。")
                              : QStringLiteral("视力标准为非对数值时，视力在0到2.0之间。");
}

// The entry is split at its first "+": "4.9+2" gives the number "4.9" and the lines "2", each read
// on its own and joined again at the end. "5.0+" has empty lines, which are accepted, and keeps
// its "+".
TypedNumber readTypedAcuity(const QString& typed, int slModel) {
    const QString entry = numberEntryText(typed);
    if (entry.isEmpty())
        return {};
    const qsizetype plus = entry.indexOf(u'+');
    const QString number = plus < 0 ? entry : entry.left(plus);
    const QString lines = plus < 0 ? QString() : entry.mid(plus + 1);
    const std::optional<TypedNumber> n = readNumberPart(number, kSignedNumber);
    // The lines are digits alone: a second "+" ("4.9++2") is no count of lines.
    const std::optional<TypedNumber> l = lines.isEmpty()           ? TypedNumber{}
                                         : lines.front().isDigit() ? readNumberPart(lines, kWholeNumber)
                                                                   : std::nullopt;
    if (!n || !l)
        return {{},
                quoted(entry) + QStringLiteral("不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如") +
                    (fivePoint(slModel) ? QStringLiteral("4.9、5.0；加的行数写在“+”后，如4.9+2。")
                                        : QStringLiteral("0.8、1.0；加的行数写在“+”后，如0.8+2。"))};
    // The sign is accepted by the number reading so that a negative entry gets its own message
    // here; the check below looks only at the upper limit.
    if (n->text.startsWith(u'-'))
        return {{}, quoted(entry) + QStringLiteral("是负数，没有填入。") + acuityRangeText(slModel)};
    // The limit itself is allowed: under slModel 0, 5.3 is taken and 43 refused.
    if (n->value() > largestAcuity(slModel))
        return {{}, quoted(entry) + QStringLiteral("超出了视力的范围，没有填入。") + acuityRangeText(slModel)};
    return {plus < 0 ? n->text : n->text + u'+' + l->text, std::nullopt};
}

QString acuityNumberText(const QString& acuity) {
    QString t = acuity;
    // The full-width plus is replaced before the search, which looks only for the plain one.
    t.replace(u'＋', u'+');
    t.remove(u' ');
    t.remove(u'\u3000');
    const qsizetype plus = t.indexOf(u'+');
    return plus < 0 ? t : t.left(plus);
}

// The two flags are independent: "4.3" read as decimal is measured but not held, as 4.3 is above
// 2.0, while "0" is held but not measured.
StoredAcuity readStoredAcuity(const QString& acuity, int slModel) {
    StoredAcuity a;
    a.value = toDouble(acuityNumberText(acuity));
    a.held = a.value >= 0 && a.value <= largestAcuity(slModel);
    a.measured = a.value > 0;
    return a;
}

QString acuityNotationName(int slModel) {
    return fivePoint(slModel) ? QStringLiteral("对数值") : QStringLiteral("非对数值");
}

QString acuityNotationMark(int slModel) {
    return QStringLiteral("（") + acuityNotationName(slModel) + QStringLiteral("）");
}

int storedNotationOf(int slModel) { return fivePoint(slModel) ? 0 : 1; }

// With inForce 0, "" gives 0, "2" gives 1, and a text that is no number gives 0 again.
int storedAcuityNotation(const QString& stored, int inForce) {
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return storedNotationOf(inForce);
    bool isNumber = false;
    const double n = t.toDouble(&isNumber);
    // Only the programs write the column: 0 or 1. Anything else is read as
    // the setting reads it, 0 five-point and any other number decimal.
    return storedNotationOf(isNumber && n == 0 ? 0 : isNumber ? 1 : inForce);
}

// Both sides are reduced first, so settings 1 and 2, both decimal, do not count as different.
QString acuityNotationMarkBeside(int taken, int inForce) {
    return storedNotationOf(taken) == storedNotationOf(inForce) ? QString() : acuityNotationMark(taken);
}

QString acuityNotHeldMark() { return QStringLiteral("（超出当前视力标准的范围）"); }

void fitAcuityMark(platform::Grid* grid, int column, const QString& shown) {
    if (shown != acuityNotHeldMark() && !shown.endsWith(acuityNotationMark(0)) &&
        !shown.endsWith(acuityNotationMark(1)))
        return;
    // The column is only ever widened, so a width already large enough stays.
    const int width = grid->widthForText(shown);
    if (width > grid->columnWidth(column))
        grid->setColumnWidth(column, width);
}

}  // namespace common
