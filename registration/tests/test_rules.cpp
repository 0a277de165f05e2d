// pelrico's check-up rules after its variants are installed: the reference
// tables, the ratings, the verdict, the saved rows and the report.
#include "clinic/app/program.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJrules.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkup/report.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/checkup/tests/test_save_fixture.h"
#include "clinic/growth/growth.h"
#include "common/childregister.h"
#include "common/frmErr.h"
#include "registration/variants.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QDialog>

#include <optional>

#include <gtest/gtest.h>

using checkuptest::kBirthday;
using checkuptest::kCard;
using checkuptest::kCheckDate;
using clinic::Measurement;
using testsupport::ScriptedResponder;

namespace {

// The age key of the fixture child at the check date (2 years 2 months).
const char* const kAgeKey = "1902-03-01";

class PelricoRules : public checkuptest::CheckupDatabase {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CheckupDatabase::SetUp());
        registration::installPelricoVariants();
        // pelrico's numbering of the child block; 160 is a growth item that
        // no part of the report shows.
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden) "
             "VALUES (147,1,'头围','cm',0,0,6,0),(148,1,'胸围','cm',0,0,7,0),(149,1,'坐高','cm',0,0,8,0),"
             "(150,1,'臀围','cm',0,0,9,0),(151,1,'前卤','cm',3,0,10,0),(152,1,'智商','',0,0,11,0),"
             "(160,1,'新项目','',3,0,12,0)");
        clinic::loadHealthItems();
    }
    void TearDown() override {
        clinic::installPelmoraVariants();
        CheckupDatabase::TearDown();
    }
    // A by-age row of a boy of the fixture's age with every measurement's
    // cut points given (NULL for an empty list).
    void ageRow(const QString& table, int sex, const QList<double>& w, const QList<double>& h,
                const QList<double>& t, const QList<double>& x) {
        QStringList cols{"iSex", "dAge"};
        platform::Params p{sex, kAgeKey};
        const std::pair<char, const QList<double>*> groups[] = {{'w', &w}, {'h', &h}, {'t', &t}, {'x', &x}};
        for (const auto& [letter, values] : groups)
            for (int i = 0; i < 5; ++i) {
                cols << QString("f%1%2").arg(letter).arg(i + 1);
                p << (values->isEmpty() ? QVariant() : QVariant(values->at(i)));
            }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << "?";
        exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')), p);
    }
    // The entry window's evaluation of a value typed for the fixture boy.
    static clinic::ValueEvaluation evaluate(int id, const QString& value, const QString& card = kCard) {
        clinic::EntryMeasures window;
        clinic::ValueToEvaluate v;
        v.iSmallId = id;
        v.value = value;
        v.dBirthday = kBirthday;
        v.dCheckTime = kCheckDate;
        v.iSex = 1;
        v.sNo = card;
        return clinic::checkupEntryRules().gridChange_sj(window, v);
    }
    clinic::CheckupEntry entry(const QList<clinic::CheckupItemRow>& rows, const QDate& date = kCheckDate) {
        clinic::CheckupEntry e;
        e.cardNo = kCard;
        e.checkDate = date;
        e.rows = rows;
        return e;
    }
};

TEST_F(PelricoRules, StandardsAndMeasurementsReadTheirTables) {
    struct Case {
        bool pelrico;
        int whModel;
        Measurement m;
        const char* table;
    } cases[] = {
        {true, 0, Measurement::Weight, "HWDegreeTab"},
        {true, 1, Measurement::Height, "HWDegreeTab"},
        {true, 2, Measurement::Weight, "HWDegreeChinaTab"},
        {true, 3, Measurement::Height, "hwdegree2006tab"},
        {true, 3, Measurement::Head, "hwdegree2006tab"},
        {true, 3, Measurement::Chest, "hwdegree2006tab"},
        {true, 4, Measurement::Head, "hwdegreechina2005tab"},
        {true, 5, Measurement::Chest, "hwdegreechina2005tab_jq"},
        {true, 6, Measurement::Weight, "HWDegreeTab"},
        {true, 6, Measurement::Head, "HWDegreeTab"},
        {true, 7, Measurement::Height, "HWDegreeTab"},
        {true, -1, Measurement::Weight, "HWDegreeTab"},
        // pelmora's start keeps pelmora's choice.
        {false, 3, Measurement::Head, "HWDegreeTab"},
        {false, 3, Measurement::Weight, "hwdegree2006tab"},
        {false, 6, Measurement::Weight, "hwdegreechina2009tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 standard %2 measurement %3")
                         .arg(c.pelrico ? "pelrico" : "pelmora")
                         .arg(c.whModel)
                         .arg(int(c.m))
                         .toStdString());
        if (c.pelrico)
            registration::installPelricoVariants();
        else
            clinic::installPelmoraVariants();
        st().whModel = c.whModel;
        ScriptedResponder r;
        // No row here: a measured value would be judged on the WHO 2006 row
        // after it, which is then the last statement. 0 reads the
        // standard's own alone.
        clinic::growthRate(c.m, 2, 2, "1", 0);
        EXPECT_TRUE(st().lastSql.contains(QString(" from %1 where ").arg(c.table))) << st().lastSql.toStdString();
        EXPECT_TRUE(r.dialogTitles.isEmpty());
    }
}

