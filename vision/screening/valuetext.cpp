#include "vision/screening/valuetext.h"

#include "common/typednumber.h"
#include "common/values.h"
#include "vision/core/state.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/modPub.h"

namespace vision {

namespace {

bool isAcuityItem(int id) { return id == 12 || id == 11; }
bool isRefractionItem(int id) { return id == 131 || id == 129 || id == 132 || id == 130; }

// The grader of a refraction drops every "+" and letter d: only a sign in
// front and the dioptre's d at the end may go, or digits on both sides of
// one would join ("1+2" would read 12, "4.9+2" 4.92). stored is spelt as
// stored, its d in lower case.
bool joinsDigits(const QString& stored) {
    QStringView core(stored);
    if (core.startsWith(u'+'))
        core = core.mid(1);
    if (core.endsWith(u'd'))
        core.chop(1);
    return core.contains(u'+') || core.contains(u'd');
}

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

// The acuities a notation holds, as the refusal says it.
QString acuityRange(int slModel) {
    return slModel == 0 ? QStringLiteral("视力标准为对数值时，视力在0到5.3之间。")
                        : QStringLiteral("视力标准为非对数值时，视力在0到2.0之间。");
}

}  // namespace

QString normaliseValueText(const QString& text, int itemId) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        if (u == u'－')
            out += u'-';
        else if (u == u'＋')
            out += u'+';
        else if (u == u'ｄ' || u == u'Ｄ' || u == u'd' || u == u'D')
            out += u'd';
        else if (u >= u'０' && u <= u'９')
            out += QChar(u'0' + (u - u'０'));
        else if (u == u'。' || u == u'、' || u == u'．')
            out += u'.';
        else if (u == u',' && (itemId == 1 || itemId == 2))
            continue;
        else
            out += c;
    }
    return out;
}

QString storedItemValue(const QString& text, int itemId) {
    const QString value = normaliseValueText(text, itemId);
    const healthSmallItem* item = smallItemById(itemId);
    if (!item || item->iGradeType != 2)
        return value;
    for (const common::healthItemGrade& g : item->grades)
        if (value.compare(g.sEveryGradeName, Qt::CaseInsensitive) == 0)
            return common::numberText(g.fEveryGradeStartNum);
    return value;
}

std::optional<QString> valueRefusal(int itemId, const QString& text, int slModel) {
    const bool acuity = isAcuityItem(itemId);
    if (!acuity && !isRefractionItem(itemId))
        return std::nullopt;
    const QString stored = normaliseValueText(text, itemId);
    if (stored.isEmpty())
        return std::nullopt;
    const QString read = acuity ? cleanAcuityText(stored) : cleanRefractionText(stored);
    const QString digits = read.startsWith(u'-') ? read.mid(1) : read;
    const common::TypedNumber plain = common::readTypedNumber(digits);
    if (!plain.taken() || plain.isEmpty() || (!acuity && joinsDigits(stored))) {
        if (acuity)
            return quoted(text) + QStringLiteral("不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如") +
                   (slModel == 0 ? QStringLiteral("4.9、5.0。") : QStringLiteral("0.8、1.0。"));
        return quoted(text) +
               QStringLiteral("不是一个屈光度，没有填入。请用数字、小数点“.”和正负号填写，如-0.75、+1.50。");
    }
    if (!acuity)
        return std::nullopt;
    // Read as the grader reads it.
    const double x = common::toDouble(read);
    if (x < 0)
        return quoted(text) + QStringLiteral("是负数，没有填入。") + acuityRange(slModel);
    if (x > (slModel == 0 ? 5.3 : 2.0))
        return quoted(text) + QStringLiteral("超出了视力的范围，没有填入。") + acuityRange(slModel);
    return std::nullopt;
}

platform::Grid::EntryRule valueEntryRule(int itemId) {
    if (!isAcuityItem(itemId) && !isRefractionItem(itemId))
        return {};
    return [itemId](const QString& entry) { return valueRefusal(itemId, entry, state().slModel); };
}

}  // namespace vision
