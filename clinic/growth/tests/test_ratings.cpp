#include "growthfixture.h"

#include <QFile>

using clinic::Measurement;
using namespace growthtest;

namespace {

const Measurement kAll[] = {Measurement::Weight, Measurement::Height, Measurement::Head, Measurement::Chest};

int rate(Measurement m, int years, int months, const QString& sex, double v) {
    switch (m) {
    case Measurement::Weight: return clinic::getWeightRate(years, months, sex, v);
    case Measurement::Height: return clinic::getHeightRate(years, months, sex, v);
    case Measurement::Head: return clinic::getTRate(years, months, sex, v);
    case Measurement::Chest: return clinic::getXRate(years, months, sex, v);
    }
    return -99;
}

const char* procOf(Measurement m) {
    switch (m) {
    case Measurement::Weight: return "getWeightRate()";
    case Measurement::Height: return "getHeightRate()";
    case Measurement::Head: return "getTRate()";
    case Measurement::Chest: return "getXRate()";
    }
    return "";
}

class Ratings : public GrowthTest {};

// Each measurement on its own columns of one row: base + 2k for cut point k.
TEST_F(Ratings, EveryBoundaryOfEveryMeasurement) {
    const double base[] = {8, 70, 40, 44};
    for (int i = 0; i < 4; ++i) {
        const double b = base[i];
        setCuts("HWDegreeTab", 1, "1901-03-01", kAll[i], cuts(b, b + 2, b + 4, b + 6, b + 8));
    }
    struct Case {
        double offset;
        int rating;
    };
    const Case cases[] = {
        {-1, 6},    {0, 6},    // up to and at c1
        {1, 5},     {2, 5},    // between c1 and c2, at c2
        {3, 4},                // below the median
        {4, 3},     {5, 3},    // at and above the median
        {6, 2},     {7, 2},    // at c4 and above
        {8, 1},     {12, 1},   // at c5 and above
        // The row's standard deviation is 2: beyond -6 and +5 SD of a
        // weight, -6 and +6 SD of a height, -5 and +5 SD of a circumference
        // no child is measured, and no band is given.
        {20, common::kImplausibleRating},
    };
    for (int i = 0; i < 4; ++i) {
        for (const Case& c : cases) {
            const double v = base[i] + c.offset;
            EXPECT_EQ(rate(kAll[i], 1, 2, "1", v), c.rating) << procOf(kAll[i]) << " value " << v;
        }
        EXPECT_EQ(rate(kAll[i], 1, 2, "1", 0), 0) << procOf(kAll[i]);
        EXPECT_EQ(rate(kAll[i], 1, 2, "1", -3), common::kImplausibleRating) << procOf(kAll[i]);
        EXPECT_EQ(rate(kAll[i], 1, 2, "1", base[i] - 6), 6) << procOf(kAll[i]);
    }
}

TEST_F(Ratings, RowIsFoundByTheExactAgeKeyOnly) {
    setCuts("HWDegreeTab", 1, "1900-01-01", Measurement::Weight, cuts(2, 3, 4, 5, 6));
    setCuts("HWDegreeTab", 1, "1901-03-01", Measurement::Weight, cuts(8, 9, 10, 11, 12));
    setCuts("HWDegreeTab", 1, "1902-06-01", Measurement::Weight, cuts(10, 11, 12, 13, 14));
    setCuts("HWDegreeTab", 1, "1906-12-01", Measurement::Weight, cuts(18, 19, 20, 21, 22));

    EXPECT_EQ(clinic::getWeightRate(0, 0, "1", 4), 3);
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 10), 3);
    EXPECT_EQ(clinic::getWeightRate(2, 5, "1", 12), 3);
    EXPECT_EQ(clinic::getWeightRate(6, 11, "1", 20), 3);
    // no nearest row: the months around a stored key find nothing
    EXPECT_EQ(clinic::getWeightRate(1, 1, "1", 10), 0);
    EXPECT_EQ(clinic::getWeightRate(1, 3, "1", 10), 0);
    EXPECT_EQ(clinic::getWeightRate(7, 0, "1", 20), 0);
    // a birthday after the check date: negative years, a key before 1900
    EXPECT_EQ(clinic::getWeightRate(-1, 11, "1", 4), 0);
    EXPECT_EQ(clinic::getWeightRate(-1, 0, "1", 4), 0);

    clinic::getWeightRate(2, 5, "1", 12);
    EXPECT_EQ(st().lastSql, QString("select fw1,fw2,fw3,fw4,fw5 from HWDegreeTab where iSex=1 and dAge='1902-6-1'"));
}

