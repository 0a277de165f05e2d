#include "common/frmErr.h"
#include "common/html.h"
#include "testsupport/responder.h"
#include "vision/core/classcache.h"
#include "vision/reports/summaries.h"
#include "vision/screening/checksessions.h"
#include "vision/testing/pagehead.h"
#include "vision/testing/visiontest.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A golden file holds the page without its head and tail, broken into lines
// for reading; the page itself has no line breaks between its pieces.
QString golden(const QString& name) {
    QFile f(testsupport::sourceRoot() + "/vision/reports/tests/golden/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    text.remove('\n');
    return text;
}

// vistrel's head, as every vistrel page starts: 30px body margins, header
// cells #CADBFF.
QString head(const char* title) { return vision::testing::plainPageHead(title, "90", "#ffffff"); }

// The session of 2024-05-10: three real classes (one leaving that day), a
// virtual one, one not yet created and one already gone; children on the
// leave and insert boundaries, eye positions 0 to 3 and empty.
class SessionPages : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        VisionTest::SetUp();
        openLocal();
        st().schoolName = "阳光<幼儿园>&";
        localExec("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) VALUES "
                  "(1, 'X1', '2023-09-01', '2026-07-15', 1, 1, 0), (2, 'D2', '2022-09-01', '2024-05-10', 2, 2, 0), "
                  "(3, 'V1', '2023-09-01', '2026-07-15', 1, 1, 1), (4, 'T1', '2024-09-01', '2028-07-15', 1, 0, 0), "
                  "(5, 'D9', '2021-09-01', '2024-05-09', 1, 1, 0)");
        const char* children =
            "INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus, dLeaveDate, dInsertDate) "
            "VALUES "
            "(10, '01', '王<小>&明', '2020-01-15', 1, 1, 1, NULL, NULL),"
            "(11, '02', '已转走', '2020-02-01', 0, 1, 4, '2024-05-10', NULL),"
            "(12, '03', '明天走', '2020-03-01', 0, 1, 4, '2024-05-11', ''),"
            "(13, '04', '今天来', '2019-04-20', 1, 1, 1, NULL, '2024-05-10'),"
            "(14, '05', '明天来', '2020-05-01', 1, 1, 1, NULL, '2024-05-11'),"
            "(15, '06', '病假', '2020-06-01', 1, 1, 2, NULL, NULL),"
            "(17, '07', '同号甲', '2020-07-01', 0, 1, 1, NULL, NULL),"
            "(18, '07', '同号乙', '2020-08-01', 2, 1, 1, NULL, NULL),"
            "(20, '01', '李四', '2019-02-01', 0, 2, 1, NULL, NULL),"
            "(21, '02', '赵五', '2018-12-31', 1, 2, 1, NULL, NULL),"
            "(30, '01', '周末班', '2020-01-01', 1, 3, 1, NULL, NULL),"
            "(40, '01', '还没开班', '2021-01-01', 1, 4, 1, NULL, NULL),"
            "(50, '01', '早走了', '2018-01-01', 1, 5, 1, NULL, NULL)";
        localExec(children);
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo) VALUES (7, '2024-05-10', 4, '')");
        // Child 10: every value, the remarks of both eyes.
        results(10, {{131, "+1.50D"}, {132, "-0.50"}, {129, "-0.50"}, {130, "-1.25D"}, {12, "4.6"}, {11, "4.7"},
                     {148, "1"}, {9999, "注意用眼"}});
        results(13, {{148, "2"}, {147, "3"}, {12, "<4.9>"}});
        // Child 20: a word for a sphere counts 0 in the difference; one cylinder only.
        results(20, {{131, "abc"}, {129, "+1.00"}, {132, "+0.75"}, {148, "0"}, {147, "2"}, {11, "5.0"},
                     {11, "4.8"}});
        results(21, {{148, "2"}, {147, "2"}});
        results(30, {{12, "4.0"}});
        vision::loadClasses();
        vision::loadCheckSessions();
    }
    void results(int child, std::initializer_list<std::pair<int, const char*>> rows) {
        for (const auto& [item, value] : rows)
            localExec("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue) VALUES (7, ?, ?, ?)",
                      {child, item, QString::fromUtf8(value)});
    }
};

