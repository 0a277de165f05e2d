#include "clinic/checkup/frmSJrules.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/report.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/acuity.h"
#include "common/numberentry.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"

namespace clinic {

namespace {

QString cureText(int iCure) {
    if (iCure == 1)
        return QStringLiteral("已矫治");
    if (iCure == 0)
        return QStringLiteral("未矫治");
    return QStringLiteral("未知");
}

}  // namespace

ItemValueKind itemValueKind(int iSmallId) {
    const CheckupRules& rules = checkupRules();
    const CheckupReportLayout& layout = checkupReportLayout();
    if (iSmallId == 11 || iSmallId == 12)
        return ItemValueKind::Acuity;
    if (iSmallId == 1 || iSmallId == 2 || iSmallId == rules.headItem || iSmallId == rules.chestItem ||
        iSmallId == layout.sittingHeightItem || iSmallId == layout.hipItem)
        return ItemValueKind::Number;
    if (iSmallId == layout.iqItem)
        return ItemValueKind::WholeNumber;
    // The special items (0) are the measurements that program code judges,
    // and the graded ones (1) are graded as numbers.
    const healthSmallItem* item = catalogueItemById(iSmallId);
    return item && (item->iGradeType == 0 || item->iGradeType == 1) ? ItemValueKind::Number : ItemValueKind::Text;
}

common::TypedNumber readItemValue(int iSmallId, const QString& value, std::optional<int> acuityModel) {
    switch (itemValueKind(iSmallId)) {
    case ItemValueKind::Number: return common::readTypedNumber(value);
    case ItemValueKind::WholeNumber: return common::readTypedNumber(value, common::kWholeNumber);
    case ItemValueKind::Acuity: return common::readTypedAcuity(value, acuityModel.value_or(state().slModel));
    case ItemValueKind::Text: break;
    }
    return {value, std::nullopt};
}

bool isUnusableValue(int iSmallId, const QString& value) {
    const ItemValueKind kind = itemValueKind(iSmallId);
    return (kind == ItemValueKind::Number || kind == ItemValueKind::WholeNumber) &&
           !readItemValue(iSmallId, value).taken();
}

void noteUnusableCheckupValue(int iSmallId, const QString& value, const QString& cardNo, const QDate& checkDate) {
    const healthSmallItem* item = catalogueItemById(iSmallId);
    const QString row = QStringLiteral("sNo为%1、dCheckTime为%2、iSmallItemID为%3%4")
                            .arg(cardNo, checkDate.toString(QStringLiteral("yyyy-MM-dd")))
                            .arg(iSmallId)
                            .arg(item ? QStringLiteral("（") + item->sName + QStringLiteral("）") : QString());
    common::noteUnusableValue(value, QStringLiteral("checkbodysjtab"), row, QStringLiteral("sValue"),
                              itemValueKind(iSmallId) == ItemValueKind::WholeNumber ? QStringLiteral("一个不小于0的整数")
                                                                                    : QStringLiteral("一个不小于0的数"));
}

platform::ui::EntryRule itemValueRule(int iSmallId) {
    if (itemValueKind(iSmallId) == ItemValueKind::Text)
        return {};
    return common::numberEntryRule([iSmallId](const QString& entry) { return readItemValue(iSmallId, entry); });
}

double typedNumber(const QString& text) {
    const common::TypedNumber n = common::readTypedNumber(text);
    return n.taken() ? n.value() : 0;
}

double storedNumber(const QString& text) {
    try {
        return common::toDouble(text);
    } catch (const platform::AppError&) {
        return 0;  // too large for a number: not measured
    }
}

ValueEvaluation pelmoraGridChange_sj(EntryMeasures& window, const ValueToEvaluate& v) {
    const QString birth = v.dBirthday.isValid() ? v.dBirthday.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    const common::AgeArray age = common::ageYearsMonths(birth, v.dCheckTime);
    const QString sex = QString::number(v.iSex);
    const CheckupRules& rules = checkupRules();
    ValueEvaluation out;

    if (v.iSmallId == 11 || v.iSmallId == 12) {
        if (v.value.isEmpty())
            return out;
        // Rated in the notation it was taken in: a stored 1.2 taken in the
        // decimal notation is a good eye after a switch to the five-point
        // one as well.
        const int notation = v.acuityModel.value_or(state().slModel);
        // A stored value that its notation does not hold (4.3 of a row of
        // before, given the decimal notation in force when the notation was
        // first kept) has no grade: the mark says why.
        const common::StoredAcuity stored = common::readStoredAcuity(v.value, notation);
        if (!stored.held) {
            out.text = common::acuityNotHeldMark();
            return out;
        }
        // A value that is no acuity ("4,3") is none below normal either, and
        // 0 is no measurement: no finding, as an empty value.
        const common::TypedNumber acuity = readItemValue(v.iSmallId, v.value, notation);
        if (!acuity.taken() || !stored.measured)
            return out;
        out.text = common::myopiaText(common::isVisionBelowNormal(age, acuity.text, notation) ? 1 : 0);
        if (out.text == common::myopiaText(1))
            out.cure = cureText(v.iCure);
        // Shown among the values of the notation in force, it says its own.
        out.text += common::acuityNotationMarkBeside(notation, state().slModel);
        return out;
    }
    // A stored value that no reading takes is rated and graded nothing: the
    // mark says why, and the window's measures forget it.
    if (isUnusableValue(v.iSmallId, v.value)) {
        if (v.iSmallId == 1) {
            window.fHeight = 0;
            window.iHeightRate = 0;
        } else if (v.iSmallId == 2) {
            window.fWeight = 0;
            window.iWeightRate = 0;
        }
        out.text = common::unusableValueMark();
        return out;
    }
    // A growth value that is empty, zero or negative is not rated.
    using Rating = int (*)(int, int, const QString&, double);
    const auto rate = [&](Rating rating) {
        const double h = typedNumber(v.value);
        return std::pair{h, h > 0 ? rating(age[0], age[1], sex, h) : 0};
    };
    if (v.iSmallId == 1) {
        const auto [h, r] = rate(getHeightRate);
        window.fHeight = h;
        window.iHeightRate = r;
        out.text = getRateName(r);
        return out;
    }
    if (v.iSmallId == 2) {
        const auto [w, r] = rate(getWeightRate);
        window.fWeight = w;
        window.iWeightRate = r;
        out.text = getRateName(r);
        return out;
    }
    if (v.iSmallId == rules.headItem) {
        out.text = getRateName(rate(getTRate).second);
        return out;
    }
    if (v.iSmallId == rules.chestItem) {
        out.text = getRateName(rate(getXRate).second);
        return out;
    }
    if (v.value.isEmpty())
        return out;
    const healthSmallItem* item = catalogueItemById(v.iSmallId);
    if (!item)
        return out;
    QString value = v.value;
    // A value graded by bands is graded as the number it is, or not at all
    // ("1,200" caries are in no band).
    if (item->iGradeType == 1) {
        const common::TypedNumber n = readItemValue(v.iSmallId, v.value);
        if (!n.taken() || n.isEmpty())
            return out;
        value = n.text;
    }
    std::tie(out.text, out.cure) = getSmallItemResult(value, v.iCure, item->iGradeType, item->grades);
    return out;
}

bool isRatedByAge(int iSmallId) {
    const CheckupRules& rules = checkupRules();
    return iSmallId == 1 || iSmallId == 2 || iSmallId == 11 || iSmallId == 12 || iSmallId == rules.headItem ||
           iSmallId == rules.chestItem;
}

const healthSmallItem* catalogueItemById(int id) {
    // findSmallItem answers {0, 0} for an unknown id as well: check the id.
    const auto [b, s] = findSmallItem(id);
    const auto& items = state().healthItems;
    if (b < 0 || b >= items.size() || s < 0 || s >= items[b].smallItems.size())
        return nullptr;
    const healthSmallItem& item = items[b].smallItems[s];
    return item.id == id ? &item : nullptr;
}

QStringList evaluationTexts(int iSmallId) {
    const CheckupRules& rules = checkupRules();
    // A stored acuity of the other notation adds its mark; the column is
    // widened where one is shown (common::fitAcuityMark).
    if (iSmallId == 11 || iSmallId == 12)
        return {common::myopiaText(1)};
    if (iSmallId == 1 || iSmallId == 2 || iSmallId == rules.headItem || iSmallId == rules.chestItem) {
        QStringList names;
        for (int rating = 0; rating <= 6; ++rating)
            names << getRateName(rating);
        names << getRateName(common::kImplausibleRating) << common::unusableValueMark();
        return names;
    }
    const healthSmallItem* item = catalogueItemById(iSmallId);
    QStringList names;
    if (item && item->iGradeType == 1) {
        for (const healthItemGrade& g : item->grades)
            names << g.sEveryGradeName;
        names << common::unusableValueMark();
    }
    return names;
}

CheckupEntryRules& checkupEntryRules() {
    static CheckupEntryRules rules;
    return rules;
}

int cureStateOfText(const QString& text) {
    if (text.compare(QStringLiteral("已矫治"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QStringLiteral("未矫治"), Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

}  // namespace clinic
