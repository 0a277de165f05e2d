#include "growthfixture.h"

using clinic::Measurement;
using namespace growthtest;

namespace {

// A boy of 1 year 2 months (age key 1901-03-01).
const QDate kBirthday(2020, 1, 15);
const QDate kCheckDate(2021, 3, 20);

struct Verdict {
    QString text;
    int kind;
};

class NutritionVerdict : public GrowthTest {
protected:
    void SetUp() override {
        GrowthTest::SetUp();
        if (HasFatalFailure())
            return;
        setMedian("HWDegreeTab", 10);
    }
    void setMedian(const QString& table, double median, int sex = 1) {
        setCuts(table, sex, "1901-03-01", Measurement::Weight,
                cuts(median - 2, median - 1, median, median + 1, median + 2));
    }
    Verdict verdict(double weight, double height, int weightRate, int heightRate, bool trend = false,
                    int sex = 1, int kind = 0) {
        QString text = clinic::getWHInfo_SJ(weight, height, weightRate, heightRate, "C001", sex, kBirthday,
                                            kCheckDate, kind, trend);
        return {text, kind};
    }
};

#define EXPECT_VERDICT(call, text_, kind_)                   \
    do {                                                     \
        const Verdict v_ = (call);                           \
        EXPECT_EQ(v_.text, QString(text_)) << #call;         \
        EXPECT_EQ(v_.kind, kind_) << #call;                  \
    } while (0)

TEST_F(NutritionVerdict, MethodOneFindingsInTheirOrder) {
    st().yingYangModel = 1;
    whRow(1, 700, 7, 8);
    whRow(1, 800, 9, 10);
    whRow(1, 1200, 9, 10);  // the reference reaches 120 cm

    // 25.4 % under the age median, stunted, not wasted (7.46 >= fr1 7 at 70 cm)
    EXPECT_VERDICT(verdict(7.46, 75, 6, 6), "营养不良，体重比年龄体重中位数低25%，生长迟缓", 2);
    // wasted too: 8.8 < fr1 9 at 80 cm, 12 % under fr3 10
    setMedian("HWDegreeTab", 11);
    EXPECT_VERDICT(verdict(8.8, 80, 6, 6), "营养不良，体重比年龄体重中位数低20%，生长迟缓，消瘦，体重比身高体重中位数低12%",
                   4);
    EXPECT_VERDICT(verdict(8.8, 80, 5, 3), "消瘦，体重比身高体重中位数低12%", 4);
    // stunting alone; a weight equal to fr1 is no wasting
    EXPECT_VERDICT(verdict(9, 80, 5, 6), "生长迟缓", 2);
    EXPECT_VERDICT(verdict(9, 80, 3, 3), "", 0);
}

TEST_F(NutritionVerdict, MethodOneWithoutReferenceRows) {
    st().yingYangModel = 1;
    whRow(1, 700, 20, 25);
    whRow(1, 1200, 20, 25);  // the reference reaches 120 cm
    // no by-age row for a boy of 1 year 3 months: the median is 0, the ratio 0
    const QDate later(2021, 4, 20);
    int kind = 0;
    EXPECT_EQ(clinic::getWHInfo_SJ(6, 0, 6, 3, "", 1, kBirthday, later, kind, false), "营养不良，体重比年龄体重中位数低0%");
    EXPECT_EQ(kind, 1);
    // no weight: the wasting test is skipped although 0 < fr1
    st().lastSql = "before";
    EXPECT_VERDICT(verdict(0, 100, 0, 0), "", 0);
    EXPECT_EQ(st().lastSql, QString("before"));  // and nothing was looked up
    // a height below the table's first step: no row, no wasting
    EXPECT_VERDICT(verdict(10, 60, 3, 3), "", 0);
}

TEST_F(NutritionVerdict, WholePercentRoundsAsToInt) {
    st().yingYangModel = 1;
    const std::pair<double, const char*> cases[] = {
        {8.35, "16"},  // 16.5 % goes to the even neighbour
        {8.25, "18"},  // 17.5 %
        {7.46, "25"},
        {9.94, "1"},   // 0.6 %
        {9.96, "0"},   // 0.4 %
        {12.5, "25"},  // above the median: the absolute value
    };
    for (const auto& [weight, n] : cases)
        EXPECT_VERDICT(verdict(weight, 0, 6, 3), QString("营养不良，体重比年龄体重中位数低%1%").arg(n), 1);
}

TEST_F(NutritionVerdict, MethodTwo) {
    st().yingYangModel = 2;
    whRow(1, 700, 50, 8);  // any weight is below fr1: method 2 never looks for wasting
    whRow(1, 1200, 50, 8);  // the reference reaches 120 cm

    EXPECT_VERDICT(verdict(8.5, 75, 5, 3), "体重比年龄体重中位数低15%", 1);  // exactly 15 % under
    EXPECT_VERDICT(verdict(8.51, 75, 5, 3), "", 0);                          // 14.9 %
    EXPECT_VERDICT(verdict(8, 75, 6, 6), "体重比年龄体重中位数低20%，生长迟缓", 2);
    EXPECT_VERDICT(verdict(9, 75, 5, 6), "生长迟缓", 2);
    // the height rating is looked at only with a low weight rating
    EXPECT_VERDICT(verdict(9, 75, 4, 6), "", 0);
    EXPECT_VERDICT(verdict(9, 75, 3, 5), "", 0);
}

TEST_F(NutritionVerdict, OtherMethodsLookForObesityOnly) {
    whRow(1, 700, 7, 10);
    whRow(1, 1200, 7, 10);  // the reference reaches 120 cm
    for (int method : {0, 3}) {
        SCOPED_TRACE(method);
        st().yingYangModel = method;
        EXPECT_VERDICT(verdict(12.5, 75, 2, 3), "轻度肥胖25.00%", 3);
        EXPECT_VERDICT(verdict(13.5, 75, 1, 1), "中度肥胖35.00%", 3);
        EXPECT_VERDICT(verdict(6, 75, 6, 6), "", 0);
    }
}

TEST_F(NutritionVerdict, ObesityGrades) {
    whRow(1, 700, 7, 10);
    whRow(1, 1200, 7, 10);  // the reference reaches 120 cm
    struct Case {
        double weight;
        int weightRate, heightRate;
        bool trend;
        const char* text;
        int kind;
    };
    const Case cases[] = {
        {11.49, 2, 3, true, "", 0},                 // 14.9 %
        {11.5, 2, 3, true, "肥胖倾向15.00%", 3},
        {11.5, 2, 3, false, "", 0},
        {11.7, 1, 3, true, "肥胖倾向17.00%", 3},
        {11.7, 1, 3, false, "", 0},
        {12, 2, 3, false, "轻度肥胖20.00%", 3},
        {12.3456, 2, 2, false, "轻度肥胖23.46%", 3},
        {13, 2, 3, false, "中度肥胖30.00%", 3},
        {14.99, 1, 1, false, "中度肥胖49.90%", 3},
        {15, 2, 3, false, "重度肥胖50.00%", 3},
        {22.5, 1, 1, false, "重度肥胖125.00%", 3},  // +5 SD of the row
        // three times the median, beyond what a child of the height has
        {30, 1, 1, false, "体重/身高数值不可信", 0},
        // the weight two grades or more above the height
        {12.5, 3, 5, false, "轻度肥胖25.00%", 3},
        {12.5, 4, 6, false, "轻度肥胖25.00%", 3},
        {12.5, 3, 4, false, "", 0},
        {12.5, 0, 2, false, "轻度肥胖25.00%", 3},
        // no weight: ratio -1
        {0, 0, 3, true, "", 0},
    };
    for (int method : {0, 1, 2}) {
        st().yingYangModel = method;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "method " << method << " weight " << c.weight);
            EXPECT_VERDICT(verdict(c.weight, 75, c.weightRate, c.heightRate, c.trend), c.text, c.kind);
        }
    }
}