TEST_F(Ratings, SexTextOneIsABoyAnyOtherTextAGirl) {
    setCuts("HWDegreeTab", 1, "1901-03-01", Measurement::Height, cuts(70, 72, 74, 76, 78));
    setCuts("HWDegreeTab", 0, "1901-03-01", Measurement::Height, cuts(80, 82, 84, 86, 88));
    EXPECT_EQ(clinic::getHeightRate(1, 2, "1", 79), 1);
    for (const char* girl : {"0", "", "2", " 1", "男"})
        EXPECT_EQ(clinic::getHeightRate(1, 2, girl, 79), 6) << "sex text '" << girl << "'";
}

// A value that no child of the row's age can have gets no band: the limits
// lie -6/+5 SD (weight), -6/+6 SD (height) and -5/+5 SD (head and chest)
// from the outer cut points, a standard deviation being c2 - c1 below the
// median and c5 - c4 above it. A value on a limit is still rated.
TEST_F(Ratings, AValueNoChildCanHaveGetsNoBand) {
    // Below the median one SD is 1, above it 2.
    for (Measurement m : kAll)
        setCuts("HWDegreeTab", 1, "1902-01-01", m, cuts(10, 11, 14, 18, 20));
    const int none = common::kImplausibleRating;
    struct Case {
        Measurement m;
        double v;
        int rating;
    };
    const Case cases[] = {
        {Measurement::Weight, 6, 6},      {Measurement::Weight, 5.99, none},  // -6 SD
        {Measurement::Weight, 26, 1},     {Measurement::Weight, 26.01, none}, // +5 SD
        {Measurement::Height, 6, 6},      {Measurement::Height, 5.99, none},
        {Measurement::Height, 28, 1},     {Measurement::Height, 28.01, none}, // +6 SD
        {Measurement::Head, 7, 6},        {Measurement::Head, 6.99, none},    // -5 SD
        {Measurement::Head, 26, 1},       {Measurement::Head, 26.01, none},
        {Measurement::Chest, 7, 6},       {Measurement::Chest, 26.01, none},
        {Measurement::Height, 14, 3},     {Measurement::Weight, -1, none},
        {Measurement::Height, 1e300, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rate(c.m, 2, 0, "1", c.v), c.rating) << procOf(c.m) << " value " << c.v;
    EXPECT_EQ(clinic::getRateName(none), "数值不可信");

    // Without the spread of a side the outermost cut points it has are
    // widened by their distance: 14..20 holds 8..26.
    Cuts partial = cuts(10, 11, 14, 18, 20);
    partial[0].reset();
    partial[1].reset();
    setCuts("HWDegreeTab", 1, "1902-01-01", Measurement::Weight, partial);
    EXPECT_EQ(clinic::getWeightRate(2, 0, "1", 8), 4);
    EXPECT_EQ(clinic::getWeightRate(2, 0, "1", 7.99), none);
    EXPECT_EQ(clinic::getWeightRate(2, 0, "1", 26), 1);
    EXPECT_EQ(clinic::getWeightRate(2, 0, "1", 26.01), none);
}

TEST_F(Ratings, NullCutPointFailsItsTest) {
    struct Case {
        int nullAt;  // index of the NULL cut point
        double v;
        int rating;
    };
    const Case cases[] = {
        {0, 7, 5},     // v <= c1 cannot hold: falls to v <= c2
        {0, 9, 5},
        {1, 8.5, 4},   // c1 < v: v <= c2 cannot hold, v < c3
        {2, 9.5, 3},   // v < c3 cannot hold, v < c4
        {2, 10.5, 3},
        {3, 10.5, 2},  // v < c4 cannot hold, v < c5
        {4, 11.5, 1},  // v < c5 cannot hold: the top grade
        {4, 11, 1},
    };
    for (const Case& c : cases) {
        Cuts cu = cuts(8, 9, 10, 11, 12);
        cu[c.nullAt].reset();
        setCuts("HWDegreeTab", 0, "1902-01-01", Measurement::Weight, cu);
        EXPECT_EQ(clinic::getWeightRate(2, 0, "0", c.v), c.rating) << "NULL c" << c.nullAt + 1 << " value " << c.v;
    }
}

// A measurement whose five cut points are all NULL has no reference in that
// row: it is not measured against anything, so it rates 0, not the top grade.
TEST_F(Ratings, AllCutPointsNullIsNoReference) {
    setCuts("HWDegreeTab", 1, "1903-01-01", Measurement::Weight, cuts(12, 13, 14, 15, 16));
    setCuts("HWDegreeTab", 1, "1903-01-01", Measurement::Chest, Cuts{});
    for (double v : {1.0, 50.0, 500.0, -1.0})
        EXPECT_EQ(clinic::getXRate(3, 0, "1", v), 0) << v;
    // the row still rates the measurements it has
    EXPECT_EQ(clinic::getWeightRate(3, 0, "1", 14), 3);
    // and a head circumference never filled in is no reference either
    EXPECT_EQ(clinic::getTRate(3, 0, "1", 50), 0);
}

// Every table gets cut points that rate the value 10 differently, so the
// rating tells which table was read.
TEST_F(Ratings, GrowthStandardChoosesTheTable) {
    const QString tables[] = {"HWDegreeTab",          "HWDegreeChinaTab",        "hwdegree2006tab",
                              "hwdegreechina2005tab", "hwdegreechina2005tab_jq", "hwdegreechina2009tab"};
    const Cuts byRating[] = {cuts(6, 7, 8, 9, 10),  cuts(7, 8, 9, 10, 11), cuts(8, 9, 10, 11, 12),
                             cuts(8, 9, 11, 12, 13), cuts(9, 10, 11, 12, 13), cuts(10, 11, 12, 13, 14)};
    for (int t = 0; t < 6; ++t)
        setAllCuts(tables[t], 0, "1904-04-01", byRating[t]);  // table t rates 10 as t + 1

    struct Case {
        int whModel;
        int weightAndHeight;  // the rating = table index + 1
        int headAndChest;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1},
                          {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 1, 1}};
    for (const Case& c : cases) {
        st().whModel = c.whModel;
        EXPECT_EQ(clinic::getWeightRate(4, 3, "0", 10), c.weightAndHeight) << "whModel " << c.whModel;
        EXPECT_EQ(clinic::getHeightRate(4, 3, "0", 10), c.weightAndHeight) << "whModel " << c.whModel;
        EXPECT_EQ(clinic::getTRate(4, 3, "0", 10), c.headAndChest) << "whModel " << c.whModel;
        EXPECT_EQ(clinic::getXRate(4, 3, "0", 10), c.headAndChest) << "whModel " << c.whModel;
    }
}

