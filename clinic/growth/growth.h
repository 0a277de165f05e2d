#pragma once
#include "clinic/core/state.h"
#include "common/growthrating.h"
#include "common/healthitems.h"
#include "platform/db/recordset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace clinic {

// The four body measurements rated against a growth reference by age.
enum class Measurement { Weight, Height, Head, Chest };

// The by-age reference table a measurement is rated on under a growth
// standard (whModel).
using ReferenceTableChooser = std::function<QString(Measurement, int whModel)>;

// pelmora's choice: 1 HWDegreeTab, 2 HWDegreeChinaTab, 3 hwdegree2006tab
// (head and chest on HWDegreeTab), 4 hwdegreechina2005tab,
// 5 hwdegreechina2005tab_jq, 6 hwdegreechina2009tab, else HWDegreeTab.
QString pelmoraReferenceTable(Measurement m, int whModel);

// How a program evaluates a check-up. pelmora runs with the defaults; the
// registration program installs its own table choice, item numbers and
// verdict at start-up, and everything that rates or judges a check-up reads
// them from here.
struct CheckupRules {
    ReferenceTableChooser referenceTable = pelmoraReferenceTable;
    // Catalogue ids of the head and chest circumference items and of the
    // rows in which a save stores their ratings.
    int headItem = 167;
    int chestItem = 168;
    int headRateItem = 169;
    int chestRateItem = 170;
};
CheckupRules& checkupRules();

// Rating 0..6 of a measured value for a child of years/months of age; sex
// "1" is a boy, any other text a girl. Read on the table that
// checkupRules().referenceTable names for the current whModel. The row is
// the exact match of sex and age; a value of 0 rates 0; a value beyond the
// limits of common::isPlausible for the row rates
// common::kImplausibleRating, no band. No row, or a row whose five cut
// points of the measurement are all NULL (no reference for it), rates 0,
// unless the value lies beyond the limits of the same row of
// common::plausibilityFallbackTable(): then it rates
// common::kImplausibleRating (common::judgeGrowth).
int getWeightRate(int years, int months, const QString& sex, double value);
int getHeightRate(int years, int months, const QString& sex, double value);
int getTRate(int years, int months, const QString& sex, double value);
int getXRate(int years, int months, const QString& sex, double value);
int growthRate(Measurement m, int years, int months, const QString& sex, double value);
// Whether growthRate would rate the value common::kImplausibleRating, asked
// before a save, and whether its limits were those of the standard in force
// or, where it has no reference for the age and sex, of the fallback table.
// A failure to read a row is not reported here (the rating that follows
// reports it) and gives None.
enum class Implausibility { None, Beyond, BeyondOnFallback };
Implausibility implausibility(Measurement m, int years, int months, const QString& sex, double value);

// The rating bands and their names are shared with nutrane.
using common::getRateName;

// The graded-item evaluation is shared with vistrel.
using common::getSmallItemResult;

// The nutrition verdict text; kind is set to 1, 2, 3 or 4 when a finding
// applies and left alone otherwise. A weight or height rated implausible
// gives no verdict: empty, kind left alone. A weight and a height above 0
// whose weight-for-height row holds the weight beyond the limits of
// common::isPlausible (GrowthMeasure::WeightForHeight) give no verdict
// either: common::implausibleWeightForHeightVerdict(), kind left alone. The age median is fw3 of the table
// checkupRules().referenceTable(Measurement::Weight, whModel) names, so a
// program's table choice covers its verdict too.
QString getWHInfo_SJ(double weight, double height, int weightRate, int heightRate, const QString& cardNo,
                     int sex, const QDate& birthday, const QDate& checkDate, int& kind, bool showTrend);

// Opens rs on the weight-for-height reference row (fr1..fr5) of a child of
// that sex and height: the greatest iHeight not above height x 10. A height
// beyond the table's last 0.1 cm step has no row: a child taller than the
// reference reaches is not judged against its last step. The verdict and the
// report's W/H figure both read it. The statement goes into lastSql.
void openWeightForHeightRow(platform::Recordset& rs, int sex, double height);

// The five cut points fr1..fr5 of that row (-2 SD .. +2 SD; a NULL one
// empty); none without a row. Throws platform::AppError when the row cannot
// be read.
std::optional<common::CutPoints> weightForHeightCuts(int sex, double height);

// Whether a weight and a height, both above 0, lie beyond what a child of
// that sex and height has: the weight beyond the limits of common::isPlausible
// against the row of weightForHeightCuts. No row, or a failure to read it
// (not reported here: the verdict that follows reports it), gives false.
bool isImplausibleWeightForHeight(int sex, double height, double weight);

}  // namespace clinic
