#include "guidancefixture.h"

#include "common/growthrating.h"
#include "nutrition/guidance/growth.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <algorithm>
#include <tuple>

using namespace nutrition;
using guidancetest::GuidanceTest;
using testsupport::ScriptedResponder;

namespace {

const QVariant null;

class Growth : public GuidanceTest {
protected:
    void SetUp() override {
        GuidanceTest::SetUp();
        emptyGrowthTables();
        // A boy of 1 year 2 months: weight 8..16 kg, height 70..78 cm.
        byAge("HWDegreeTab", 1, "1901-03-01", {8, 10, 12, 14, 16}, {70, 72, 74, 76, 78});
        // The girls' row of that age, apart from the boys'.
        byAge("HWDegreeTab", 0, "1901-03-01", {20, 21, 22, 23, 24}, {80, 81, 82, 83, 84});
        // A row without any weight or height reference.
        byAge("HWDegreeTab", 1, "1901-04-01", {null, null, null, null, null}, {null, null, null, null, null});
        byAge("HWDegreeChinaTab", 1, "1901-03-01", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    }
    const common::AgeArray age{1, 2};
};

TEST_F(Growth, RatesByTheBandsOfTheRow) {
    struct Case {
        double weight;
        int rating;
    };
    // The row's standard deviation is 2 kg (2 cm): a weight of 0 and 22 kg
    // (-6 and +5 SD) and a height of 62 and 86 cm (-6 and +6 SD) are the
    // last a child can have; beyond them no band is given.
    const int none = common::kImplausibleRating;
    const Case cases[] = {{-3, none}, {1, 6},  {8, 6},  {9, 5},  {10, 5}, {11, 4}, {12, 3},  {13, 3},
                          {14, 2},    {15, 2}, {16, 1}, {20, 1}, {40, none}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(getWeightRate(age, "1", c.weight), c.rating) << c.weight;
        EXPECT_EQ(getHeightRate(age, "1", c.weight + 62), c.weight == 0 ? 6 : c.rating) << c.weight + 62;
    }
    EXPECT_EQ(getHeightRate(age, "1", 0), 0);
    EXPECT_EQ(st().lastSql, "select fh1,fh2,fh3,fh4,fh5 from HWDegreeTab where iSex=1 and dAge='1901-03-01'");
}

TEST_F(Growth, RowChoiceBySexAgeAndStandard) {
    // Only "1" reads the boys' rows.
    for (const char* sex : {"0", "2", "男", ""})
        EXPECT_EQ(getWeightRate(age, sex, 22), 3) << sex;
    EXPECT_EQ(getWeightRate(age, "1", 22), 1);
    // No row for the age (and a birthday after the check date), an all-NULL row.
    EXPECT_EQ(getWeightRate({5, 0}, "1", 12), 0);
    EXPECT_EQ(getWeightRate({-1, 3}, "1", 12), 0);
    EXPECT_EQ(getWeightRate({1, 3}, "1", 12), 0);
    EXPECT_EQ(getHeightRate({1, 3}, "1", 74), 0);
    // Standards outside 1..6 rate on the first standard's table.
    for (int model : {0, 7, 1}) {
        st().whModel = model;
        EXPECT_EQ(getWeightRate(age, "1", 12), 3) << model;
    }
    // 8 kg is the lowest band there, and the top one (within +5 SD) here.
    st().whModel = 2;
    EXPECT_EQ(getWeightRate(age, "1", 8), 1);
}

TEST_F(Growth, AFailureIsReportedAndRatesZero) {
    ScriptedResponder r;
    local("DROP TABLE hwdegree2006tab");
    testsupport::expectErrorWindows(r, {"在mod_jk_tj 的 getWeightRate()中发生如下错误："});
    st().whModel = 3;
    bool failed = false;
    EXPECT_EQ(getWeightRate(age, "1", 12, &failed), 0);
    EXPECT_TRUE(failed);
    ASSERT_EQ(r.dialogTitles.size(), 1);
    EXPECT_EQ(st().lastSql, "select fw1,fw2,fw3,fw4,fw5 from hwdegree2006tab where iSex=1 and dAge='1901-03-01'");
}

class Status : public Growth {
protected:
    void SetUp() override {
        Growth::SetUp();
        byHeight("HWDegreeWHTab", 1, 800, 9, 10);
        byHeight("HWDegreeWHTab", 1, 803, 9.5, 11);
        byHeight("HWDegreeWHTab", 1, 804, 20, 30);
        // Standard 3's own table.
        byHeight("hwdegreewh2006tab", 1, 800, 1, 5);
    }
    struct Outcome {
        QString text;
        int status;
    };
    Outcome info(double weight, double height, int weightRating, int heightRating) {
        int status = 0;
        const QString text = getWHInfo(weight, height, weightRating, heightRating, 1, age, status);
        return {text, status};
    }
};

TEST_F(Status, TheFindingsAndTheirCodes) {
    struct Case {
        double weight, height;
        int weightRating, heightRating;
        const char* text;
        int status;
    };
    const Case cases[] = {
        {10, 80, 0, 0, "", 0},
        // Against the age median 12: (9.24 - 12) / 12 = -23 %.
        {9.24, 80, 6, 6, "营养不良，体重比年龄体重中位数低23%，生长迟缓", 2},
        // Every step but obesity.
        {8.5, 80, 6, 6, "营养不良，体重比年龄体重中位数低29%，生长迟缓，消瘦，体重比身高体重中位数低15%", 7},
        // Obesity replaces stunting.
        {12.2, 80, 4, 6, "轻度肥胖22.00%", 4},
        {11.5, 80, 1, 0, "肥胖倾向15.00%", 3},
        {12, 80, 1, 0, "轻度肥胖20.00%", 4},
        {13, 80, 2, 0, "中度肥胖30.00%", 5},
        {15, 80, 1, 0, "重度肥胖50.00%", 6},
        {11.499, 80, 1, 0, "", 0},
        // Exactly fr1 is not wasted; below it is.
        {9, 80, 3, 3, "", 0},
        {8.5, 80, 3, 3, "消瘦，体重比身高体重中位数低15%", 7},
        // 80.35 cm reads the row of 803, not 804 and not 800.
        {9.4, 80.35, 3, 3, "消瘦，体重比身高体重中位数低15%", 7},
        // Height or weight 0 skip the wasting step; weight 0 is d = -1.
        {8.5, 0, 3, 3, "", 0},
        {0, 80, 1, 0, "", 0},
        // Shorter than the first row: no row, no finding.
        {5, 50, 1, 3, "", 0},
    };
    for (const Case& c : cases) {
        const Outcome o = info(c.weight, c.height, c.weightRating, c.heightRating);
        EXPECT_EQ(o.text, QString::fromUtf8(c.text)) << c.weight << " " << c.height;
        EXPECT_EQ(o.status, c.status) << c.weight << " " << c.height;
    }
    EXPECT_DOUBLE_EQ(getWH(12.2, 80, 1), (12.2 - 10) / 10);
    EXPECT_EQ(getWH(12.2, 50, 1), 0);
    EXPECT_EQ(getWH(12.2, 80, 0), 0);
    // Standard 3 reads its own weight-for-height table.
    st().whModel = 3;
    EXPECT_DOUBLE_EQ(getWH(6, 80, 1), 0.2);
}

TEST_F(Status, AFailureGivesNoTextAndKeepsTheCodeFoundBefore) {
    ScriptedResponder r;
    local("DROP TABLE HWDegreeWHTab");
    testsupport::expectErrorWindows(r, {"在mod_jk_tj 的 getWHInfo()中发生如下错误：",
                                        "在mod_jk_tj 的 getWH()中发生如下错误："});
    int status = 0;
    bool failed = false;
    EXPECT_EQ(getWHInfo(8.5, 80, 6, 3, 1, age, status, &failed), "");
    EXPECT_TRUE(failed);
    EXPECT_EQ(status, 1);
    failed = false;
    EXPECT_EQ(getWH(8.5, 80, 1, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(r.dialogTitles.size(), 2);
}

// A weight that no child of the height has gives no status, whatever it
// would have found: the row's -2..+2 SD are 12, 13, 14, 16, 17, so -5 SD is
// 9 and +5 SD is 20, on the table of the standard in force (the highest row
// of the boys' and of the girls'). On a limit the
// status is what it always was; a hair beyond there is none, the code is
// left as it was, and the text says why.
TEST_F(Status, AWeightNoChildOfTheHeightHasGetsNoStatus) {
    for (const char* table : {"HWDegreeWHTab", "hwdegreewh2006tab"})
        for (int sex : {1, 0})
            local(QString("INSERT INTO %1 (iSex,iHeight,fr1,fr2,fr3,fr4,fr5) VALUES (?,950,12,13,14,16,17)").arg(table),
                  {sex});
    const QString word = "体重/身高数值不可信";
    struct Case {
        int standard, sex;
        double weight;
        int weightRating;
        QString text;
        int status;
    } cases[] = {
        {1, 1, 9, 5, "消瘦，体重比身高体重中位数低36%", 7},
        {1, 1, 8.999, 5, word, 9},
        {1, 0, 8.999, 6, word, 9},
        {1, 1, 20, 1, "中度肥胖42.86%", 5},
        {1, 0, 20.001, 1, word, 9},
        {3, 1, 8.999, 3, word, 9},
        {3, 0, 20.001, 3, word, 9},
        {3, 1, 19.9, 3, "", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("standard %1 sex %2 weight %3").arg(c.standard).arg(c.sex).arg(c.weight).toStdString());
        st().whModel = c.standard;
        int status = 9;
        EXPECT_EQ(getWHInfo(c.weight, 95, c.weightRating, 3, c.sex, age, status), c.text);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(isImplausibleWeightForHeight(c.weight, 95, c.sex), c.text == word);
    }
    // The last row covers its 0.1 cm step; a taller child gets the status of
    // that row as ever, but the row is no reference for the weight of a
    // child that tall.
    st().whModel = 1;
    for (const auto& [height, text, code] : {std::tuple{95.09, word, 9}, {95.1, QString("消瘦，体重比身高体重中位数低36%"), 7},
                                             {120.0, QString("消瘦，体重比身高体重中位数低36%"), 7}}) {
        int status = 9;
        EXPECT_EQ(getWHInfo(8.999, height, 5, 3, 1, age, status), text) << height;
        EXPECT_EQ(status, code) << height;
        EXPECT_EQ(isImplausibleWeightForHeight(8.999, height, 1), text == word) << height;
    }
    // A rating beyond its limits for the age still gives nothing at all.
    int status = 9;
    EXPECT_EQ(getWHInfo(30, 95, common::kImplausibleRating, 3, 1, age, status), "");
    EXPECT_EQ(status, 9);
    EXPECT_FALSE(isImplausibleWeightForHeight(30, 0, 1));
    EXPECT_FALSE(isImplausibleWeightForHeight(0, 95, 1));
}

TEST(WholePercent, RoundsAsTheStatusTextWritesIt) {
    const std::pair<double, const char*> cases[] = {
        {0.004, "0"}, {0.007, "1"}, {-0.125, "12"}, {0.135, "14"}, {-0.23, "23"}, {25, "2500"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(wholePercentText(d), QString(text)) << d;
    // Far beyond 32 bits, and at the edge of the doubles, still a number.
    EXPECT_EQ(wholePercentText(1e10), "1000000000000");
    const QString huge = wholePercentText(1.7e308);
    EXPECT_EQ(huge.size(), 311);
    EXPECT_TRUE(std::all_of(huge.begin(), huge.end(), [](QChar c) { return c.isDigit(); }));
}

TEST(RateNames, EveryRating) {
    const char* names[] = {"未测量", "上", "中上", "中+", "中-", "中下", "下"};
    for (int r = 0; r <= 6; ++r)
        EXPECT_EQ(common::getRateName(r), QString::fromUtf8(names[r]));
    EXPECT_EQ(common::getRateName(7), "未知");
    EXPECT_EQ(common::getRateName(-1), "未知");
}

}  // namespace
