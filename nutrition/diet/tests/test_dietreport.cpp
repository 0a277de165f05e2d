#include "common/frmErr.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/diet/dietreport.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

// A day of the survey for a child of the given sex and age on 2010-06-15.
DietSurveyInput child(const QString& sex, int years) {
    DietSurveyInput in;
    in.name = QStringLiteral("王小明");
    in.checkDate = QDate(2010, 6, 15);
    in.birthday = in.checkDate.addYears(-years);
    in.ageText = QString::number(years) + QStringLiteral("岁0个月");
    in.sexText = sex;
    in.childId = 7;
    return in;
}

void eat(DietSurveyInput& in, const QString& food, int id, const QString& grams) {
    in.rows.append({food, id ? QString::number(id) : QString(), grams, grams.toDouble()});
}

// The whole page a fixture day must give, kept beside the tests. With
// VANTO_WRITE_GOLDEN set the test writes the page given instead, to be read
// and committed.
QString golden(const char* name, const QString& actual) {
    QFile f(testsupport::sourceRoot() + QStringLiteral("/nutrition/diet/tests/golden/") + QLatin1String(name));
    if (qEnvironmentVariableIsSet("VANTO_WRITE_GOLDEN")) {
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        f.write(actual.toUtf8() + '\n');
        return actual;
    }
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A row of section 二, its seven cells in order.
QString row2(const QStringList& cells) {
    const bool protein = cells[0] == QStringLiteral("蛋白质(g)");
    QString s = QStringLiteral(" <tr>");
    for (int i = 0; i < 7; ++i)
        s += (i < 3 || protein ? QStringLiteral(" <td  align=left>") : QStringLiteral(" <td align=left>")) + cells[i] +
             QStringLiteral("</td>");
    return s + QStringLiteral("</tr>");
}

class DietReportTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        connect();
        st().companyName = QStringLiteral("市妇幼保健院");
        st().companyTel = QStringLiteral("0571-1234567");
    }
    // A food of the library's unit (per 1000 g of the edible part).
    void food(int id, const QString& cls, double prec, const QString& columns, const platform::Params& values) {
        QString marks;
        for (int i = 0; i < values.size(); ++i)
            marks += QStringLiteral(",?");
        exec(QStringLiteral("REPLACE INTO foodtab_new (id,sFoodName,iFoodClass,fPrec") +
                 (columns.isEmpty() ? QString() : QStringLiteral(",") + columns) + QStringLiteral(") VALUES (?,?,?,?") +
                 marks + QStringLiteral(")"),
             platform::Params{id, QStringLiteral("食物") + QString::number(id), cls, prec} + values);
    }
};

TEST_F(DietReportTest, TheWorkedRowOfCalciumAndVitaminC) {
    food(5001, "101", 80, "fCa,fC", {1000, 50});
    DietSurveyInput in = child("男", 4);
    eat(in, "测试食物", 5001, "200");
    const DietReport r = buildDietReport(in);
    EXPECT_TRUE(r.page.contains(row2({"钙(mg)", "800", "272", ">=70", "34%", "不足", "-2.57"})));
    EXPECT_TRUE(r.page.contains(row2({"抗坏血酸/C(mg)", "70", "9.6", ">=70", "13.71%", "不足", "-4.02"})));
    EXPECT_EQ(r.page, golden("worked.htm", r.page));
    EXPECT_EQ(r.nutrientTotalsText, "0,0,0,0,272,0,0,0,0,0,0,0,9.6");
    EXPECT_EQ(r.score, 100 - 46.59 - 50);
    EXPECT_EQ(r.sexCode, 1);
}

// Milk, egg and rice of the shipped library: the library's unit (per
// 1000 g) and the edible part decide every number and the score.
TEST_F(DietReportTest, ADayOfShippedFoods) {
    DietSurveyInput in = child("男", 4);
    eat(in, "牛奶(全脂)", 1035, "250");
    eat(in, "鸡蛋", 1141, "50");
    eat(in, "大米(籼米)", 21, "100");
    const DietReport r = buildDietReport(in);
    EXPECT_EQ(r.nutrientTotalsText,
              "20.531,13.019,92.217,580.42,569.738,1.645,2.583,412.12,185.4,0.203,0.673,1.856,0");
    EXPECT_TRUE(r.page.contains(QStringLiteral("<b><u>总评分：60.54(至少95)</u></b>")));
    EXPECT_TRUE(r.page.contains(row2({"蛋白质(g)", "50", "20.531", "80-100", "41.06%", "不足", "-2.43"})));
    EXPECT_TRUE(r.page.contains(row2({"钙(mg)", "800", "569.738", ">=70", "71.22%", "ok", "0"})));
    EXPECT_EQ(r.page, golden("shippedday.htm", r.page));
}

TEST_F(DietReportTest, AnEmptyDayDeductsEverything) {
    DietSurveyInput in = child("女", 4);
    eat(in, "", 1035, "250");         // no food text
    eat(in, "牛奶(全脂)", 1035, "0");  // no grams
    eat(in, "牛奶(全脂)", 1035, "");
    const DietReport r = buildDietReport(in);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.nutrientTotalsText, "0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(r.page, golden("emptyday.htm", r.page));
    EXPECT_EQ(r.page.count(QStringLiteral("不足")), 10);
    EXPECT_EQ(r.sexCode, 0);
}

