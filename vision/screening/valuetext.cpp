#include "vision/screening/valuetext.h"

#include "common/acuity.h"
#include "common/numberentry.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "platform/ui/entryrule.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"
#include "vision/screening/modHealthItem.h"

namespace vision {

bool isAcuityItem(int id) { return id == 12 || id == 11; }

namespace {

bool isRefractionItem(int id) { return id == 131 || id == 129 || id == 132 || id == 130; }

// What an item's values are, as the screen rates them and the save reads
// them: an acuity or a refraction in the vision syntax, a number (height
// and weight, and every item graded by numeric bands), or a text.
enum class ValueKind { Acuity, Refraction, Number, Text };

// The characters a value's column of the local file holds (sj's, and
// checkBodyAllTab's sValue): varchar(50).
constexpr int kValueLength = 50;

ValueKind valueKind(int itemId) {
    if (isAcuityItem(itemId))
        return ValueKind::Acuity;
    if (isRefractionItem(itemId))
        return ValueKind::Refraction;
    if (itemId == 1 || itemId == 2)
        return ValueKind::Number;
    const healthSmallItem* item = smallItemById(itemId);
    return item && item->iGradeType == 1 ? ValueKind::Number : ValueKind::Text;
}

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

// One value read as its kind reads it: its stored spelling, and why it is
// not taken. Blanks go only before and after the value: one between its
// digits would join them ("4 .3" is no 4.3 for certain).
struct Reading {
    QString stored;
    std::optional<QString> refusal;
};

// An acuity, by the one reading of every program (common/acuity.h), in the
// notation given; one that carries a notation's mark (a stored value of the
// other notation, shown so) is read in that one and keeps its mark.
Reading readAcuity(const QString& typed, int slModel) {
    const NotedAcuity a = notedAcuity(typed);
    const bool marked = a.value != typed;
    const int notation = marked ? a.notation : acuityNotation(slModel);
    const common::TypedNumber n = common::readTypedAcuity(a.value, notation);
    if (n.refusal || n.text.isEmpty())
        return {n.text, n.refusal};
    return {notation == notationInForce() ? n.text : n.text + common::acuityNotationMark(notation), std::nullopt};
}

// A sphere or cylinder: a number with its sign, perhaps ending in the
// dioptre's letter d, stored in lower case ("+1.50D" is "+1.50d").
Reading readRefraction(const QString& typed) {
    QString core = common::numberEntryText(typed);
    if (core.isEmpty())
        return {};
    const bool dioptre = core.endsWith(u'd') || core.endsWith(u'D') || core.endsWith(u'ｄ') || core.endsWith(u'Ｄ');
    if (dioptre)
        core.chop(1);
    const std::optional<common::TypedNumber> number = common::readNumberPart(core, common::kSignedNumber);
    if (!number)
        return {{},
                quoted(common::numberEntryText(typed)) +
                    QStringLiteral("不是一个屈光度，没有填入。请用数字、小数点“.”和正负号填写，如-0.75、+1.50。")};
    return {dioptre ? number->text + u'd' : number->text, std::nullopt};
}

Reading readNumber(const QString& typed) {
    const common::TypedNumber n = common::readTypedNumber(typed, common::kNonNegativeNumber);
    return {n.text, n.refusal};
}

Reading readValue(int itemId, const QString& typed, int slModel) {
    switch (valueKind(itemId)) {
    case ValueKind::Acuity: return readAcuity(typed, slModel);
    case ValueKind::Refraction: return readRefraction(typed);
    case ValueKind::Number: return readNumber(typed);
    case ValueKind::Text: break;
    }
    return {};
}

// A text value in its one spelling: blanks removed, full-width signs,
// digits and stops as ASCII, the letter d in lower case.
QString textSpelling(const QString& text) {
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
        else
            out += c;
    }
    return out;
}

}  // namespace

QString normaliseValueText(const QString& text, int itemId) {
    if (valueKind(itemId) != ValueKind::Text) {
        const Reading r = readValue(itemId, text, state().slModel);
        if (!r.refusal || !r.stored.isEmpty())
            return r.stored;
    }
    return textSpelling(text);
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
    return readValue(itemId, text, slModel).refusal;
}

platform::Grid::EntryRule valueEntryRule(int itemId) {
    if (valueKind(itemId) == ValueKind::Text)
        return platform::ui::lengthRule(kValueLength);
    // The cell keeps a value taken in its stored spelling, as the save
    // stores it: what the screen grades is what is stored.
    return common::numberEntryRule([itemId](const QString& entry) {
        if (const QString value = common::numberEntryText(entry); platform::ui::characterCount(value) > kValueLength)
            return common::TypedNumber{{}, platform::ui::tooLongRefusal(value, kValueLength)};
        const Reading r = readValue(itemId, entry, state().slModel);
        return r.refusal ? common::TypedNumber{{}, r.refusal} : common::TypedNumber{r.stored, std::nullopt};
    });
}

}  // namespace vision
