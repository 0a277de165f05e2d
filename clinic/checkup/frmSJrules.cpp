#include "clinic/checkup/frmSJrules.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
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

double typedNumber(const QString& text) {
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
        bool below = false;
        try {
            below = common::isVisionBelowNormal(age, v.value, state().slModel);
        } catch (const platform::AppError&) {
            below = false;  // a number too large to read is no acuity
        }
        out.text = common::myopiaText(below ? 1 : 0);
        if (out.text == QStringLiteral("近视"))
            out.cure = cureText(v.iCure);
        return out;
    }
    // A growth value that is empty, not a number, zero or negative is not
    // rated; blanks and commas are dropped by toDouble.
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
    std::tie(out.text, out.cure) = getSmallItemResult(v.value, v.iCure, item->iGradeType, item->grades);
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
    if (iSmallId == 11 || iSmallId == 12)
        return {common::myopiaText(1)};
    if (iSmallId == 1 || iSmallId == 2 || iSmallId == rules.headItem || iSmallId == rules.chestItem) {
        QStringList names;
        for (int rating = 0; rating <= 6; ++rating)
            names << getRateName(rating);
        return names;
    }
    const healthSmallItem* item = catalogueItemById(iSmallId);
    QStringList names;
    if (item && item->iGradeType == 1)
        for (const healthItemGrade& g : item->grades)
            names << g.sEveryGradeName;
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
