#include "db/growth/growthreference.h"
#include "testsupport/generatedfile.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <sstream>

namespace {

using growthref::formatNumber;

// ---- the committed file against the published data ---------------------------

// The published data, read once; nullptr when the folder is not there.
const growthref::Reference* published() {
    static const std::optional<growthref::Reference> ref = []() -> std::optional<growthref::Reference> {
        const std::string data = VANTO_REFERENCE_DATA;
        if (!QDir(QString::fromStdString(data) + QStringLiteral("/growth")).exists())
            return std::nullopt;
        return growthref::buildReference(data);
    }();
    return ref ? &*ref : nullptr;
}

TEST(GrowthReferenceFile, RegeneratedFromThePublishedDataMatchesTheCommittedFiles) {
    const growthref::Reference* ref = published();
    if (!ref)
        GTEST_SKIP() << "no published data folder (VANTO_REFERENCE_DATA) to regenerate from";
    for (const auto& [path, fresh] : {std::pair{"db/vanto/reference/growth.sql", growthref::toSql(*ref)},
                                      std::pair{"db/nutrane/reference/growth.sql", growthref::toLocalSql(*ref)}}) {
        const std::string diff = testsupport::differenceFromCommitted(QString::fromLatin1(path), fresh);
        EXPECT_TRUE(diff.empty()) << diff << "\n(regenerate with the growth_reference target)";
    }
}

// The local file's pre-2006 weight for height, whole rows worked out by hand
// from the published percentiles.
TEST(GrowthReferenceFile, NchsWeightForHeightRowsMatchHandWorkedValues) {
    const growthref::Reference* ref = published();
    if (!ref)
        GTEST_SKIP() << "no published data folder (VANTO_REFERENCE_DATA) to regenerate from";
    struct Case {
        const char* what;
        int sex;
        int tenths;
        std::array<double, 5> cuts;
    };
    const Case cases[] = {
        // weight for height, boys 87 cm: P5..P95 10.7 11.1 11.8 12.6 13.6 14.4 15.0;
        // SD below (1.15502 + 1.17041 + 1.18606) / 3 = 1.17050, above 1.44868
        {"boys 87.0 cm, the first standing row", 1, 870, {10.259, 11.4295, 12.6, 14.0487, 15.4974}},
        // weight for length, boys 50 and 51 cm halved: 2.75 2.85 3.1 3.4 3.75 4.1 4.3;
        // SD below 0.423021, above 0.537402
        {"boys 50.5 cm, between two published lengths", 1, 505, {2.554, 2.977, 3.4, 3.9374, 4.4748}},
        // weight for length, girls 49 cm: 2.7 2.8 3.0 3.3 3.5 3.7 3.9
        {"girls 49.0 cm, the first row", 0, 490, {2.5002, 2.9001, 3.3, 3.6245, 3.9489}},
        // weight for height, girls 137 cm: 26.1 27.3 29.3 31.5 35.6 39.4 41.6
        {"girls 137.0 cm, the last row", 0, 1370, {24.9523, 28.2262, 31.5, 37.6275, 43.755}},
    };
    for (const Case& c : cases) {
        const growthref::HeightRow* row = nullptr;
        for (const auto& r : ref->nchsWeightForHeight)
            if (r.sex == c.sex && r.tenths == c.tenths)
                row = &r;
        ASSERT_TRUE(row) << c.what;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(row->weight[size_t(i)], c.cuts[size_t(i)], 0.00005) << c.what << " fr" << i + 1;
    }
    // Every 0.1 cm from 49.0 to 137.0 cm for both sexes, nothing else.
    EXPECT_EQ(ref->nchsWeightForHeight.size(), size_t(2 * 881));
    EXPECT_EQ(ref->nchsWeightForHeight.front().tenths, 490);
    EXPECT_EQ(ref->nchsWeightForHeight.back().tenths, 1370);
}

TEST(GrowthReferenceSql, TheLocalFileGetsTheNchsAndWhoWeightForHeightAndAnEmpty2009Table) {
    growthref::Reference ref;
    ref.byAge.push_back({"HWDegreeChinaTab", "", {}});
    ref.weightForHeight.push_back({1, 450, {1, 2, 3, 4, 5}});
    ref.nchsWeightForHeight.push_back({0, 490, {6, 7, 8, 9, 10}});
    const std::string sql = growthref::toLocalSql(ref);
    EXPECT_NE(sql.find("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES\n(0,490,6,7,8,9,10);\n"),
              std::string::npos);
    EXPECT_NE(sql.find("INSERT INTO hwdegreewh2006tab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES\n(1,450,1,2,3,4,5);\n"),
              std::string::npos);
    EXPECT_EQ(sql.find("INSERT INTO hwdegreewh2009tab"), std::string::npos);
    // vanto's file keeps the WHO rows in its HWDegreeWHTab.
    EXPECT_NE(growthref::toSql(ref).find("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES\n(1,450,"),
              std::string::npos);
}

TEST(GrowthReferenceFile, AMissingDataFolderIsAnErrorNotAnEmptyFile) {
    EXPECT_THROW(growthref::buildReference("no-such-folder-of-growth-data"), growthref::DataError);
}

// ---- writing -----------------------------------------------------------------

TEST(GrowthReferenceSql, NumbersKeepFourDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {3.3464, "3.3464"}, {50.4, "50.4"}, {6.0, "6"},       {108.4, "108.4"},
        {1.23456, "1.2346"}, {70.98724, "70.9872"}, {0.00004, "0"}, {-1.5, "-1.5"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(formatNumber(v), text) << v;
}

TEST(GrowthReferenceSql, LmsWithZeroPowerUsesTheExponentialForm) {
    EXPECT_DOUBLE_EQ(growthref::lmsValue(0, 10, 0.1, 2), 10 * std::exp(0.2));
    EXPECT_DOUBLE_EQ(growthref::lmsValue(1, 50, 0.04, -2), 50 * (1 - 0.08));
    EXPECT_DOUBLE_EQ(growthref::lmsValue(0.5, 10, 0.1, 1), 10 * 1.05 * 1.05);
}

TEST(GrowthReferenceSql, StatementsSplitAtTheRowLimitAndEndWithASemicolonAtALineEnd) {
    growthref::Reference ref;
    growthref::ByAgeTable t{"hwdegree2006tab", "test", {}};
    for (int m = 0; m < 5; ++m) {
        growthref::AgeRow r;
        r.sex = 1;
        r.month = m;
        r.weight = growthref::CutPoints{1, 2, 3, 4, 5};
        t.rows.push_back(r);
    }
    ref.byAge.push_back(t);
    ref.byAge.push_back({"HWDegreeChinaTab", "", {}});
    const std::string sql = growthref::toSql(ref, 2);
    int inserts = 0, ends = 0;
    std::istringstream in(sql);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("INSERT INTO hwdegree2006tab", 0) == 0)
            ++inserts;
        if (!line.empty() && line.back() == ';')
            ++ends;
        EXPECT_EQ(line.find("HWDegreeChinaTab ("), std::string::npos) << "an empty table gets no INSERT";
    }
    EXPECT_EQ(inserts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_NE(sql.find("(1,'1900-05-01',1,2,3,4,5,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                       "NULL,NULL,NULL,NULL,NULL);\n"),
              std::string::npos);
}

// ---- the rows as a database holds them --------------------------------------

const char* const kFilledByAge[] = {"HWDegreeTab", "hwdegree2006tab", "hwdegreechina2005tab",
                                    "hwdegreechina2009tab"};
const char* const kEmptyByAge[] = {"HWDegreeChinaTab", "hwdegreechina2005tab_jq"};

class GrowthReferenceRows : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        loadGrowthReference();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }
};

