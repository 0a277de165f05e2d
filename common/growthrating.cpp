/*
 * Rates a child's measurement from 1 to 6 against a row of five cut points, or marks it as one no
 * child could have. judgeGrowth reads the row through the caller's reader and passes it to
 * rateGrowth, which joins the band from rateAgainstCutPoints with the check in isPlausible. A row
 * without cut points leads to a second read, of the fallback table, for plausibility alone. The
 * remaining functions supply table names and texts, and no state is kept between calls.
 */
#include "common/growthrating.h"

#include <algorithm>
#include <cmath>

namespace common {

int rateAgainstCutPoints(double v, const CutPoints& c) {
    bool any = false;
    for (const auto& x : c)
        any = any || x.has_value();
    if (!any)
        return 0;
    // The first test that holds decides, so the order relies on ascending cut points. With 10, 11,
    // 12, 13, 14 a value of 11 rates 5, 12 rates 3 and 14 rates 1; were c2 NULL, 10.5 would fall
    // through to c3 and rate 4.
    if (c[0] && v <= *c[0]) return 6;
    if (c[1] && v <= *c[1]) return 5;
    if (c[2] && v < *c[2]) return 4;
    if (c[3] && v < *c[3]) return 3;
    if (c[4] && v < *c[4]) return 2;
    return 1;
}

PlausibleZ plausibleZ(GrowthMeasure m) {
    switch (m) {
    case GrowthMeasure::HeightForAge: return {-6, 6};
    case GrowthMeasure::WeightForAge: return {-6, 5};
    case GrowthMeasure::HeadForAge:
    case GrowthMeasure::ChestForAge:
    case GrowthMeasure::WeightForHeight: break;
    }
    return {-5, 5};
}

bool isPlausible(double v, const CutPoints& c, GrowthMeasure m) {
    // Needed ahead of the rest, since a row without cut points would otherwise accept NaN or
    // infinity.
    if (!std::isfinite(v))
        return false;
    const PlausibleZ z = plausibleZ(m);
    if (c[0] && c[1] && c[3] && c[4] && *c[1] > *c[0] && *c[4] > *c[3]) {
        // c1 and c5 already lie 2 SD out, hence the 2 taken off. For height with cut points 10,
        // 11, 12, 13, 14 the limits are 10 - 4 * 1 = 6 and 14 + 4 * 1 = 18.
        const double lowest = *c[0] - (-z.below - 2) * (*c[1] - *c[0]);
        const double highest = *c[4] + (z.above - 2) * (*c[4] - *c[3]);
        return v >= lowest && v <= highest;
    }
    std::optional<double> lo, hi;
    for (const auto& x : c) {
        if (!x)
            continue;
        lo = lo ? std::min(*lo, *x) : *x;
        hi = hi ? std::max(*hi, *x) : *x;
    }
    if (!lo)
        return true;
    // Cut points 10 and 14 alone allow 6 to 18; a single 10 allows 5 to 15.
    const double widen = *hi > *lo ? *hi - *lo : std::fabs(*hi) / 2;
    return v >= *lo - widen && v <= *hi + widen;
}

int rateGrowth(double v, const CutPoints& c, GrowthMeasure m) {
    const int band = rateAgainstCutPoints(v, c);
    // Returning here keeps a non-finite value at 0 against an empty row, where isPlausible would
    // make it implausible.
    if (band == 0)
        return 0;
    return isPlausible(v, c, m) ? band : kImplausibleRating;
}

QString plausibilityFallbackTable() { return QStringLiteral("hwdegree2006tab"); }
QString plausibilityFallbackName() { return QStringLiteral("WHO标准(新2006年)"); }

namespace {

bool holdsCutPoints(const std::optional<CutPoints>& c) {
    return c && std::any_of(c->begin(), c->end(), [](const std::optional<double>& x) { return x.has_value(); });
}

}  // namespace

GrowthJudgement judgeGrowth(double value, const QString& table, GrowthMeasure m, const CutPointReader& read) {
    // Read before the test for 0, so an error from read reaches the caller for an unmeasured value
    // too.
    const std::optional<CutPoints> cuts = read(table);
    if (value == 0)
        return {};
    if (holdsCutPoints(cuts))
        return {rateGrowth(value, *cuts, m), false};
    const QString fallback = plausibilityFallbackTable();
    // The fallback row is the one just found empty, so a second read would add nothing.
    if (table.compare(fallback, Qt::CaseInsensitive) == 0)
        return {};
    const std::optional<CutPoints> limits = read(fallback);
    if (holdsCutPoints(limits) && !isPlausible(value, *limits, m))
        return {kImplausibleRating, true};
    return {};
}

QString implausibleWeightForHeightVerdict() { return QStringLiteral("体重/身高数值不可信"); }

QString implausibleMeasuresQuestion(const QStringList& byAge,
                                    const std::optional<ImplausibleWeightForHeight>& weightForHeight,
                                    const QStringList& byAgeOnFallback) {
    QStringList parts;
    if (!byAge.isEmpty())
        parts << byAge.join(QStringLiteral("、")) + QStringLiteral("超出了该年龄儿童可能的范围");
    if (!byAgeOnFallback.isEmpty())
        parts << byAgeOnFallback.join(QStringLiteral("、")) +
                     QStringLiteral("超出了该年龄儿童可能的范围（所用的生长标准没有该年龄的参考值，按") +
                     plausibilityFallbackName() + QStringLiteral("判断）");
    if (weightForHeight)
        parts << weightForHeight->weight + QStringLiteral("超出了") + weightForHeight->height +
                     QStringLiteral("的儿童可能的范围");
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral("，")) + QStringLiteral("，是否仍然保存？");
}

QString byAgeReferenceTable(int whModel) {
    switch (whModel) {
    case 2: return QStringLiteral("HWDegreeChinaTab");
    // Must stay the same name, apart from case, as plausibilityFallbackTable(), or judgeGrowth
    // would read that table twice.
    case 3: return QStringLiteral("hwdegree2006tab");
    case 4: return QStringLiteral("hwdegreechina2005tab");
    case 5: return QStringLiteral("hwdegreechina2005tab_jq");
    case 6: return QStringLiteral("hwdegreechina2009tab");
    default: return QStringLiteral("HWDegreeTab");
    }
}

QString getRateName(int rating) {
    switch (rating) {
    // judgeGrowth also gives 0 to a measured value that has no reference row and is not found
    // implausible.
    case 0: return QStringLiteral("未测量");
    case 1: return QStringLiteral("上");
    case 2: return QStringLiteral("中上");
    case 3: return QStringLiteral("中+");
    case 4: return QStringLiteral("中-");
    case 5: return QStringLiteral("中下");
    case 6: return QStringLiteral("下");
    case kImplausibleRating: return QStringLiteral("数值不可信");
    default: return QStringLiteral("未知");
    }
}

}  // namespace common