TEST_F(Ratings, AnotherProgramsTableChoiceIsReadAtEveryRating) {
    setAllCuts("HWDegreeTab", 1, "1901-01-01", cuts(6, 7, 8, 9, 10));
    setAllCuts("hwdegree2006tab", 1, "1901-01-01", cuts(10, 11, 12, 13, 14));
    st().whModel = 3;
    EXPECT_EQ(clinic::getTRate(1, 0, "1", 10), 1);
    clinic::checkupRules().referenceTable = [](Measurement, int whModel) {
        return whModel == 3 ? QString("hwdegree2006tab") : QString("HWDegreeTab");
    };
    EXPECT_EQ(clinic::getTRate(1, 0, "1", 10), 6);
    EXPECT_EQ(clinic::getXRate(1, 0, "1", 10), 6);
    st().whModel = 6;
    EXPECT_EQ(clinic::getWeightRate(1, 0, "1", 10), 1);
}

// A standard without the child's row (its table shipped empty) rates no
// band, but a value no child can have is one whatever the standard: judged
// against the WHO 2006 row, it rates no band and says where its limits came
// from. A standard with the row rates on it alone, as ever.
TEST_F(Ratings, WithoutTheStandardsRowAValueNoChildCanHaveIsJudgedOnTheWho2006Row) {
    for (Measurement m : {Measurement::Weight, Measurement::Height, Measurement::Head})
        setCuts("hwdegree2006tab", 1, "1901-03-01", m, cuts(8, 9, 10, 11, 12));
    for (const int whModel : {2, 5}) {
        st().whModel = whModel;
        SCOPED_TRACE(whModel);
        for (Measurement m : {Measurement::Weight, Measurement::Height, Measurement::Head}) {
            EXPECT_EQ(rate(m, 1, 2, "1", 10), 0) << procOf(m);
            EXPECT_EQ(rate(m, 1, 2, "1", 0), 0) << procOf(m);
            EXPECT_EQ(rate(m, 1, 2, "1", 30), common::kImplausibleRating) << procOf(m);
            EXPECT_EQ(rate(m, 1, 2, "1", 2), common::kImplausibleRating) << procOf(m);
            EXPECT_EQ(clinic::implausibility(m, 1, 2, "1", 30), clinic::Implausibility::BeyondOnFallback);
            EXPECT_EQ(clinic::implausibility(m, 1, 2, "1", 10), clinic::Implausibility::None);
        }
        // No reference anywhere: chest circumference, and an age the WHO
        // row does not cover.
        EXPECT_EQ(rate(Measurement::Chest, 1, 2, "1", 300), 0);
        EXPECT_EQ(rate(Measurement::Weight, 1, 3, "1", 300), 0);
    }
    setAllCuts("HWDegreeTab", 1, "1901-03-01", cuts(20, 25, 30, 35, 40));
    st().whModel = 1;
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 30), 3);
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 12), 6);  // beyond the WHO row's limits, within its own
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 300), common::kImplausibleRating);
    EXPECT_EQ(clinic::implausibility(Measurement::Weight, 1, 2, "1", 300), clinic::Implausibility::Beyond);
    // A row whose cut points of the measurement are all NULL is none.
    exec("UPDATE HWDegreeTab SET fw1=NULL, fw2=NULL, fw3=NULL, fw4=NULL, fw5=NULL");
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 10), 0);
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 30), common::kImplausibleRating);
}

