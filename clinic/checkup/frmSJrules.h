#pragma once
#include "common/typednumber.h"
#include "platform/ui/entryrule.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace clinic {

// The values the entry window keeps for the nutrition verdict: the height
// and weight last evaluated and their ratings. 0 while not measured.
struct EntryMeasures {
    double fHeight = 0;
    double fWeight = 0;
    int iHeightRate = 0;
    int iWeightRate = 0;
};

// One value of an item row as the evaluation sees it.
struct ValueToEvaluate {
    int iSmallId = 0;
    QString value;      // exactly as typed, not trimmed
    QDate dBirthday;    // invalid when no birthday is known
    QDate dCheckTime;
    int iSex = 0;       // 1 boy, else girl
    int iCure = -1;     // 1 treated, 0 not treated, else unknown
    QString sNo;        // the card number in the window
    // The notation a stored acuity was taken in (items 11 and 12), which
    // rates it; none for a value typed in the window, which is in the
    // notation in force (state().slModel).
    std::optional<int> acuityModel;
};

// The texts of the row's 评价 and 矫治情况 cells, and the change of a
// height or weight since the child's last earlier check-up: set only when
// there is an earlier value to compare with.
struct ValueEvaluation {
    QString text;
    QString cure;
    std::optional<double> dbChange;
};

// Evaluates one value and may update the window's measures (height and
// weight only).
using GridChangeRule = std::function<ValueEvaluation(EntryMeasures& window, const ValueToEvaluate& v)>;

// pelmora's evaluation: acuity (11, 12) by the age's normal value, height
// and weight rated and kept on the window, head and chest circumference
// (the ids of checkupRules()) rated, any other item by its grades.
ValueEvaluation pelmoraGridChange_sj(EntryMeasures& window, const ValueToEvaluate& v);

// What a program variant of the entry window may replace. The window copies
// these when it is created.
struct CheckupEntryRules {
    GridChangeRule gridChange_sj = pelmoraGridChange_sj;
    // The growth-grid items shown for boys only: the predefined items of the
    // external genitals. When the catalogue lists none of them, the items
    // that stand in rows 11 to 13 of the growth grid when the window fills it;
    // they keep following their items (not the row numbers) for as long as
    // the window lives.
    QList<int> boyOnlyGrowthItems = {43, 44, 45};
};
CheckupEntryRules& checkupEntryRules();

// The items whose evaluation reads the child's age and sex: height, weight,
// head and chest circumference (the ids of checkupRules()) and the two
// acuity items. A change of the check date, the birthday or the child rates
// their typed values again.
bool isRatedByAge(int iSmallId);

struct healthSmallItem;
// The catalogue entry of an item id in healthItems; null when there is none.
const healthSmallItem* catalogueItemById(int id);

// Every evaluation the 评价 column can show for an item: the ratings of the
// growth items, "近视" of the acuity items, the grade names of a numeric
// item. A column as wide as the widest of them shows each whole.
QStringList evaluationTexts(int iSmallId);

// How an item row's value is read. The items that the screen rates, the
// save stores a rating of or the report reads as a number take a number:
// height, weight, head and chest circumference, sitting height and hip, the
// special items that program code judges and the items graded by bands
// (血红蛋白, 龋齿); the IQ a whole one; the two acuities an acuity of the
// notation in force (common/acuity.h: 4.9, 4.9+2). A choice is picked from
// its list and a free text taken as typed.
enum class ItemValueKind { Text, Number, WholeNumber, Acuity };
ItemValueKind itemValueKind(int iSmallId);

// The value of an item row as its item reads it (common/typednumber.h): the
// stored spelling (blanks trimmed, full-width digits and points as ASCII),
// or refused whole with the message that names it, never read otherwise than
// it was meant ("92,5" is no 925, "1e2" no 100). A text item's value is taken
// as it is. An acuity is read in acuityModel, the notation it was taken in
// (that of a stored one), or else in the notation in force.
common::TypedNumber readItemValue(int iSmallId, const QString& value, std::optional<int> acuityModel = std::nullopt);

// Whether a value of an item row is one that its item reads as a number and
// that reading refuses ("92,5cm", "abc"): a value no key can give the cell,
// only a stored one. It is rated and graded nothing (unusableValueMark()).
bool isUnusableValue(int iSmallId, const QString& value);

// Notes a value of a stored check-up row that no reading takes
// (common::noteUnusableValue) for the error window that
// common::reportUnusableValues shows.
void noteUnusableCheckupValue(int iSmallId, const QString& value, const QString& cardNo, const QDate& checkDate);

// The entry rule of an item row's value cell: readItemValue's reading; empty
// for an item whose value is a text.
platform::ui::EntryRule itemValueRule(int iSmallId);

// The number a value of a number cell gives the ratings and the verdict: 0
// for an empty value and for one that is no number (not measured).
double typedNumber(const QString& text);
// A number read from a stored row (toDouble); 0 for one too large to read.
double storedNumber(const QString& text);

// The stored cure state of a 矫治情况 text: "已矫治" 1, "未矫治" 0, else -1.
int cureStateOfText(const QString& text);

}  // namespace clinic