TEST_F(SessionPages, ClassSummary) {
    const QString page = vision::editClassCheckBodyHTML_sl(0, vision::findClassIndex(1));
    EXPECT_EQ(page, head("班级视力筛查汇总记录表") + golden("class_summary.html") + common::htmlTail());
    // A class whose last day is the session's date is still there; nobody in it today gives the bare table.
    localExec("UPDATE studentTab SET iStatus=3 WHERE iC_id=2");
    const QString none = vision::editClassCheckBodyHTML_sl(0, vision::findClassIndex(2));
    EXPECT_TRUE(none.endsWith("<td align='center'>左眼</td> </tr></table>" + common::htmlTail()));
    EXPECT_TRUE(none.contains("班级：大二班</td>"));
    EXPECT_FALSE(st().dbRecordset.isOpen());
    EXPECT_FALSE(st().dbRecordset2.isOpen());
}

TEST_F(SessionPages, KindergartenSummary) {
    const QString page = vision::sl_stat_html(0);
    EXPECT_EQ(page, head("儿童视力筛查汇总记录表") + golden("kindergarten_summary.html") + common::htmlTail());
}

TEST_F(SessionPages, AFailedBuildShowsTheErrorAndGivesNoPage) {
    struct Case {
        const char* what;
        std::function<QString()> build;
        const char* header;
    };
    localExec("DROP TABLE checkBodyAllTab");
    const Case cases[] = {
        {"class summary, no results table", [] { return vision::editClassCheckBodyHTML_sl(0, 1); },
         "在mod_jk_tj 的 editClassCheckBodyHTML_sl()中发生如下错误："},
        {"class summary, no such class", [] { return vision::editClassCheckBodyHTML_sl(0, 99); },
         "在mod_jk_tj 的 editClassCheckBodyHTML_sl()中发生如下错误："},
        {"kindergarten summary, no such session", [] { return vision::sl_stat_html(1); },
         "在mod_jk_tj3 的 sl_stat_html()中发生如下错误："},
        {"kindergarten summary, no results table", [] { return vision::sl_stat_html(0); },
         "在mod_jk_tj3 的 sl_stat_html()中发生如下错误："},
        {"statistics, no results table", [] { return vision::sl_qg_stat(0); },
         "在mod_jk_tj3 的 sl_qg_stat()中发生如下错误："},
        {"statistics, no such session", [] { return vision::sl_qg_stat(-1); },
         "在mod_jk_tj3 的 sl_qg_stat()中发生如下错误："},
    };
    for (const Case& c : cases) {
        testsupport::ScriptedResponder r;
        QString report;
        r.onDialog([&report](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                report = w->reportText;
            d->reject();
        });
        EXPECT_EQ(c.build(), QString()) << c.what;
        EXPECT_TRUE(report.startsWith(QString::fromUtf8(c.header))) << c.what << ": " << report.toStdString();
        EXPECT_FALSE(st().dbRecordset.isOpen()) << c.what;
    }
}

// The counts of a statistics page: per row its cells after the label.
QList<QList<QString>> statisticsRows(const QString& page) {
    QList<QList<QString>> rows;
    static const QRegularExpression row("<tr>(.*?)</tr>");
    static const QRegularExpression cell("<td[^>]*>(.*?)</td>");
    auto it = row.globalMatch(page.mid(page.indexOf("id='table1'")));
    while (it.hasNext()) {
        const QString r = it.next().captured(1);
        QList<QString> cells;
        auto c = cell.globalMatch(r);
        while (c.hasNext())
            cells << c.next().captured(1).remove("&nbsp;");
        rows << cells;
    }
    return rows;
}

TEST_F(SessionPages, RefractionStatistics) {
    // 1 year 11 months is counted nowhere, 2 years 0 months is; 9 years counts as 7.
    localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
              "(60, '09', '一岁十一个月', '2022-05-11', 1, 1, 1), (61, '10', '两岁整', '2022-05-10', 0, 1, 1), "
              "(62, '11', '九岁', '2015-01-01', 1, 2, 1)");
    results(61, {{12, "3.0"}, {131, "+2.00D"}, {129, "0.75"}, {132, "-1.50"}, {130, "0"}});
    results(62, {{11, "4.8"}, {12, "5.0"}, {130, "-1.50D"}, {132, "-0.25d"}, {131, "+3.00"}});
    results(20, {{130, "-1.00"}});
    results(12, {{129, "+2.00"}, {131, "-1.00"}});  // hyperopia suspect and myopia abnormal
    results(60, {{12, "4.0"}});
    const QString page = vision::sl_qg_stat(0);
    EXPECT_EQ(page, head("幼儿园屈光筛查统计表") + golden("statistics.html"));

    const auto rows = statisticsRows(page);
    ASSERT_EQ(rows.size(), 10);  // two header rows, six age groups, totals, percentages
    int children = 0;
    QList<int> columnSums(18, 0);
    for (int r = 2; r < 8; ++r) {
        ASSERT_EQ(rows[r].size(), 20) << r;
        EXPECT_EQ(rows[r][0], QString::number(r) + "岁~");
        const int n = rows[r][1].toInt();
        children += n;
        for (int c = 0; c < 6; ++c) {
            int sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += rows[r][2 + 3 * c + k].toInt();
                columnSums[3 * c + k] += rows[r][2 + 3 * c + k].toInt();
            }
            EXPECT_EQ(sum, n) << "age " << r << " column " << c;
        }
    }
    EXPECT_EQ(rows[8][1].toInt(), children);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(rows[8][2 + i].toInt(), columnSums[i]) << i;
}