// The question names the measurements judged on the standard's own row, then
// those judged on the WHO 2006 row with the words that say so, then a weight
// for the height.
TEST_F(Ratings, TheQuestionSaysWhichMeasurementsWereJudgedOnTheWho2006Row) {
    EXPECT_EQ(common::implausibleMeasuresQuestion({"身高950"}, std::nullopt, {"体重135", "头围480"}),
              "身高950超出了该年龄儿童可能的范围，体重135、头围480超出了该年龄儿童可能的范围（所用的生长标准没有"
              "该年龄的参考值，按WHO标准(新2006年)判断），是否仍然保存？");
    EXPECT_EQ(common::implausibleMeasuresQuestion({}, std::nullopt, {"身高9.25"}),
              "身高9.25超出了该年龄儿童可能的范围（所用的生长标准没有该年龄的参考值，按WHO标准(新2006年)判断），"
              "是否仍然保存？");
    EXPECT_EQ(common::implausibleMeasuresQuestion({}, std::nullopt, {}), "");
}

TEST_F(Ratings, RatingNames) {
    const std::pair<int, const char*> names[] = {{0, "未测量"}, {1, "上"},  {2, "中上"}, {3, "中+"}, {4, "中-"},
                                                 {5, "中下"},   {6, "下"},  {7, "未知"}, {-1, "未知"}};
    for (const auto& [r, name] : names)
        EXPECT_EQ(clinic::getRateName(r), QString(name)) << r;
}