TEST_F(GrowthReferenceRows, PublishedValuesReadBack) {
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        int sex;
        const char* age;
        double expected;
        double tolerance;  // 0: the published number itself must read back
    };
    // lenanthro day 365 (12 x 30.4375 rounded): L 1, M 75.7391, S 0.03137.
    const double whoLength12Minus2 = growthref::lmsValue(1, 75.7391, 0.03137, -2);
    const Case cases[] = {
        // weianthro day 0
        {"WHO boys' median birth weight", "hwdegree2006tab", "fw3", 1, "1900-01-01", 3.3464, 0},
        {"WHO boys' -2 SD length at 12 months", "hwdegree2006tab", "fh1", 1, "1901-01-01", whoLength12Minus2,
         0.00005},
        // day 731 is standing height (87.1303); day 730 was still length
        {"WHO boys' median height at 24 months", "hwdegree2006tab", "fh3", 1, "1902-01-01", 87.1303, 0},
        // WHO 2007 takes over at 61 months (wfawho2007 M 18.2579)
        {"WHO 2007 girls' median weight at 61 months", "hwdegree2006tab", "fw3", 0, "1905-02-01", 18.2579, 0},
        {"NCHS girls' median height at 60 months", "HWDegreeTab", "fh3", 0, "1905-01-01", 108.4, 0},
        // girls' height-for-age lacks month 34: the mean of months 33 (91.7) and 35 (93.2)
        {"NCHS girls' median height at 34 months", "HWDegreeTab", "fh3", 0, "1902-11-01", 92.45, 0},
        {"NCHS boys' median weight at birth", "HWDegreeTab", "fw3", 1, "1900-01-01", 3.3, 0},
        {"head circumference of standard 1 from WHO 2006", "HWDegreeTab", "ft3", 1, "1900-01-01", 34.4618, 0},
        {"2009 Chinese boys' median length at birth", "hwdegreechina2009tab", "fh3", 1, "1900-01-01", 50.4, 0},
        {"2009 Chinese boys' median height at 60 months", "hwdegreechina2009tab", "fh3", 1, "1905-01-01", 111.3, 0},
        {"2009 Chinese boys' median weight at 60 months", "hwdegreechina2005tab", "fw3", 1, "1905-01-01", 18.98, 0},
        // weight nodes at 6 (8.41) and 8 months (9.05)
        {"2009 Chinese boys' median weight at 7 months", "hwdegreechina2009tab", "fw3", 1, "1900-08-01", 8.73, 0},
        {"2009 Chinese girls' median head at 72 months", "hwdegreechina2009tab", "ft3", 0, "1906-01-01", 50.5, 0},
    };
    for (const Case& c : cases) {
        const QString text = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE iSex=? AND dAge=?")
                                        .arg(QLatin1String(c.column), QLatin1String(c.table)),
                                    {c.sex, QString::fromLatin1(c.age)});
        bool ok = false;
        const double v = text.toDouble(&ok);
        ASSERT_TRUE(ok) << c.what << ": '" << text.toStdString() << "'";
        if (c.tolerance == 0)
            EXPECT_EQ(v, c.expected) << c.what;
        else
            EXPECT_NEAR(v, c.expected, c.tolerance) << c.what;
    }
    // WHO's own monthly table of length-for-age prints 71.0.
    EXPECT_EQ(QString::number(whoLength12Minus2, 'f', 1), QStringLiteral("71.0"));
}

