#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace common {

// The five cut points of one reference row for one measurement, ascending;
// an empty one is NULL in the table.
using CutPoints = std::array<std::optional<double>, 5>;

// The rating 1 (top band) .. 6 (bottom band) of a value against a row's cut
// points c1..c5: v <= c1 is 6, v <= c2 is 5, v < c3 is 4, v < c4 is 3,
// v < c5 is 2, anything above 1. A NULL cut point fails its test. A row
// whose five cut points are all NULL rates 0: it is no reference for the
// measurement, and the top grade would be given against nothing.
int rateAgainstCutPoints(double value, const CutPoints& cuts);

// The rating of a measurement that no child of the row's age and sex can
// have: no band. Outside 0..6, and apart from the "未知" of any other number.
constexpr int kImplausibleRating = 9;

// A measurement rated against a row of cut points, for the limits beyond
// which no child has it. WeightForHeight is the weight against the row of
// the child's height (HWDegreeWHTab and its like).
enum class GrowthMeasure { HeightForAge, WeightForAge, HeadForAge, ChestForAge, WeightForHeight };

// The z-scores beyond which a measurement is taken for a slip, not a child:
// height for age below -6 or above +6, weight for age below -6 or above +5,
// head circumference and weight for height below -5 or above +5 (the limits
// of the WHO growth software); chest circumference, which no standard
// references, as the head.
struct PlausibleZ {
    double below;
    double above;
};
PlausibleZ plausibleZ(GrowthMeasure m);

// Whether a value lies within the limits of plausibleZ against a row whose
// cut points are -2 SD, -1 SD, the median, +1 SD and +2 SD: below the median
// a standard deviation is c2 - c1, above it c5 - c4, and the limits lie that
// many of them beyond c1 and c5 (a value on a limit is within). A row that
// lacks c1, c2, c4 or c5, or whose spread there is none, gives no spread: the
// outermost cut points it has are widened by their distance on either side
// (by half the one cut point of a row that has one). A value that is not
// finite is never within; a row without cut points holds every value.
bool isPlausible(double value, const CutPoints& cuts, GrowthMeasure m);

// rateAgainstCutPoints for a value within the limits, kImplausibleRating for
// one beyond them; 0 for a row whose five cut points are all NULL.
int rateGrowth(double value, const CutPoints& cuts, GrowthMeasure m);

// The by-age table a measurement's plausibility is judged on where the
// standard in force has no reference for the child's age and sex (its
// table is empty, or its row holds no cut points for the measurement): the
// WHO 2006 table, which every database ships filled. A value no child can
// have is one whatever the standard; the bands stay the standard's own.
QString plausibilityFallbackTable();
// Its name as the settings list the standards: "WHO标准(新2006年)".
QString plausibilityFallbackName();

// A measurement's rating and whether its limits came from the fallback table.
struct GrowthJudgement {
    int rating = 0;
    bool onFallback = false;
};

// The cut points of the child's row for the measurement in a by-age table;
// none without a row. May throw (the caller reports it).
using CutPointReader = std::function<std::optional<CutPoints>(const QString& table)>;

// The rating of a value against the row that read gives for table, as
// rateGrowth rates it; 0 for a value of 0. Where that row is missing or holds
// no cut point, the value rates kImplausibleRating (onFallback) when it lies
// beyond the limits of isPlausible against the fallback table's row, and 0
// (no band) otherwise.
GrowthJudgement judgeGrowth(double value, const QString& table, GrowthMeasure m, const CutPointReader& read);

// The verdict shown in place of a nutrition verdict when the weight is one
// that no child of the height can have: "体重/身高数值不可信".
QString implausibleWeightForHeightVerdict();

// A weight beyond what a child of the height can have, each as its name and
// value ("体重8", "身高100").
struct ImplausibleWeightForHeight {
    QString weight;
    QString height;
};

// The save's question about the measurements no child can have, empty when
// there is none: the by-age ones, each its name and value ("身高950"),
// joined by "、" before "超出了该年龄儿童可能的范围", then those judged on
// the fallback table the same way, the sentence saying so
// ("…超出了该年龄儿童可能的范围（所用的生长标准没有该年龄的参考值，按
// WHO标准(新2006年)判断）"), then the weight for the height
// ("体重8超出了身高100的儿童可能的范围"), each part after the first after
// "，", then "，是否仍然保存？".
QString implausibleMeasuresQuestion(const QStringList& byAge,
                                    const std::optional<ImplausibleWeightForHeight>& weightForHeight,
                                    const QStringList& byAgeOnFallback = {});

// The by-age reference table of weight and height under a growth standard:
// 1 HWDegreeTab, 2 HWDegreeChinaTab, 3 hwdegree2006tab, 4 hwdegreechina2005tab,
// 5 hwdegreechina2005tab_jq, 6 hwdegreechina2009tab, any other HWDegreeTab.
QString byAgeReferenceTable(int whModel);

// "未测量", "上", "中上", "中+", "中-", "中下", "下" for 0..6,
// "数值不可信" for kImplausibleRating, else "未知".
QString getRateName(int rating);

}  // namespace common