TEST_F(Ratings, DatabaseErrorIsReportedAndRatesZero) {
    setAllCuts("HWDegreeTab", 1, "1901-03-01", cuts(8, 9, 10, 11, 12));
    exec("DROP TABLE HWDegreeTab");
    for (Measurement m : kAll) {
        ErrorWindowWatch w;
        st().dbRecordset.open("select 1 as x", st().dbConnection);
        EXPECT_EQ(rate(m, 1, 2, "1", 10), 0) << procOf(m);
        ASSERT_EQ(w.reports.size(), 1) << procOf(m);
        const QString& report = w.reports[0];
        EXPECT_TRUE(report.startsWith(QString("在mod_jk_tj 的 %1中发生如下错误：").arg(procOf(m)))) << report.toStdString();
        EXPECT_TRUE(report.contains("[相关sql]select f")) << report.toStdString();
        EXPECT_TRUE(report.contains("from HWDegreeTab where iSex=1 and dAge='1901-3-1'")) << report.toStdString();
        EXPECT_FALSE(st().dbRecordset.isOpen());  // the report closed the shared sets
    }
    // a missing column fails the same way
    setAllCuts("hwdegree2006tab", 1, "1901-03-01", cuts(8, 9, 10, 11, 12));
    exec("ALTER TABLE hwdegree2006tab DROP COLUMN fh5");
    st().whModel = 3;
    ErrorWindowWatch w;
    EXPECT_EQ(clinic::getHeightRate(1, 2, "1", 10), 0);
    EXPECT_EQ(clinic::getWeightRate(1, 2, "1", 10), 3);
    EXPECT_EQ(w.reports.size(), 1);
}

// The rows shipped with the database, read back through the ratings.
class ShippedReference : public GrowthTest {
protected:
    void SetUp() override {
        GrowthTest::SetUp();
        if (!QFile::exists(testsupport::sourceRoot() + "/db/vanto/reference/growth.sql"))
            GTEST_SKIP() << "no shipped growth reference rows in this tree";
        loadGrowthReference();
        if (scalar("SELECT COUNT(*) FROM hwdegree2006tab").toInt() == 0)
            GTEST_SKIP() << "the shipped growth reference rows are empty";
    }
};

TEST_F(ShippedReference, PublishedMediansRateAtTheMedian) {
    st().whModel = 3;  // WHO 2006: a boy at birth weighing the median
    EXPECT_EQ(clinic::getWeightRate(0, 0, "1", 3.3464), 3);
    EXPECT_EQ(clinic::getWeightRate(0, 0, "1", 3.3463), 4);

    st().whModel = 1;  // the older WHO (NCHS) reference: girls at 60 months
    EXPECT_EQ(clinic::getHeightRate(5, 0, "0", 108.4), 3);
    EXPECT_EQ(clinic::getHeightRate(5, 0, "0", 108.3), 4);

    st().whModel = 6;  // Chinese 2009: boys' length at birth
    EXPECT_EQ(clinic::getHeightRate(0, 0, "1", 50.4), 3);
    EXPECT_EQ(clinic::getHeightRate(0, 0, "1", 50.3), 4);
    EXPECT_EQ(scalar("SELECT fh3 FROM hwdegreechina2009tab WHERE iSex=1 AND dAge='1900-01-01'").toDouble(), 50.4);
}

TEST_F(ShippedReference, ChestWithoutPublishedReferenceIsNotRated) {
    for (int wh : {1, 3, 4, 6}) {
        st().whModel = wh;
        EXPECT_EQ(clinic::getXRate(2, 0, "1", 50), 0) << "whModel " << wh;
        EXPECT_NE(clinic::getTRate(2, 0, "1", 48), 0) << "whModel " << wh;
    }
}

TEST_F(ShippedReference, VerdictOnTheShippedWeightForHeightRows) {
    const double fr3 = scalar("SELECT fr3 FROM HWDegreeWHTab WHERE iSex=1 AND iHeight=853").toDouble();
    ASSERT_GT(fr3, 0);
    int kind = 0;
    EXPECT_EQ(clinic::getWHInfo_SJ(fr3 * 1.25, 85.35, 2, 3, "", 1, QDate(2020, 1, 1), QDate(2021, 6, 1), kind, true),
              QString("轻度肥胖25.00%"));
    EXPECT_EQ(kind, 3);
    // Beyond the reference's 120 cm a tall child is not judged against its
    // last step: 130 cm and 28 kg would read 25 % over that median.
    kind = 0;
    EXPECT_EQ(clinic::getWHInfo_SJ(28, 130, 2, 3, "", 1, QDate(2014, 1, 1), QDate(2020, 12, 1), kind, true),
              QString());
    EXPECT_EQ(kind, 0);
    kind = 0;
    EXPECT_EQ(clinic::getWHInfo_SJ(28, 120.05, 2, 3, "", 1, QDate(2014, 1, 1), QDate(2020, 12, 1), kind, true),
              QString("轻度肥胖25.26%"));
}