// Whole rows of cut points worked out by hand from the published files, so
// that the SD estimate and the interpolation of the other cut points are
// checked too, not only the medians.
TEST_F(GrowthReferenceRows, WholeRowsOfCutPointsMatchHandWorkedValues) {
    struct Case {
        const char* what;
        const char* table;
        const char* prefix;
        int sex;
        const char* age;
        std::array<double, 5> cuts;
    };
    const Case cases[] = {
        // lenanthro day 731 (H): L 1, M 85.7299, S 0.03764
        {"WHO girls' height at 24 months", "hwdegree2006tab", "fh", 0, "1902-01-01",
         {79.2762, 82.503, 85.7299, 88.9568, 92.1836}},
        // P5..P95 11.2 11.7 12.6 13.5 14.7 15.7 16.4: SD 0.75400 below, 1.75287 above
        {"NCHS boys' weight at 30 months", "HWDegreeTab", "fw", 1, "1902-07-01",
         {10.742, 12.121, 13.5, 15.2529, 17.0057}},
        // nodes 8 months (L -0.2, M 8.41, S 0.1091) and 10 months (L -0.21, M 8.94, S 0.1084)
        {"2009 Chinese girls' weight at 9 months", "hwdegreechina2009tab", "fw", 0, "1900-10-01",
         {7.0122, 7.7904, 8.675, 9.6835, 10.8368}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            const QString column = QLatin1String(c.prefix) + QString::number(i + 1);
            const double v = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE iSex=? AND dAge=?")
                                        .arg(column, QLatin1String(c.table)),
                                    {c.sex, QString::fromLatin1(c.age)})
                                 .toDouble();
            EXPECT_NEAR(v, c.cuts[size_t(i)], 0.00005) << c.what << " " << column.toStdString();
        }
    }
    // weight for length below 87 cm, for height from 87 cm (boys)
    const auto wh = [&](int iHeight) {
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', fr1, fr3, fr5) FROM HWDegreeWHTab WHERE iSex=1 AND "
                                     "iHeight=?"),
                      {iHeight});
    };
    EXPECT_EQ(wh(869), QStringLiteral("10.2198|11.9668|14.1432"));
    EXPECT_EQ(wh(870), QStringLiteral("10.3933|12.1645|14.3696"));
}

