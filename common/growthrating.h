#pragma once
#include <QString>

#include <array>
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

// The by-age reference table of weight and height under a growth standard:
// 1 HWDegreeTab, 2 HWDegreeChinaTab, 3 hwdegree2006tab, 4 hwdegreechina2005tab,
// 5 hwdegreechina2005tab_jq, 6 hwdegreechina2009tab, any other HWDegreeTab.
QString byAgeReferenceTable(int whModel);

// "未测量", "上", "中上", "中+", "中-", "中下", "下" for 0..6, else "未知".
QString getRateName(int rating);

}  // namespace common