TEST_F(PelricoRules, HeadAndChestRatingsOnTheStandardsCutPoints) {
    st().whModel = 3;
    // Head 44..52; no chest reference (all NULL); a girl's head 40..48.
    ageRow("hwdegree2006tab", 1, {8, 9, 12, 13, 14}, {80, 84, 88, 92, 96}, {44, 46, 48, 50, 52}, {});
    ageRow("hwdegree2006tab", 0, {8, 9, 12, 13, 14}, {80, 84, 88, 92, 96}, {40, 42, 44, 46, 48}, {});
    struct Case {
        Measurement m;
        const char* sex;
        int years;
        double value;
        int rating;
    } cases[] = {
        {Measurement::Head, "1", 2, 0, 0},      {Measurement::Head, "1", 2, 38, 6},
        {Measurement::Head, "1", 2, 44, 6},     {Measurement::Head, "1", 2, 45, 5},
        {Measurement::Head, "1", 2, 46, 5},     {Measurement::Head, "1", 2, 47, 4},
        {Measurement::Head, "1", 2, 48, 3},     {Measurement::Head, "1", 2, 49.5, 3},
        {Measurement::Head, "1", 2, 50, 2},     {Measurement::Head, "1", 2, 52, 1},
        {Measurement::Head, "1", 2, 58, 1},
        // One SD of the row is 2: beyond -5 and +5 SD (below 38, above 58)
        // no child's head is measured, and no band is given.
        {Measurement::Head, "1", 2, 37.9, common::kImplausibleRating},
        {Measurement::Head, "1", 2, -1, common::kImplausibleRating},
        {Measurement::Head, "1", 2, 60, common::kImplausibleRating},
        {Measurement::Head, "1", 3, 48, 0},  // no row for the age
        {Measurement::Head, "0", 2, 44, 3},     {Measurement::Head, "", 2, 44, 3},
        {Measurement::Head, "x", 2, 44, 3},
        {Measurement::Chest, "1", 2, 47, 0},  // a row without chest cut points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 sex '%2' %3 years %4").arg(int(c.m)).arg(c.sex).arg(c.years).arg(c.value).toStdString());
        ScriptedResponder r;
        EXPECT_EQ(clinic::growthRate(c.m, c.years, 2, c.sex, c.value), c.rating);
        EXPECT_TRUE(r.dialogTitles.isEmpty());
    }
}