// The session's acuities are five-point values (4.6, 4.7 and 4.8), and the
// notation switched to the decimal one: no summary remarks a grade for them,
// each names the eye whose value the notation does not hold, and the
// statistics leave those children out of 视力 and say so. Switched back,
// every page is as it was. (Before, they read as decimal acuities far above
// normal: no remark, and 正常 in 视力.)
TEST_F(SessionPages, AcuitiesTheNotationDoesNotHoldGetNoGradeAndThePagesSayWhy) {
    const QString mark = "（超出当前视力标准的范围）";
    st().slModel = 1;
    const QString summary = vision::editClassCheckBodyHTML_sl(0, vision::findClassIndex(1));
    EXPECT_TRUE(summary.contains("<td>4.6</td>     <td>4.7</td>     <td>斜视</td>     <td>正常</td>     <td>2</td>     "
                                 "<td>0.75</td>     <td>左眼视力" + mark + "<br>右眼视力" + mark +
                                 "<br>左眼屈光可疑</td>"))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains("眼视力异常"));
    const QString kindergarten = vision::sl_stat_html(0);
    EXPECT_TRUE(kindergarten.contains("左眼视力" + mark + "<br>右眼视力" + mark + "<br>左眼屈光可疑"));
    // 李四's stored 4.8.
    EXPECT_TRUE(kindergarten.contains("<td>左眼视力" + mark + "<br>右眼屈光可疑<br>左眼眼位异常</td>"));
    EXPECT_FALSE(kindergarten.contains("眼视力异常"));

    const QString statistics = vision::sl_qg_stat(0);
    EXPECT_TRUE(statistics.endsWith("</table><p>视力一栏有2名儿童未计入" + mark + "</p>")) << statistics.toStdString();
    const auto rows = statisticsRows(statistics);
    ASSERT_EQ(rows.size(), 10);
    // 视力 counts the children the notation could grade; the other columns all.
    EXPECT_EQ(rows[8][2].toInt() + rows[8][3].toInt() + rows[8][4].toInt(), rows[8][1].toInt() - 2);
    EXPECT_EQ(rows[8][3] + "|" + rows[8][4], "0|0");
    EXPECT_EQ(rows[8][5].toInt() + rows[8][6].toInt() + rows[8][7].toInt(), rows[8][1].toInt());

    st().slModel = 0;
    EXPECT_EQ(vision::editClassCheckBodyHTML_sl(0, vision::findClassIndex(1)),
              head("班级视力筛查汇总记录表") + golden("class_summary.html") + common::htmlTail());
    EXPECT_EQ(vision::sl_stat_html(0), head("儿童视力筛查汇总记录表") + golden("kindergarten_summary.html") +
                                           common::htmlTail());
    EXPECT_FALSE(vision::sl_qg_stat(0).contains(mark));
}

TEST_F(SessionPages, ChildrenWithoutResultsCountAsNormal) {
    localExec("DELETE FROM checkBodyAllTab");
    const auto rows = statisticsRows(vision::sl_qg_stat(0));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[8][1], "7");  // every child counted is the base
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(rows[9][1 + i], i % 3 == 0 ? "100.0" : "0.0") << i;
}

TEST_F(SessionPages, StatisticsBeforeEveryClassAreAllZero) {
    localExec("UPDATE checkBodyMainTab SET dCheckTime='2020-01-01'");
    vision::loadCheckSessions();
    const QString page = vision::sl_qg_stat(0);
    const auto rows = statisticsRows(page);
    ASSERT_EQ(rows.size(), 10);
    for (int r = 2; r < 9; ++r)
        for (int c = 1; c < rows[r].size(); ++c)
            EXPECT_EQ(rows[r][c], "0") << r << "/" << c;
    for (int c = 1; c < rows[9].size(); ++c)
        EXPECT_EQ(rows[9][c], "0.0");
    EXPECT_EQ(rows[9].size(), 19);
}

}  // namespace
