/*
 * Checks two texts about a person's diet. dietEvaluationText is fed plain DietIntake values whose
 * shares fall on or beside the limits, and its result is compared with sentences joined from the
 * constants below. lowNutrientHint needs more: a main window with marks in its grid, and foods in
 * foodtab_new that it counts by query. Those tests also read lastSql to see which statement ran,
 * or that none did.
 */
#include "nutrition/core/frmSJ.h"
#include "nutrition/diet/dieteval.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"

#include <gtest/gtest.h>

using namespace nutrition;

namespace {

// The cases join these sentences in the order the text writes them: energy, protein with fat,
// carbohydrate, protein quality, animal fat. The protein and fat part has no closing mark, since
// the carbohydrate part continues it with a comma.
const QString pfLowLow = QStringLiteral("蛋白质和脂肪略少，应适当增加肉、油、蛋、豆、奶类");
const QString pfRightRight = QStringLiteral("蛋白质合理，脂肪合理");
const QString pfLowRight = QStringLiteral("蛋白质略少，脂肪合理，应当适增加蛋、豆、奶类");
const QString carbLow = QStringLiteral("，碳水化合物略少，应适当增加谷、薯、蔬菜、水果类。");
const QString carbRight = QStringLiteral("，碳水化合物合理。");
const QString carbHigh = QStringLiteral("，碳水化合物略多，应适当减少谷、薯、蔬菜、水果类。");
// Quality is the share of bean and animal protein in the four protein groups. There is no constant
// for a right share, because the text then says nothing, as at 50 and 60 %.
const QString qLowest = QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例偏低，谷类及其他类蛋白质偏高");
const QString qLow = QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例略低，谷类及其他类蛋白质略高");
const QString qHigh = QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例略高，谷类及其他类蛋白质略低");
const QString qHighest = QStringLiteral("另：蛋白质中，优质蛋白(豆类+动物类)比例偏高，谷类及其他类蛋白质偏低");
// Unlike protein quality, animal fat gets a sentence in its right range too, 30 to 50 % with both
// limits included.
const QString fatLow = QStringLiteral("脂肪中动物脂肪占比偏低。");
const QString fatRight = QStringLiteral("动物脂肪在脂肪中比例合理。");
const QString fatHigh = QStringLiteral("脂肪中动物脂肪占比偏高。");

// The totals decide the energy shares, the amounts by source only the last two sentences, and they
// need not add up: day(3.75, 3.5, 13.375) has 15 % protein of 100 kcal although its sources hold
// just 2 g.
DietIntake day(double protein, double fat, double carbohydrate) {
    DietIntake d;
    d.protein = protein;
    d.fat = fat;
    d.carbohydrate = carbohydrate;
    // Half of the protein from beans and animal foods, fat half animal: both
    // sentences neutral unless a case sets them.
    d.beanProtein = 1;
    d.cerealProtein = 1;
    d.animalFat = 1;
    d.plantFat = 1;
    return d;
}

// Sets all four groups, so nothing of day's default split remains. The arguments work as
// proportions: 12 of 12 + 13 is 48 %.
DietIntake proteinShares(double beans, double animal, double cereal, double other) {
    DietIntake d = day(3.75, 3.5, 13.375);  // protein, fat and carbohydrate right
    d.beanProtein = beans;
    d.animalProtein = animal;
    d.cerealProtein = cereal;
    d.otherProtein = other;
    return d;
}

// The fat total stays 3.5, so only the animal fat sentence can change: 3 of 3 + 7 is 30 %.
DietIntake fatShares(double animal, double plant) {
    DietIntake d = day(3.75, 3.5, 13.375);
    d.animalFat = animal;
    d.plantFat = plant;
    return d;
}

struct EvalCase {
    const char* what;
    // -1 means too little energy, 0 right, 1 too much; the other values tried drop that sentence
    // and keep the rest.
    int verdict;
    DietIntake intake;
    QString want;
};

// An empty intake counts its shares as 0, so each sentence after the energy one takes its low
// form. Beans and animal foods are added before judging: 35 + 26 reads the same as 61 from beans
// alone.
TEST(DietEvaluationText, SentencesByShare) {
    const EvalCase cases[] = {
        {"nothing eaten, energy right", 0, DietIntake{}, QStringLiteral("热量总量合理。") + pfLowLow + carbLow + qLowest + fatLow},
        {"nothing eaten, energy low", -1, DietIntake{}, QStringLiteral("热量总量略少。") + pfLowLow + carbLow + qLowest + fatLow},
        {"nothing eaten, energy high", 1, DietIntake{}, QStringLiteral("热量总量略多。") + pfLowLow + carbLow + qLowest + fatLow},
        {"verdict 2 writes no energy sentence", 2, DietIntake{}, pfLowLow + carbLow + qLowest + fatLow},
        {"verdict -2 writes no energy sentence", -2, day(3.75, 3.5, 13.375), pfRightRight + carbRight + fatRight},
        // E 100: protein 11 %, fat 31.5 %, carbohydrate 57.5 %
        {"protein exactly 11 %", 0, day(2.75, 3.5, 14.375), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"protein exactly 15 %", 0, day(3.75, 3.5, 13.375), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"protein 10 %", 0, day(2.5, 3.5, 14.625), QStringLiteral("热量总量合理。") + pfLowRight + carbRight + fatRight},
        {"protein 16 %, fat 40 %", 0, day(4, 40 / 9.0, 11),
         QStringLiteral("热量总量合理。") + QStringLiteral("蛋白质和脂肪略多，应适当减少肉、油、蛋、豆、奶类") + carbLow + fatRight},
        // E 90: fat 27 / 90 = 30 %
        {"fat exactly 30 %", 0, day(3, 3, 12.75), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        // E 180: fat 63 / 180 = 35 %
        {"fat exactly 35 %", 0, day(6, 7, 23.25), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"fat 25 %", 0, day(3, 2.5, 15.125),
         QStringLiteral("热量总量合理。") + QStringLiteral("蛋白质合理，脂肪略少，应适当增加油、肉类") + carbHigh + fatRight},
        // E 180: carbohydrate 90 / 180 = 50 %, protein 15 %, fat 35 %
        {"carbohydrate exactly 50 %", 0, day(6.75, 7, 22.5), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        // E 180: carbohydrate 108 / 180 = 60 %, protein 10 %, fat 30 %
        {"carbohydrate exactly 60 %", 0, day(4.5, 6, 27), QStringLiteral("热量总量合理。") + pfLowRight + carbRight + fatRight},
        {"carbohydrate 62 %", 0, day(2, 3.5, 16), QStringLiteral("热量总量合理。") + pfLowRight + carbHigh + fatRight},
        {"q 48", 0, proteinShares(12, 0, 13, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qLow + fatRight},
        {"q 47", 0, proteinShares(47, 0, 53, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qLowest + fatRight},
        {"q 50", 0, proteinShares(25, 25, 50, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"q 60", 0, proteinShares(3, 0, 1, 1), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"q 62", 0, proteinShares(31, 31, 38, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qHigh + fatRight},
        {"q 62.5", 0, proteinShares(5, 0, 2, 1), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qHighest + fatRight},
        {"beans 35 % and animal 26 %", 0, proteinShares(35, 26, 39, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qHigh + fatRight},
        {"beans 61 % alone", 0, proteinShares(61, 0, 20, 19), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + qHigh + fatRight},
        {"animal fat exactly 30 %", 0, fatShares(3, 7), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"animal fat exactly 50 %", 0, fatShares(2, 2), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatRight},
        {"animal fat 29 %", 0, fatShares(29, 71), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatLow},
        {"plant fat only", 0, fatShares(0, 5), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatLow},
        {"animal fat only", 0, fatShares(5, 0), QStringLiteral("热量总量合理。") + pfRightRight + carbRight + fatHigh},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(dietEvaluationText(c.verdict, c.intake), c.want) << c.what;
}

// The main window's trace-element grid and a small library of common foods.
class LowNutrientHintTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        connect();
        window = std::make_unique<frmSJ>();
        // The two lists run in parallel, and entry i belongs to grid row i + 1 below the header:
        // row 1 is calcium, row 3 zinc. The hint shows the name without its unit.
        window->wlysHZArr = {QStringLiteral("钙/mg"), QStringLiteral("铁/mg"), QStringLiteral("锌/mg"),
                             QStringLiteral("磷/mg"), QStringLiteral("镁/mg"), QStringLiteral("铜/mg")};
        window->wlysArr = {QStringLiteral("fCa"), QStringLiteral("fFe"), QStringLiteral("fZn"),
                           QStringLiteral("fP"),  QStringLiteral("fM"),  QStringLiteral("fCu")};
        window->GridTJ->setRows(7);
        window->GridTJ->setCols(7);
        // The hint counts richer foods over the whole table, so a leftover row would shift the
        // expected results.
        exec("DELETE FROM foodtab_new");
    }
    void TearDown() override {
        window.reset();
        NutraneTest::TearDown();
    }
    // The hint reads its signs from column 6; another col serves to show that a sign there is
    // ignored.
    void mark(int row, const QString& sign, int col = 6) { window->GridTJ->setCellText(row, col, sign); }
    // count common foods (flags rotating over the three that count) with
    // calcium and zinc values 1..count, and uncommon ones richer still.
    void commonFoods(int count) {
        for (int i = 1; i <= count; ++i) {
            // Remainder 0 gives iCY1=1, 1 gives iCY1=2 and 2 gives iCY3=1, so a query that lost
            // one of these conditions would count too few.
            const int flag = i % 3;
            exec("INSERT INTO foodtab_new (sFoodName, fCa, fZn, iCY1, iCY3) VALUES (?, ?, ?, ?, ?)",
                 {QStringLiteral("常用") + QString::number(i), i * 100, i * 10, flag == 0 ? 1 : (flag == 1 ? 2 : 0),
                  flag == 2 ? 1 : 0});
            // Only iCY2 is set, which the query leaves out. If these rows were counted, ten richer
            // foods would suppress the hints expected below.
            exec("INSERT INTO foodtab_new (sFoodName, fCa, fZn, iCY1, iCY2, iCY3) VALUES ('少用', 99999, 99999, 0, 1, 0)");
        }
    }
    // The hint for a food of that calcium and zinc (NULL for an empty text).
    QString hint(int common, const QString& calcium, const QString& zinc = QStringLiteral("0")) {
        platform::Recordset food;
        food.open(QStringLiteral("select ? as fCa, 0 as fFe, ? as fZn, 0 as fP, 0 as fM, 0 as fCu"), admin(),
                  {calcium.isEmpty() ? QVariant() : QVariant(calcium), zinc.isEmpty() ? QVariant() : QVariant(zinc)});
        return lowNutrientHint(*window, common, food);
    }
    std::unique_ptr<frmSJ> window;
};

// An element is named when a quarter of common is strictly more than the number of richer foods.
// The caller supplies common, so 8 and 0 can be tried with ten foods stored; with 0 nothing is
// named, even for a calcium that no common food exceeds.
TEST_F(LowNutrientHintTest, MarksElementsInWhichFewCommonFoodsAreRicher) {
    commonFoods(10);
    mark(1, QStringLiteral("↓"));
    const QString calcium = QStringLiteral("(<font size=1pt>钙</font>)");
    EXPECT_EQ(hint(10, "800"), calcium) << "2 richer: 10 / 4 = 2.5 > 2";
    EXPECT_TRUE(st().lastSql.startsWith(
        QStringLiteral("select count(id) as iCount from foodtab_new  where  (iCY1=1 or iCY1=2 or iCY3=1) and  fCa> ")));
    EXPECT_EQ(hint(10, "700"), QString()) << "3 richer";
    EXPECT_EQ(hint(8, "800"), QString()) << "8 / 4 = 2 is not more than 2";
    EXPECT_EQ(hint(0, "5000"), QString()) << "no common food";
    EXPECT_EQ(hint(10, "5000"), calcium);
    EXPECT_EQ(hint(10, ""), QString()) << "an unknown calcium is not rich";
}

TEST_F(LowNutrientHintTest, SeveralMarksInGridOrderAndOtherMarksIgnored) {
    commonFoods(10);
    // Marking row 3 before row 1 shows that the names follow the grid, not the order of marking.
    mark(3, QStringLiteral("↓"));
    mark(1, QStringLiteral("↓"));
    EXPECT_EQ(hint(10, "900", "90"), QStringLiteral("(<font size=1pt>钙锌</font>)"));
    // Nine foods exceed 100 mg of calcium, more than 2.5, so only zinc stays.
    EXPECT_EQ(hint(10, "100", "90"), QStringLiteral("(<font size=1pt>锌</font>)"));

    mark(1, QStringLiteral("↑"));
    mark(3, QString());
    mark(3, QStringLiteral("↓"), 5);
    st().lastSql = QStringLiteral("untouched");
    EXPECT_EQ(hint(10, "900", "90"), QString());
    EXPECT_EQ(st().lastSql, QStringLiteral("untouched")) << "no mark runs no statement";
}

TEST_F(LowNutrientHintTest, LeavesTheCallersRowWhereItStands) {
    commonFoods(10);
    mark(1, QStringLiteral("↓"));
    platform::Recordset foods;
    foods.open(QStringLiteral("select * from foodtab_new where sFoodName <> '少用' order by fCa desc"), admin());
    // Standing on the second row reveals a hint that rewinds or advances the caller's result set
    // while running its own count: fCa would no longer read 900.
    foods.moveNext();  // 900 mg: one richer food
    EXPECT_EQ(lowNutrientHint(*window, 10, foods), QStringLiteral("(<font size=1pt>钙</font>)"));
    EXPECT_EQ(foods.field("fCa").toString(), QStringLiteral("900"));
}

}  // namespace