TEST_F(PelricoRules, VerdictMedianUnderStandardSixIsHWDegreeTabs) {
    // HWDegreeTab's median (12) is the fixture's; the 2009 table's is 10.
    ageRow("hwdegreechina2009tab", 1, {7, 8, 10, 11, 12}, {}, {}, {});
    st().whModel = 6;
    st().yingYangModel = 1;
    struct Case {
        bool pelrico;
        const char* text;
    } cases[] = {
        {true, "营养不良，体重比年龄体重中位数低20%"},
        {false, "营养不良，体重比年龄体重中位数低4%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pelrico ? "pelrico" : "pelmora");
        if (c.pelrico)
            registration::installPelricoVariants();
        else
            clinic::installPelmoraVariants();
        int kind = 0;
        EXPECT_EQ(clinic::getWHInfo_SJ(9.6, 0, 6, 3, kCard, 1, kBirthday, kCheckDate, kind, false), QString(c.text));
        EXPECT_EQ(kind, 1);
    }
}

TEST_F(PelricoRules, TheEntryWindowRatesHeadAndChestByPelricosIds) {
    st().whModel = 3;
    ageRow("hwdegree2006tab", 1, {8, 9, 12, 13, 14}, {80, 84, 88, 92, 96}, {40, 42, 44, 46, 48}, {50, 52, 54, 56, 58});
    struct Case {
        int id;
        const char* value;
        const char* text;
    } cases[] = {
        {147, "48", "上"},
        {148, "47", "下"},
        {167, "48", ""},  // pelmora's head item is no item here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(evaluate(c.id, c.value).text, QString(c.text));
    }
}

// The change since the latest earlier value: rows of the check date or
// later, and earlier rows that are empty, "0" or NULL do not count.
TEST_F(PelricoRules, HeightAndWeightChangeSinceTheLatestEarlierValue) {
    auto stored = [&](const char* card, int item, const QDate& date, const QVariant& value) {
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES (?,?,?,?,1)",
             {date, QString(card), item, value});
    };
    stored("C1", 1, QDate(2021, 1, 10), "90");
    stored("C1", 1, QDate(2021, 6, 1), "95");
    stored("C1", 1, QDate(2021, 9, 1), "");
    stored("C1", 1, QDate(2021, 10, 1), "0");
    stored("C1", 1, QDate(2021, 11, 1), QVariant());
    stored("C1", 1, kCheckDate, "97");  // the same day is no earlier check-up
    stored("C1", 1, QDate(2023, 1, 1), "120");
    stored("C1", 2, QDate(2021, 6, 1), "11.2");
    stored("C1", 147, QDate(2021, 6, 1), "44");
    stored("C2", 1, QDate(2021, 1, 10), "90");
    stored("C2", 1, QDate(2021, 6, 1), "abc");
    stored("C3", 2, QDate(2021, 6, 1), "-3");
    stored("C5", 1, QDate(2021, 6, 1), "92,5");
    struct Case {
        bool pelrico;
        const char* card;
        int id;
        const char* value;
        std::optional<double> change;
        bool looksUp;
    } cases[] = {
        {true, "C1", 1, "98.5", 3.5, true},
        {true, "C1", 1, "98.567", 3.57, true},
        {true, "C1", 1, " 98.5 ", 3.5, true},
        {true, "C1", 1, "9 8.5", std::nullopt, false},  // no number: a blank inside would join digits
        {true, "C1", 1, "98,5", std::nullopt, false},
        {true, "C1", 1, "94.8", -0.2, true},
        {true, "C1", 2, "12.57", 1.37, true},
        {true, "C1", 1, "0", std::nullopt, false},
        {true, "C1", 1, "", std::nullopt, false},
        {true, "C1", 1, "abc", std::nullopt, false},
        {true, "C1", 147, "48", std::nullopt, false},
        {true, "C2", 1, "98.5", std::nullopt, true},  // the latest earlier value is no number
        {true, "C3", 2, "12", std::nullopt, true},    // nor a positive one
        {true, "C5", 1, "98.5", std::nullopt, true},  // nor one the window reads ("92,5" is no 925)
        {true, "C4", 1, "98.5", std::nullopt, true},  // no earlier check-up
        {false, "C1", 1, "98.5", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3 '%4'").arg(c.pelrico ? "pelrico" : "pelmora", c.card).arg(c.id).arg(c.value)
                         .toStdString());
        if (c.pelrico)
            registration::installPelricoVariants();
        else
            clinic::installPelmoraVariants();
        st().lastSql.clear();
        const clinic::ValueEvaluation e = evaluate(c.id, c.value, c.card);
        EXPECT_EQ(e.dbChange.has_value(), c.change.has_value());
        if (e.dbChange && c.change)
            EXPECT_DOUBLE_EQ(*e.dbChange, *c.change);
        EXPECT_EQ(st().lastSql.contains("from checkbodysjtab"), c.looksUp) << st().lastSql.toStdString();
        EXPECT_FALSE(st().dbRecordset2.isOpen());
    }
}

