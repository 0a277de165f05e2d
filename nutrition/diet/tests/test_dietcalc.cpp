/*
 * Checks the arithmetic behind the diet report and the HTML of its section 三. Tables of inputs run
 * through calc, rangeScore and dietFoodGroup; dietSection3 is then searched for single rows and,
 * for a day without food, compared whole. The deductions there follow the rule of rangeScore:
 * protein at 10 % against 11-15 costs 0.91 in both. Doubles are compared exactly, so a changed
 * rounding fails.
 */
#include "nutrition/diet/dietcalc.h"
#include "nutrition/diet/dietreport.h"

#include <gtest/gtest.h>

using namespace nutrition;

namespace {

TEST(DietCalc, OperationsGuardsAndRounding) {
    const struct {
        QVariant a, b;
        int op, decimals;
        double want;
    } cases[] = {
        {1, 0, 4, 2, 0},                  // division by zero
        {"abc", 2, 1, -1, 2},             // a text that is no number counts 0
        {"2.5", "1", 1, -1, 3.5},         // a numeric text counts
        {" 2", 1, 1, -1, 1},              // a blank makes it no number
        {2, 3, 5, -1, 0},                 // no such operation
        {5, 3, 2, -1, 2},
        {4, 2.5, 3, -1, 10},
        {2, 3, 4, 2, 0.67},
        {2, 3, 4, -1, 2.0 / 3},
        {2, 3, 4, 7, 1},                  // decimals outside -1..4 round to a whole number
        {1, 3, 4, 4, 0.3333},
        {5, 2, 4, 0, 3},                  // halves away from zero
        {-5, 2, 4, 0, -3},
        {2.675, 1, 3, 2, 2.68},           // on the 15-digit decimal value
        {0.125, 1, 3, 2, 0.13},
        {QVariant(), 2, 1, -1, 2},        // a null counts 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.a, c.b, c.op, c.decimals), c.want)
            << c.a.toString().toStdString() << " op " << c.op << " " << c.b.toString().toStdString() << " d"
            << c.decimals;
}

// The score is a deduction: 0 from low to high inclusive, else maxScore times the distance to the
// missed limit over that limit, capped at maxScore and rounded to two decimals. Value 40 against
// 80..100 gives 5 * 40 / 80 = 2.5; 250 gives 7.5, cut to 5. A high of 0 sets no upper limit, so
// 1000 passes.
TEST(DietCalc, RangeScore) {
    const struct {
        double maxScore, low, high, value, want;
    } cases[] = {
        {5, 80, 100, 40, 2.5},   {5, 80, 100, 120, 1}, {5, 80, 100, 250, 5}, {5, 80, 100, 80, 0},
        {5, 80, 100, 100, 0},    {5, 70, 0, 1000, 0},  {5, 70, 0, 0, 5},     {5, 0, 0, -3, 0},
        {5, 90, 110, 89, 0.06},  {5, 70, 0, 34, 2.57}, {5, 70, 0, -10, 5},   {10, 11, 15, 10, 0.91},
        {10, 11, 15, 16.5, 1},   {10, 0.5, 2, 2.5, 2.5}, {10, 0.5, 2, 0, 10}, {10, 0.5, 2, 5, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeScore(c.maxScore, c.low, c.high, c.value), c.want)
            << c.low << ".." << c.high << " value " << c.value;
}

// 401 and 402, or 1501 and 1502, belong to different groups, so the leading digits alone cannot
// decide. An empty code falls to Other.
TEST(DietCalc, FoodGroupsByClassCode) {
    const struct {
        const char* code;
        DietGroup want;
    } cases[] = {
        {"301", DietGroup::Bean},    {"402", DietGroup::Bean},   {"801", DietGroup::Animal},
        {"905", DietGroup::Animal},  {"1101", DietGroup::Animal}, {"1001", DietGroup::Animal},
        {"1201", DietGroup::Animal}, {"101", DietGroup::Cereal},  {"1502", DietGroup::Cereal},
        {"201", DietGroup::VegetableFruit}, {"401", DietGroup::VegetableFruit}, {"601", DietGroup::VegetableFruit},
        {"501", DietGroup::Other},   {"701", DietGroup::Other},   {"1301", DietGroup::Other},
        {"2001", DietGroup::Other},  {"", DietGroup::Other},      {"1501", DietGroup::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dietFoodGroup(QString::fromLatin1(c.code)), c.want) << c.code;
}

// Protein and carbohydrate count 4 kcal a gram and fat 9, so macros(2.75, 1.5, 2, 14.375) gives 11
// + 31.5 + 57.5 = 100 and each term is its own percentage. One group can hold all the protein, as
// the share uses the total.
DietGroupSums macros(double protein, double animalFat, double plantFat, double carbohydrate) {
    DietGroupSums g;
    g.protein[size_t(DietGroup::Cereal)] = protein;
    g.animalFat = animalFat;
    g.plantFat = plantFat;
    g.carbohydrate = carbohydrate;
    return g;
}

// Each case: the macronutrients (energy 100 kcal unless nothing), calcium
// and phosphorus, and the row of section 三 it must hold.
TEST(DietSection3, SharesAndDeductions) {
    // The ratio is phosphorus over calcium: 1000 / 400 = 2.5 exceeds 2 by 0.5 and costs 10 * 0.5 /
    // 2 = 2.5. With no calcium it shows 0 and costs the full 10.
    const struct {
        const char* what;
        DietGroupSums sums;
        double calcium, phosphorus;
        QString row;
    } cases[] = {
        {"protein 11 %", macros(2.75, 1.5, 2, 14.375), 500, 500,
         QStringLiteral(" <tr><td align=left>蛋白质</td> <td align=left>11-15%</td> <td align=left>11%</td> <td align=left>0</td>")},
        {"protein 15 %", macros(3.75, 1.5, 2, 13.375), 500, 500,
         QStringLiteral(" <tr><td align=left>蛋白质</td> <td align=left>11-15%</td> <td align=left>15%</td> <td align=left>0</td>")},
        {"protein 10 %", macros(2.5, 1.5, 2, 14.625), 500, 500,
         QStringLiteral(" <tr><td align=left>蛋白质</td> <td align=left>11-15%</td> <td align=left>10%</td> <td align=left>-0.91</td>")},
        {"protein 16.5 %", macros(4.125, 1.5, 2, 13), 500, 500,
         QStringLiteral(" <tr><td align=left>蛋白质</td> <td align=left>11-15%</td> <td align=left>16.5%</td> <td align=left>-1</td>")},
        {"animal fat 42.86 %", macros(3.75, 1.5, 2, 13.375), 500, 500,
         QStringLiteral("<tr><td align=left>&nbsp;&nbsp;其中：动物脂肪</td>  <td align=left>&nbsp;&nbsp;30%-50%</td>"
                        " <td align=left>&nbsp;&nbsp;42.86%</td> <td align=left>0</td>")},
        {"Ca:P 2.5", macros(3.75, 1.5, 2, 13.375), 400, 1000,
         QStringLiteral("<tr><td align=left>钙磷比</td> <td align=left>1:0.5-2</td> <td align=left>2.5</td> <td align=left>-2.5</td>")},
        {"no calcium", macros(3.75, 1.5, 2, 13.375), 0, 1000,
         QStringLiteral("<tr><td align=left>钙磷比</td> <td align=left>1:0.5-2</td> <td align=left>0</td> <td align=left>-10</td>")},
    };
    for (const auto& c : cases) {
        double total = 0;
        const QString s = dietSection3(c.sums, c.calcium, c.phosphorus, total);
        EXPECT_TRUE(s.contains(c.row)) << c.what << "\n" << s.toStdString();
        // A row inside its range must print 0, not a minus sign put before a zero deduction;
        // "-10<" does not match this.
        EXPECT_FALSE(s.contains(QStringLiteral("-0<"))) << c.what;
    }
}

// Without energy the shares print as 0% instead of failing on a division by zero.
TEST(DietSection3, NothingEatenDeductsTenPerRow) {
    double total = 50;
    EXPECT_EQ(dietSection3(DietGroupSums{}, 0, 0, total),
              QStringLiteral("<div align=left><b>三、热量的营养素来源比例及主要营养素比例关系：</b></div>"
                             "<table border=0 width='100%' id='table1'><tr><td align=left><b>营养素</b></td>"
                             "<td align=left><b>要求%</b></td><td align=left><b>实际%</b></td><td align=left><b>扣分</td></tr>"
                             " <tr><td align=left>蛋白质</td> <td align=left>11-15%</td> <td align=left>0%</td> <td align=left>-10</td>"
                             "<tr><td align=left>脂肪</td> <td align=left>30-35%</td> <td align=left>0%</td> <td align=left>-10</td>"
                             "<tr><td align=left>&nbsp;&nbsp;其中：动物脂肪</td>  <td align=left>&nbsp;&nbsp;30%-50%</td>"
                             " <td align=left>&nbsp;&nbsp;0%</td> <td align=left>-10</td>"
                             "<tr><td align=left>碳水化合物</td> <td align=left>50-60%</td> <td align=left>0%</td> <td align=left>-10</td>"
                             "<tr><td align=left>钙磷比</td> <td align=left>1:0.5-2</td> <td align=left>0</td> <td align=left>-10</td>"
                             "</table><hr color='#000000' size=1>"));
    // Deductions are added to the caller's total as positive points: 50 + 5 rows * 10 = 100.
    EXPECT_EQ(total, 100);
}

}  // namespace
