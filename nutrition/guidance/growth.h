#pragma once
#include "common/values.h"

#include <QString>

// Growth of a child against the reference tables of nutrane's local file
// (localConnection), under the growth standard whModel in force at each
// call. Failures go to the error window under "mod_jk_tj"; the routine then
// returns what it had found before, and sets *failed when given one, so
// that a report can stop.
namespace nutrition {

// Rating 0..6 of a weight (kg) or height (cm) for a child of that age; sex
// "1" is a boy, any other text a girl. The row is the exact match of sex and
// age; a value of exactly 0 rates 0; a value beyond the limits of
// common::isPlausible for the row rates common::kImplausibleRating, no band.
// No row, or a row whose five cut points are all NULL, rates 0, unless the
// value lies beyond the limits of the fallback table's row
// (common::judgeGrowth): then common::kImplausibleRating, and *onFallback,
// when given, is set (cleared otherwise).
int getWeightRate(const common::AgeArray& age, const QString& sex, double weight, bool* failed = nullptr,
                  bool* onFallback = nullptr);
int getHeightRate(const common::AgeArray& age, const QString& sex, double height, bool* failed = nullptr,
                  bool* onFallback = nullptr);

// The growth status text (empty when nothing is found) and its code in
// status: 0 nothing, 1 营养不良, 2 生长迟缓, 3..6 肥胖倾向 to 重度肥胖, 7 消瘦.
// sex 1 is a boy, 0 a girl. A weight or height rated implausible gives no
// status: empty, status left alone. A weight and a height above 0 that the
// child's weight-for-height row holds beyond the limits of
// common::isPlausible (GrowthMeasure::WeightForHeight) give no status
// either: common::implausibleWeightForHeightVerdict(), status left alone.
// On a failure the text is empty and status keeps what the steps before it
// set.
QString getWHInfo(double weight, double height, int weightRating, int heightRating, int sex,
                  const common::AgeArray& age, int& status, bool* failed = nullptr);

// (weight - median) / median against the weight-for-height median of the
// child's height; 0 without a row or on a failure.
double getWH(double weight, double height, int sex, bool* failed = nullptr);

// The whole percent of |d| x 100 as the status text writes it: above 0 and
// below 0.5 is 0, from 0.5 to below 1 is 1, anything else rounds to the
// nearest whole number with a half to the even one. Any finite d has one.
QString wholePercentText(double d);

// Whether a weight and a height, both above 0, lie beyond what a child of
// that sex and height has (as getWHInfo judges it). No row, or a failure to
// read it (not reported here: the status that follows reports it), gives
// false.
bool isImplausibleWeightForHeight(double weight, double height, int sex);

}  // namespace nutrition