TEST_F(PelricoRules, SaveWritesPelricosRatingRows) {
    st().whModel = 3;
    // The standard's table rates head on ft and chest on fx; HWDegreeTab
    // (the fixture's) would give 3 and 4.
    ageRow("hwdegree2006tab", 1, {8, 9, 12, 13, 14}, {80, 84, 88, 92, 96}, {40, 42, 44, 46, 48}, {50, 52, 54, 56, 58});
    const QDate earlier(2022, 3, 1);
    ScriptedResponder r;
    ASSERT_TRUE(clinic::saveCheckUp(entry({{1, "84", "", ""}}, earlier), false));

    // The stored check-up of 2022-03-01 opened and saved under the fixture's
    // date: it moves.
    clinic::CheckupEntry e = entry({{1, "85", "", ""},
                                    {2, "8", "", ""},
                                    {147, "48", "", ""},
                                    {148, " 47 ", "", ""},
                                    {14, "2", "未矫治", "少 吃糖"},
                                    {13, "有", "", ""}});
    e.oldNo = kCard;
    e.oldCheckDate = earlier;
    e.overallAdvice = "多运动";
    e.allCureVisible = true;
    e.allCureText = "已矫治";
    e.givenVaccinations = {"3", "5"};
    ASSERT_TRUE(clinic::saveCheckUp(e, true));
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_TRUE(storedRows(earlier).isEmpty());
    // Weight rating 6 and a weight below the weight for the height: a
    // nutrition problem, whose row carries the overall cure state.
    EXPECT_EQ(storedRows(), (QStringList{"1|85|-1|1|", "2|8|-1|1|", "147|48|-1|1|", "148|47|-1|1|",
                                         "14|2|0|1|少吃糖", "13|1|-1|1|", "9999|-|-|1|多运动", "153|1|-|1|-",
                                         "154|6|-|1|-", "3|4|-|1|-", "4|6|-|1|-", "5|1|1|1|-"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID IN (169,170)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=14 AND sInfo='少吃糖'"), 1);
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo=?", {kCard}), QString("3,5"));
}

// The shared save's guards hold under pelrico's rules too: a head or chest
// rating that fails is no successful save, and a save that fails after it
// deleted the stored rows puts them back.
TEST_F(PelricoRules, FailedSavesReportAndKeepTheStoredCheckup) {
    st().whModel = 3;
    ScriptedResponder r;
    QStringList reported;
    for (int i = 0; i < 4; ++i)
        r.onDialog([&](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                reported << w->reportText.section("\r\n", 0, 0);
            d->reject();
        });

    // The standard's table gone: both ratings fail, are stored as 0, and no
    // success is announced.
    exec("RENAME TABLE hwdegree2006tab TO missingTable");
    EXPECT_FALSE(clinic::saveCheckUp(entry({{147, "48", "", ""}, {148, "47", "", ""}}), true));
    exec("RENAME TABLE missingTable TO hwdegree2006tab");
    EXPECT_EQ(reported, (QStringList{"在mod_jk_tj 的 getTRate()中发生如下错误：",
                                     "在mod_jk_tj 的 getXRate()中发生如下错误："}));
    EXPECT_FALSE(r.texts().contains("保存成功！"));
    EXPECT_EQ(storedRows(), (QStringList{"147|48|-1|1|", "148|47|-1|1|", "9999|-|-|1|", "153|0|-|1|-",
                                         "154|0|-|1|-"}));

    // The phrase table gone after the delete: the stored check-up is back.
    const QStringList stored = storedRows();
    reported.clear();
    exec("DROP TABLE checkbodysmalliteminfotab");
    clinic::CheckupEntry e = entry({{147, "49", "", "多 晒太阳"}});
    e.oldNo = kCard;
    e.oldCheckDate = kCheckDate;
    EXPECT_FALSE(clinic::saveCheckUp(e, true));
    EXPECT_EQ(reported, QStringList{"在frmSJ 的 cmdSaveAll_Click()中发生如下错误："});
    EXPECT_FALSE(r.texts().contains("保存成功！"));
    EXPECT_EQ(storedRows(), stored);
}

// The entry window under pelrico's rules, for each of its standards: after
// the check date moved back from the day the boy turned 2 years 7 months to
// the day before, the ratings shown of height, weight and pelrico's head
// item are the ones the save stores (rows 3, 4 and 153) and the report
// prints. The shipped references of standards 2 and 5 are empty: nothing is
// rated there, on the screen or in the database.
TEST_F(PelricoRules, TheEntryWindowsRatingsAfterADateChangeAreTheStoredOnesUnderEveryStandard) {
    browsertest::prepareEngineEnvironment();
    exec("DELETE FROM HWDegreeTab");
    exec("DELETE FROM HWDegreeWHTab");
    loadGrowthReference();
    const QString card = "C9";
    const QDate today = QDate::currentDate();
    const QDate born = today.addMonths(-31);
    const QDate before = born.addMonths(31).addDays(-1);  // 2 years 6 months
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, '赵小龙', 1, ?, '')", {card, born});
    struct Value {
        int item, ratingItem;
        const char* typed;
    };
    const Value values[] = {{1, 3, "92.5"}, {2, 4, "10.6"}, {147, 153, "49"}};
    struct Case {
        int whModel;
        // The height's rating shown before and after the change, where the
        // standard's cut points are known here.
        const char *heightBefore, *heightAfter;
    } cases[] = {
        {1, "中+", "中+"}, {2, "未测量", "未测量"}, {3, "中-", "中+"}, {4, "中-", "中-"}, {5, "未测量", "未测量"},
    };
    const auto rowOf = [](const platform::Grid* g, int item) {
        for (int r = 1; r < g->rows(); ++r)
            if (g->cellText(r, 6) == QString::number(item))
                return r;
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whModel);
        st().whModel = c.whModel;
        exec("DELETE FROM checkbodysjtab");
        ScriptedResponder r;
        clinic::frmSJ w;
        w.Form_Load();
        w.show();
        checkuptest::pick(r, w, card);
        for (const Value& v : values)
            checkuptest::type(w.gridSZFY, rowOf(w.gridSZFY, v.item), 2, v.typed);
        EXPECT_EQ(w.gridSZFY->cellText(rowOf(w.gridSZFY, 1), 3), c.heightBefore);
        w.dtCheckDate->setDate(before);
        EXPECT_EQ(w.gridSZFY->cellText(rowOf(w.gridSZFY, 1), 3), c.heightAfter);
        QString printed;
        r.onDialog([&](QDialog* d) {
            printed = st().pageHtml;
            d->reject();
        });
        w.cmdPrint->click();
        ASSERT_FALSE(printed.isEmpty());
        for (const Value& v : values) {
            SCOPED_TRACE(v.item);
            const QString shown = w.gridSZFY->cellText(rowOf(w.gridSZFY, v.item), 3);
            const QString stored = scalar(
                "SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND dCheckTime = ? AND iSmallItemID = ?",
                {card, before, v.ratingItem});
            EXPECT_EQ(clinic::getRateName(stored.toInt()), shown) << stored.toStdString();
            const QString unit = v.item == 2 ? "kg " : "cm ";
            EXPECT_TRUE(printed.contains(v.typed + unit + shown + "<")) << printed.toStdString();
        }
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    }
}

TEST_F(PelricoRules, ReportMatchesTheGoldenPage) {
    st().hospitalName = "沐城市妇幼保健院";
    st().companyName = "不应出现";
    exec("UPDATE childsjtab SET sPic='p1.jpg' WHERE sNo=?", {kCard});
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (24,'2岁',1),(30,'2岁半',1)");
    exec("INSERT INTO jk_month (iMonth, sName, sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL) VALUES "
         "(24,'2岁','粗细24','适应24','教育24','膳食24','疾病24','护理24')");
    const std::pair<int, const char*> rows[] = {
        {1, "85"},    {2, "13.5"},  {3, "4"},     {4, "2"},     {5, "0"},    {6, "109.9"}, {147, "48"},
        {148, "47.5"}, {149, "50.2"}, {150, "45"}, {151, "0.5"}, {152, "95"}, {153, "3"},   {154, "4"},
        {160, "不显示"}, {167, "99"}, {40, "10"},  {11, "4.6"},  {20, "0"},
    };
    for (const auto& [item, value] : rows)
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES (?,?,?,?,-1,1)",
             {kCheckDate, kCard, item, value});
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, iCheck, sJianKangJianYi) "
         "VALUES (?,?,9999,1,'注意<营养>')",
         {kCheckDate, kCard});
    ScriptedResponder r;
    EXPECT_EQ(clinic::studentOneReport_SJ1(kCheckDate, kCard), clinic::testing::goldenReport("registration/tests/golden/report_full.html"));
    EXPECT_TRUE(r.dialogTitles.isEmpty());
}

}  // namespace