TEST_F(NutritionVerdict, ObesityReplacesEarlierFindings) {
    st().yingYangModel = 1;
    whRow(1, 700, 7, 10);
    whRow(1, 1200, 7, 10);  // the reference reaches 120 cm
    EXPECT_VERDICT(verdict(12.2, 75, 4, 6), "轻度肥胖22.00%", 3);
    EXPECT_VERDICT(verdict(12.5, 75, 4, 6), "轻度肥胖25.00%", 3);
    // a tendency without the flag changes nothing: the stunting stays
    EXPECT_VERDICT(verdict(11.7, 75, 4, 6, false), "生长迟缓", 2);
    EXPECT_VERDICT(verdict(11.7, 75, 4, 6, true), "肥胖倾向17.00%", 3);
}

TEST_F(NutritionVerdict, KindIsLeftAloneWithoutAFinding) {
    st().yingYangModel = 1;
    EXPECT_VERDICT(verdict(10, 0, 3, 3, true, 1, 7), "", 7);
    EXPECT_VERDICT(verdict(10, 0, 3, 6, true, 1, 7), "生长迟缓", 2);
}

TEST_F(NutritionVerdict, WeightForHeightRowIsTheGreatestStepNotAbove) {
    st().yingYangModel = 0;
    whRow(1, 850, 7, 8);
    whRow(1, 853, 7, 10);
    whRow(1, 854, 7, 20);
    whRow(0, 853, 7, 5);
    EXPECT_VERDICT(verdict(12.5, 85.35, 2, 3), "轻度肥胖25.00%", 3);  // 853.5: row 853
    EXPECT_VERDICT(verdict(12.5, 85.3, 2, 3), "轻度肥胖25.00%", 3);   // 853 itself
    EXPECT_VERDICT(verdict(12.5, 85.29, 2, 3), "重度肥胖56.25%", 3);  // 852.9: row 850
    // 852.9999999999998 in binary, 853 as a 15-digit decimal
    EXPECT_VERDICT(verdict(12.5, 85.29999999999999, 2, 3), "轻度肥胖25.00%", 3);
    EXPECT_VERDICT(verdict(30, 85.4, 2, 3), "重度肥胖50.00%", 3);
    EXPECT_VERDICT(verdict(6, 85.3, 2, 3, false, 0), "轻度肥胖20.00%", 3);  // the girls' row
    EXPECT_VERDICT(verdict(12.5, 84.9, 2, 3, false, 2), "", 0);              // sex 2: no row
    EXPECT_VERDICT(verdict(12.5, 84.9, 2, 3), "", 0);  // below the first step
    EXPECT_TRUE(st().lastSql.startsWith("select fr1,fr2,fr3,fr4,fr5 from HWDegreeWHTab where iSex=1 and iHeight<=849"))
        << st().lastSql.toStdString();
    // the last step covers 85.4 up to 85.5; a taller child has no row
    EXPECT_VERDICT(verdict(30, 85.49, 2, 3), "重度肥胖50.00%", 3);
    EXPECT_VERDICT(verdict(30, 85.5, 2, 3), "", 0);
    EXPECT_VERDICT(verdict(30, 130, 2, 3), "", 0);
}

