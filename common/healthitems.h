#pragma once
#include <QList>
#include <QString>

#include <utility>

// What both programs' check-item catalogues share: one grade entry of an
// item and the evaluation of a value against an item's entries.
namespace common {

// The most grades an item may be given: the count sizes what the programs
// build from it (a slot per grade in the catalogue, a row per grade on the
// grade page, an entry per grade in a choice cell's list). Twenty rows are
// what the grade page shows in the settings pane without scrolling, and
// twenty choices what a cell's drop-down list shows at once; the items in
// use have two or three.
inline constexpr int kMostGrades = 20;

// Items of result type 1 (numeric bands) and 2 (choices) are graded: only
// they use their count of grades, which is then at least 1.
constexpr bool isGradedType(int iGradeType) { return iGradeType == 1 || iGradeType == 2; }

// One band of a numeric item, or one option of a choice item. An entry that
// no grade row filled keeps zero bounds, an empty name and iNeedCure 0, and
// matches no value.
struct healthItemGrade {
    double fEveryGradeStartNum = 0;
    double fEveryGradeEndNum = 0;
    QString sEveryGradeName;
    int iNeedCure = 0;
};

// The band of a number among an item's grades, as every place that grades a
// value finds it (the entry window, its save, the report): the first entry,
// in the order given, with start <= v < end; none when no entry holds it.
// The catalogue's grades of an item are its bands: those its grade count
// takes, never rows of the grade table beyond it.
const healthItemGrade* gradeOfNumber(const QList<healthItemGrade>& grades, double v);

// The correction state of a result row as text: "未矫治" for 0, "已矫治" for
// 1, "未知" for anything else.
QString cureText(int iCure);

// {evaluation text, cure text} of a value of an item of result type
// gradeType (1 numeric bands, 2 options, 3 free text, other: nothing).
// A numeric value is read with toDouble and takes the first band with
// start <= value < end: its name, and when the band needs correction the
// cure text of iCure. An option is matched by name ignoring case and gives
// only the cure text. Free text gives "未矫治" or "已矫治" for iCure 0 or 1
// and nothing else. When cleanedValue is given it receives the value as the
// number was read from it (blanks and commas removed) for a numeric item,
// and the value unchanged otherwise. A failure goes to the error window and
// gives two empty texts.
std::pair<QString, QString> getSmallItemResult(const QString& value, int iCure, int gradeType,
                                               const QList<healthItemGrade>& grades,
                                               QString* cleanedValue = nullptr);

}  // namespace common