TEST_F(GrowthReferenceRows, EveryMonthOfBothSexesWithAscendingCutPointsAndNoChest) {
    for (const char* t : kFilledByAge) {
        const QString table = QString::fromLatin1(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), 168);
        for (int sex : {0, 1}) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT dAge) FROM %1 WHERE iSex=%2").arg(table).arg(sex)),
                      84);
            EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(dAge) FROM %1 WHERE iSex=%2").arg(table).arg(sex)),
                      QStringLiteral("1900-01-01"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(dAge) FROM %1 WHERE iSex=%2").arg(table).arg(sex)),
                      QStringLiteral("1906-12-01"));
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE DAYOFMONTH(dAge) <> 1"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE fw3 IS NULL OR fh3 IS NULL"), 0);
        for (char m : {'w', 'h', 't'}) {
            const QString c = QStringLiteral("f%1").arg(QLatin1Char(m));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2%3 IS NOT NULL AND NOT "
                                           "(%2%4 < %2%5 AND %2%5 < %2%6 AND %2%6 < %2%7 AND %2%7 < %2%8)")
                                .arg(table, c, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"))),
                      0)
                << "cut points of " << m << " do not ascend";
            // a measurement has all five cut points or none
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2%3 IS NULL) <> (%2%4 IS NULL) OR "
                                           "(%2%3 IS NULL) <> (%2%5 IS NULL)")
                                .arg(table, c, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5"))),
                      0);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table +
                        " WHERE fx1 IS NOT NULL OR fx2 IS NOT NULL OR fx3 IS NOT NULL OR fx4 IS NOT NULL"
                        " OR fx5 IS NOT NULL"),
                  0);
    }
    for (const char* t : kEmptyByAge)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
}

TEST_F(GrowthReferenceRows, HeadCircumferenceOnlyWhereTheDataReaches) {
    struct Case {
        const char* table;
        const char* lastFilled;
    };
    // WHO 2006 ends at day 1856 (month 60 is day 1826, month 61 day 1857);
    // the Chinese head references end at 6 years.
    const Case cases[] = {{"hwdegree2006tab", "1905-01-01"},
                          {"HWDegreeTab", "1905-01-01"},
                          {"hwdegreechina2009tab", "1906-01-01"},
                          {"hwdegreechina2005tab", "1906-01-01"}};
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        for (int sex : {0, 1}) {
            SCOPED_TRACE(std::string(c.table) + " sex " + std::to_string(sex));
            EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(dAge) FROM %1 WHERE iSex=? AND ft3 IS NOT NULL").arg(table),
                             {sex}),
                      QString::fromLatin1(c.lastFilled));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE iSex=%2 AND ft3 IS NULL AND dAge <= '%3'")
                                .arg(table)
                                .arg(sex)
                                .arg(QLatin1String(c.lastFilled))),
                      0);
        }
    }
}

TEST_F(GrowthReferenceRows, WeightForHeightEveryTenthOfACentimetreFrom45To120) {
    for (int sex : {0, 1}) {
        SCOPED_TRACE(sex);
        const QString where = QStringLiteral(" FROM HWDegreeWHTab WHERE iSex=%1").arg(sex);
        EXPECT_EQ(count("SELECT MIN(iHeight)" + where), 450);
        EXPECT_EQ(count("SELECT MAX(iHeight)" + where), 1200);
        EXPECT_EQ(count("SELECT COUNT(*)" + where), 751);
        EXPECT_EQ(count("SELECT COUNT(*)" + where +
                        " AND NOT (fr1 < fr2 AND fr2 < fr3 AND fr3 < fr4 AND fr4 < fr5)"),
                  0);
    }
    // Weight-for-length up to 86.9 cm, weight-for-height from 87.0 cm.
    const std::tuple<int, int, const char*> medians[] = {
        {1, 450, "2.441"}, {1, 869, "11.9668"}, {1, 870, "12.1645"}, {0, 870, "11.8965"}, {0, 1200, "22.8173"}};
    for (const auto& [sex, tenths, median] : medians)
        EXPECT_EQ(scalar("SELECT fr3 FROM HWDegreeWHTab WHERE iSex=? AND iHeight=?", {sex, tenths}),
                  QString::fromLatin1(median))
            << sex << " " << tenths;
}

}  // namespace