TEST_F(NutritionVerdict, AgeMedianFollowsTheWeightTableChoice) {
    st().yingYangModel = 1;
    setMedian("hwdegree2006tab", 20);
    setMedian("hwdegreechina2009tab", 40);
    setMedian("HWDegreeTab", 10, 0);
    EXPECT_VERDICT(verdict(8, 0, 6, 3), "营养不良，体重比年龄体重中位数低20%", 1);
    EXPECT_VERDICT(verdict(8, 0, 6, 3, false, 0), "营养不良，体重比年龄体重中位数低20%", 1);
    st().whModel = 3;
    EXPECT_VERDICT(verdict(8, 0, 6, 3), "营养不良，体重比年龄体重中位数低60%", 1);
    st().whModel = 6;
    EXPECT_VERDICT(verdict(8, 0, 6, 3), "营养不良，体重比年龄体重中位数低80%", 1);
    // a program whose standard 6 reads HWDegreeTab gets its median there
    clinic::checkupRules().referenceTable = [](Measurement m, int whModel) {
        return whModel == 6 ? QString("HWDegreeTab") : clinic::pelmoraReferenceTable(m, whModel);
    };
    EXPECT_VERDICT(verdict(8, 0, 6, 3), "营养不良，体重比年龄体重中位数低20%", 1);
}

TEST_F(NutritionVerdict, DatabaseErrorIsReportedAndGivesNoText) {
    st().yingYangModel = 1;
    whRow(1, 700, 9, 10);
    exec("DROP TABLE HWDegreeWHTab");
    {
        ErrorWindowWatch w;
        // the age median is read and kind 1 set before the failing look-up
        EXPECT_VERDICT(verdict(8, 75, 6, 3), "", 1);
        ASSERT_EQ(w.reports.size(), 1);
        EXPECT_TRUE(w.reports[0].startsWith("在modSJET 的 getWHInfo_SJ()中发生如下错误：")) << w.reports[0].toStdString();
        EXPECT_TRUE(w.reports[0].contains(
            "[相关sql]select fr1,fr2,fr3,fr4,fr5 from HWDegreeWHTab where iSex=1 and iHeight<=750"))
            << w.reports[0].toStdString();
    }
    exec("DROP TABLE HWDegreeTab");
    {
        ErrorWindowWatch w;
        EXPECT_VERDICT(verdict(8, 0, 6, 3), "", 0);
        ASSERT_EQ(w.reports.size(), 1);
        EXPECT_TRUE(w.reports[0].contains("[相关sql]select fw3 from HWDegreeTab where iSex=1 and dAge='1901-3-1'"))
            << w.reports[0].toStdString();
    }
}