// The slips of a two-year-old's measurements on the shipped references of
// every standard that has the row: 950 for 95.0 cm, 125 for 12.5 kg, 480 for
// 48.0 cm, and as many digits as a box takes, get no band; the measurements
// meant are rated by the bands of the row, as they always were.
TEST_F(ShippedReference, TheSlipsOfATwoYearOldGetNoBandTheValuesMeantTheirBand) {
    for (int standard : {1, 3, 4, 6}) {
        SCOPED_TRACE(standard);
        st().whModel = standard;
        const int none = common::kImplausibleRating;
        EXPECT_EQ(clinic::getHeightRate(2, 0, "1", 950), none);
        EXPECT_EQ(clinic::getHeightRate(2, 0, "1", 1e299), none);
        EXPECT_EQ(clinic::getWeightRate(2, 0, "1", 125), none);
        EXPECT_EQ(clinic::getTRate(2, 0, "1", 480), none);
        for (const char* sex : {"1", "0"}) {
            EXPECT_NE(clinic::getHeightRate(2, 0, sex, 95.0), none);
            EXPECT_NE(clinic::getHeightRate(2, 0, sex, 92.5), none);
            EXPECT_NE(clinic::getWeightRate(2, 0, sex, 12.5), none);
            EXPECT_NE(clinic::getTRate(2, 0, sex, 48.0), none);
        }
    }
}

// The weight-for-height limits on the shipped rows, both sexes, on the
// weight-for-length rows below 87 cm and the weight-for-height rows from it:
// -5 SD lies three of the row's lower steps (fr2 - fr1) below fr1, +5 SD
// three of its upper steps (fr5 - fr4) above fr5. On a limit the verdict is
// what it always was (wasting, an obesity grade); 1 g beyond it there is none.
TEST_F(ShippedReference, AWeightNoChildOfTheHeightHasGetsNoVerdict) {
    st().yingYangModel = 1;
    const QString word = "体重/身高数值不可信";
    for (int sex : {1, 0})
        for (int tenths : {650, 869, 870, 1100}) {
            SCOPED_TRACE(QString("sex %1 at %2 cm").arg(sex).arg(tenths / 10.0).toStdString());
            double fr[5];
            for (int i = 0; i < 5; ++i)
                fr[i] = scalar(QString("SELECT fr%1 FROM HWDegreeWHTab WHERE iSex=? AND iHeight=?").arg(i + 1),
                               {sex, tenths})
                            .toDouble();
            ASSERT_GT(fr[0], 0);
            const double lowest = fr[0] - 3 * (fr[1] - fr[0]);
            const double highest = fr[4] + 3 * (fr[4] - fr[3]);
            const double height = tenths / 10.0;
            struct Case {
                double weight;
                int weightRate;
                const char* verdictHas;
                int kind;
            } cases[] = {
                {lowest, 5, "消瘦，体重比身高体重中位数低", 4},
                {lowest - 0.001, 5, "体重/身高数值不可信", 0},
                {highest, 1, "肥胖", 3},
                {highest + 0.001, 1, "体重/身高数值不可信", 0},
            };
            for (const Case& c : cases) {
                int kind = 0;
                const QString text = clinic::getWHInfo_SJ(c.weight, height, c.weightRate, 3, "", sex,
                                                          QDate(2020, 1, 1), QDate(2022, 1, 1), kind, true);
                EXPECT_TRUE(text.contains(c.verdictHas)) << c.weight << " kg: " << text.toStdString();
                EXPECT_EQ(kind, c.kind) << c.weight << " kg";
                EXPECT_EQ(clinic::isImplausibleWeightForHeight(sex, height, c.weight), text == word)
                    << c.weight << " kg";
            }
        }
}

}  // namespace