// One food of protein and energy only, 1000 g of it: the verdicts compare
// the unrounded share, the deductions the percentage rounded to two places.
// Every other nutrient of section 二 and every row of section 三 deducts in
// full, so the score is 10 less the protein's deduction.
TEST_F(DietReportTest, VerdictsOnTheRatioDeductionsOnTheRoundedPercentage) {
    const struct {
        const char* golden;
        double protein, energy;
        QString proteinRow, energyRow;
        const char* totals;  // sTMP1
        double score;
    } cases[] = {
        // 0.79996 of the reference: short of 0.8, but 80 % once rounded.
        {"protein80-energy110.htm", 39.998, 1595, row2({"蛋白质(g)", "50", "39.998", "80-100", "80%", "不足", "0"}),
         row2({"能量(KCal)", "1450", "1595", "90-110", "110%", "ok", "0"}),
         "39.998,0,0,1595,0,0,0,0,0,0,0,0,0", 10},
        {"protein120.htm", 60, 1596, row2({"蛋白质(g)", "50", "60", "80-100", "120%", "略多", "-1"}),
         row2({"能量(KCal)", "1450", "1596", "90-110", "110.07%", "略多", "0"}),
         "60,0,0,1596,0,0,0,0,0,0,0,0,0", 9},
        // The deduction stops at the row's 5.
        {"protein250.htm", 125, 1305, row2({"蛋白质(g)", "50", "125", "80-100", "250%", "略多", "-5"}),
         row2({"能量(KCal)", "1450", "1305", "90-110", "90%", "ok", "0"}),
         "125,0,0,1305,0,0,0,0,0,0,0,0,0", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        food(5002, "101", 100, "fProtein,fEnergy", {c.protein, c.energy});
        DietSurveyInput in = child("男", 4);
        eat(in, "测试", 5002, "1000");
        const DietReport r = buildDietReport(in);
        EXPECT_TRUE(r.page.contains(c.proteinRow));
        EXPECT_TRUE(r.page.contains(c.energyRow));
        EXPECT_EQ(r.page, golden(c.golden, r.page));
        EXPECT_EQ(r.nutrientTotalsText, c.totals);
        EXPECT_EQ(r.score, c.score);
    }
}

TEST_F(DietReportTest, RowsTypedPickedRepeatedAndGone) {
    food(5001, "101", 80, "fCa,fC", {1000, 50});
    DietSurveyInput in = child("男", 4);
    eat(in, "自己打的菜", 0, "100");   // typed, never picked
    eat(in, "改过的名字", 5001, "200"); // a pick whose text was overtyped
    eat(in, "测试食物", 5001, "200");   // the same food again
    eat(in, "旧食物", 9999, "50");      // no longer in the library
    eat(in, "测试食物", 5001, "0");
    const DietReport r = buildDietReport(in);
    EXPECT_TRUE(r.page.contains(QStringLiteral(
        "<tr><td colspan=7>自己打的菜&nbsp;100g；改过的名字&nbsp;200g；测试食物&nbsp;200g；旧食物&nbsp;50g；</td></tr>")));
    EXPECT_EQ(r.nutrientTotalsText, "0,0,0,0,544,0,0,0,0,0,0,0,19.2");
    EXPECT_TRUE(r.page.contains(QStringLiteral(" <tr><td align=left>谷类</td> <td align=left>400</td>")));
}

// Section 四 lists vegetables and fruit in a row of their own, section 五
// inside "其他"; grams of every group are shown, "其他" too.
TEST_F(DietReportTest, FoodGroupsInTheEnergyAndProteinTables) {
    food(5003, "301", 100, "fProtein,fEnergy", {200, 1000});  // beans
    food(5004, "201", 100, "fProtein,fEnergy", {20, 500});    // vegetables
    food(5005, "501", 100, "fProtein,fEnergy", {10, 200});    // other
    DietSurveyInput in = child("女", 5);
    eat(in, "豆", 5003, "100");
    eat(in, "菜", 5004, "200");
    eat(in, "菌", 5005, "150");
    const QString page = buildDietReport(in).page;
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td align=left>蔬菜、水果</td> <td align=left>200</td> <td align=left>100</td> <td align=left>43.48%</td> </tr>"
        "<tr><td align=left>动物性食物</td> <td align=left>0</td> <td align=left>0</td> <td align=left>0%</td> </tr>"
        "<tr><td align=left>其他</td> <td align=left>150</td> <td align=left>30</td> <td align=left>13.04%</td> </tr>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td align=left>豆类</td> <td align=left>100</td> <td align=left>20</td> <td align=left>78.43%</td> </tr>"
        "<tr><td align=left>动物性食物</td> <td align=left>0</td> <td align=left>0</td> <td align=left>0%</td> </tr>"
        "<tr><td align=left>其他</td> <td align=left>350</td> <td align=left>5.5</td> <td align=left>21.57%</td> </tr>")));
}

TEST_F(DietReportTest, HugeAmountsAndMarkupAreWrittenPlainly) {
    DietSurveyInput in = child("男", 4);
    in.name = QStringLiteral("<script>alert(1)</script>");
    eat(in, "牛奶<b>", 1035, "999999999");
    const DietReport r = buildDietReport(in);
    EXPECT_FALSE(r.page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(r.page.contains(QStringLiteral("儿童：&lt;script&gt;alert(1)&lt;/script&gt;&nbsp;")));
    EXPECT_TRUE(r.page.contains(QStringLiteral("牛奶&lt;b&gt;&nbsp;999999999g；")));
    EXPECT_FALSE(r.page.contains(QStringLiteral("e+"))) << r.page.toStdString();
    EXPECT_TRUE(r.nutrientTotalsText.startsWith(QStringLiteral("31499999.969,"))) << r.nutrientTotalsText.toStdString();
}

}  // namespace