TEST_F(NutritionVerdict, EmptyMedianInTheRowFoundIsAnError) {
    st().yingYangModel = 1;
    whRow(1, 700, std::nullopt, 10);  // an empty fr1: no wasting
    whRow(1, 800, 7, std::nullopt);
    whRow(1, 1200, 7, 10);  // the reference reaches 120 cm
    {
        ErrorWindowWatch w;
        EXPECT_VERDICT(verdict(6, 75, 3, 3), "", 0);
        EXPECT_TRUE(w.reports.isEmpty());
        EXPECT_VERDICT(verdict(12.5, 75, 2, 3), "轻度肥胖25.00%", 3);
        EXPECT_TRUE(w.reports.isEmpty());
    }
    {
        ErrorWindowWatch w;
        EXPECT_VERDICT(verdict(12.5, 85, 2, 3), "", 0);
        ASSERT_EQ(w.reports.size(), 1);
        EXPECT_TRUE(w.reports[0].startsWith("在modSJET 的 getWHInfo_SJ()中发生如下错误：")) << w.reports[0].toStdString();
    }
    setCuts("HWDegreeTab", 1, "1901-03-01", Measurement::Weight, Cuts{});
    {
        ErrorWindowWatch w;
        EXPECT_VERDICT(verdict(8, 0, 6, 3), "", 0);  // kind 1 comes after the median
        EXPECT_EQ(w.reports.size(), 1);
    }
}

// A weight that no child of the height has gives no verdict, whichever
// finding it would have made: one of the two values is a slip. The row's
// -2..+2 SD are 12, 13, 14, 16, 17: -5 SD is 9 (three lower steps of 1 below
// fr1), +5 SD is 20 (three upper steps of 1 above fr5). On a limit the
// verdict is what it always was; a hair beyond there is none, the kind is
// left as it was, and the verdict's place says why.
TEST_F(NutritionVerdict, AWeightNoChildOfTheHeightHasGetsNoVerdict) {
    exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES "
         "(1,950,12,13,14,16,17),(0,950,12,13,14,16,17),(1,1200,12,13,14,16,17)");
    const QString word = "体重/身高数值不可信";
    struct Case {
        const char* what;
        int method;
        double weight;
        int weightRate, heightRate, sex;
        QString text;
        int kind;
    } cases[] = {
        {"wasting on -5 SD", 1, 9, 5, 3, 1, "消瘦，体重比身高体重中位数低36%", 4},
        {"a hair below", 1, 8.999, 5, 3, 1, word, 7},
        {"the girls' row", 1, 8.999, 5, 3, 0, word, 7},
        {"with malnutrition and stunting", 1, 8.999, 6, 6, 1, word, 7},
        {"obesity on +5 SD", 0, 20, 1, 3, 1, "中度肥胖42.86%", 3},
        {"a hair above", 0, 20.001, 1, 3, 1, word, 7},
        {"a hair above, method 2", 2, 20.001, 1, 3, 0, word, 7},
        {"nothing found within", 2, 19.9, 3, 3, 1, "", 7},
        {"nothing would be found beyond", 2, 30, 3, 3, 1, word, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st().yingYangModel = c.method;
        EXPECT_VERDICT(verdict(c.weight, 95, c.weightRate, c.heightRate, true, c.sex, 7), c.text, c.kind);
    }
    // A by-age rating beyond its limits still gives nothing at all; no weight
    // or no height leaves nothing to judge the other against; a height with
    // no row (beyond the reference's last step) neither.
    st().yingYangModel = 1;
    EXPECT_VERDICT(verdict(30, 95, common::kImplausibleRating, 3, true, 1, 7), "", 7);
    EXPECT_VERDICT(verdict(0, 95, 0, 3, true, 1, 7), "", 7);
    EXPECT_VERDICT(verdict(30, 0, 1, 0, true, 1, 7), "", 7);
    EXPECT_VERDICT(verdict(30, 130, 1, 3, true, 1, 7), "", 7);
}

}  // namespace
