#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/report.h"
#include "clinic/checkup/tests/test_save_fixture.h"
#include "clinic/core/frmWEB_C.h"
#include "common/childregister.h"
#include "common/frmErr.h"
#include "common/growthrating.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using checkuptest::kCard;
using checkuptest::kCheckDate;
using testsupport::ScriptedResponder;

namespace {

QString golden(const QString& name) {
    return clinic::testing::goldenReport("clinic/checkup/tests/golden/" + name);
}

class CheckupReport : public checkuptest::CheckupDatabase {
protected:
    void SetUp() override {
        CheckupDatabase::SetUp();
        clinic::AppState& st = clinic::state();
        st.hospitalName = QStringLiteral("沐城市妇幼保健院");
        st.companyName = QStringLiteral("沐城市妇幼保健院");
        st.companyTel = QStringLiteral("0000-1234567");
        exec("UPDATE childsjtab SET sPic='p1.jpg' WHERE sNo=?", {kCard});
        // The age of the fixture child is 26 months: the next check-up age
        // is 27 although no check-up is due then.
        exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (24,'2岁',1),(27,'27个月',0),(30,'2岁半',1)");
        exec("INSERT INTO jk_month (iMonth, sName, sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL) VALUES "
             "(12,'1岁','粗细12','适应12','教育12','膳食12','疾病12','护理12'),"
             "(24,'2岁','粗细24','适应24','教育24','膳食24','疾病24','护理24'),"
             "(30,'2岁半','粗细30','适应30','教育30','膳食30','疾病30','护理30')");
    }
    void TearDown() override {
        clinic::checkupReportLayout() = {};
        CheckupDatabase::TearDown();
    }
    void store(int item, const QString& value, int cure = -1, int check = 1, const QString& card = kCard) {
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES (?,?,?,?,?,?)",
             {kCheckDate, card, item, value, cure, check});
    }
    // The report of a check-up of height, weight and their two ratings
    // alone shows the W/H figure and the verdict, and says nothing.
    void expectFigureAndVerdict(const QString& height, const QString& weight, const QString& heightRate,
                                const QString& weightRate, const QString& figure, const QString& verdict) {
        exec("DELETE FROM checkbodysjtab");
        store(1, height);
        store(2, weight);
        store(3, heightRate);
        store(4, weightRate);
        ScriptedResponder r;
        const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
        EXPECT_TRUE(html.contains(figure)) << html.toStdString();
        EXPECT_TRUE(html.contains(verdict)) << html.toStdString();
        EXPECT_TRUE(r.texts().isEmpty());
    }
    // A check-up with a value in every cell of the sheet.
    void storeFullCheckup() {
        const std::pair<int, const char*> block[] = {
            {1, "85"},   {2, "13.5"},  {3, "4"},    {4, "2"},  {5, "0"},    {6, "109.9"},  {166, "95"},
            {167, "48"}, {168, "47.5"}, {169, "3"}, {170, "4"}, {171, "50.2"}, {172, "45"}, {173, "0.5"},
        };
        for (const auto& [item, value] : block)
            store(item, value);
        store(11, "4.6");
        store(12, "5.0");
        store(13, "1", 1);
        store(14, "4", 0);
        store(15, "7");  // in no option's band
        store(40, "10");
        store(20, "0");
        store(21, "湿疹<轻>");
        store(21, "不应显示", -1, 0);  // not measured in this check-up
        store(22, "隐藏");              // a hidden item
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, iCheck, sJianKangJianYi) "
             "VALUES (?,?,9999,1,'注意<营养>&锻炼')",
             {kCheckDate, kCard});
    }
};

TEST_F(CheckupReport, FullCheckupMatchesTheGoldenPage) {
    ScriptedResponder r;
    storeFullCheckup();
    EXPECT_EQ(clinic::studentOneReport_SJ1(kCheckDate, kCard), golden("report_full.html"));
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_TRUE(r.texts().isEmpty());
}

TEST_F(CheckupReport, CardNumberWithoutChildOrResultsMatchesTheGoldenPage) {
    ScriptedResponder r;
    EXPECT_EQ(clinic::studentOneReport_SJ1(kCheckDate, "X9"), golden("report_no_child.html"));
    EXPECT_TRUE(r.dialogTitles.isEmpty());
}

TEST_F(CheckupReport, CellsFollowTheStoredValues) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"a girl's predicted height rounds a half to even",
         [this] { exec("UPDATE childsjtab SET iSex=0"); },
         {"<b>预测身高：</b>164cm</td>", "<b>性别：</b>女</td>"}, {}},
        {"parents of 175 and 160 give a boy 179",
         [this] { exec("UPDATE childsjtab SET sFHeight='175'"); }, {"<b>预测身高：</b>179cm</td>"}, {}},
        {"one parent's height missing",
         [this] { exec("UPDATE childsjtab SET sMHeight=''"); }, {"<b>预测身高：</b></td>"}, {}},
        {"a father of 0 cm", [this] { exec("UPDATE childsjtab SET sFHeight='0'"); },
         {"<b>预测身高：</b></td>"}, {}},
        {"IQ 0 and haemoglobin 110",
         [this] {
             store(166, "0");
             store(6, "110");
         },
         {"<b>智商IQ：</b></td>", "<b>血红蛋白：</b>110 </td>"}, {}},
        {"a height with a reference row and no weight: no figure",
         [this] { store(1, "86.5"); }, {"<b>W/H：</b></td>"}, {"-100%"}},
        {"a weight and no height: no figure",
         [this] { store(2, "12"); }, {"<b>W/H：</b></td>"}, {"W/H：</b>0%"}},
        {"a height below the weight-for-height table",
         [this] {
             store(1, "70");
             store(2, "9");
         },
         {"<b>W/H：</b>0%("}, {}},
        {"a value on a band's end takes the next band",
         [this] { store(14, "1", 1); }, {"龋齿：1颗，轻度，已矫治；"}, {}},
        {"a numeric value in no band is shown without unit",
         [this] { store(40, "35"); }, {"牙齿数：35；"}, {}},
        {"a choice stored as text that is no number is the first option",
         [this] { store(13, "abc"); }, {"沙眼：无；"}, {}},
        {"a correction state of -1 reads untreated",
         [this] { store(20, "1.5", -1); }, {"心脏：异常，未矫治；"}, {}},
        {"a young child: no guidance yet, next check-up at the first listed age",
         [this] { exec("UPDATE childsjtab SET dBirthday='2022-01-31'"); },
         {"<b>体检时年龄：</b>0岁1个月</td>", "<b>下一次体检：</b>2024-1-31</td>",
          "<b>粗细动作及语言：</b></td>", "<b>护理：</b></td>"},
         {"粗细12"}},
        {"an older child: next check-up is birth plus the age in months",
         [this] { exec("UPDATE childsjtab SET dBirthday='2019-08-31'"); },
         {"<b>下一次体检：</b>2022-3-31</td>", "<b>粗细动作及语言：</b>粗细30</td>"}, {}},
        {"register texts are escaped",
         [this] {
             exec("UPDATE childsjtab SET sName='<i>小&明</i>', sCMB1='A\\'型', sPic=''");
             clinic::state().hospitalName = "\"院\"";
         },
         {"<b>姓名：</b>&lt;i&gt;小&amp;明&lt;/i&gt;</td>", "<b>血型：</b>A&#39;型</td>", "&quot;院&quot;体检报告",
          "<td height='74' width='14%' rowspan='7'></td>"},
         {"<i>"}},
        {"the registration program's sheet",
         [this] {
             clinic::CheckupReportLayout& l = clinic::checkupReportLayout();
             l.tableHeight = "97%";
             l.weightForHeightHint.clear();
             l.companyFooter = false;
             store(1, "86.5");
             store(2, "11");
             store(173, "1.5");
         },
         {"height='97%'", "%</td><td height='22'><b>血红蛋白：", "<b>前卤：</b>1.5cm </td>"}, {"体检单位"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM checkbodysjtab");
        exec("UPDATE childsjtab SET iSex=1, dBirthday='2020-01-15', sFHeight='174', sMHeight='160'");
        c.setUp();
        ScriptedResponder r;
        const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
        for (const QString& p : c.present)
            EXPECT_TRUE(html.contains(p)) << p.toStdString() << "\n" << html.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(html.contains(a)) << a.toStdString();
        EXPECT_TRUE(r.dialogTitles.isEmpty());
        clinic::checkupReportLayout() = {};
    }
}

// A stored measurement that no reading takes ("92,5" is no 925, "abc" no 0)
// is named in one error window when the report reads it, printed as stored
// with the mark and rated nothing, whatever rating was stored with it; a
// figure made of it (W/H) is not printed. A band value no reading takes is
// in no band.
TEST_F(CheckupReport, AStoredNumberNoReadingTakesIsNamedAndPrintedWithoutARating) {
    exec("DELETE FROM checkbodysjtab");
    store(1, "92,5");
    store(2, "abc");
    store(3, "3");
    store(4, "2");
    store(14, "1,200");
    ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
    for (const char* p : {"<b>身长：</b>92,5（数值不能使用）</td>", "<b>体重：</b>abc（数值不能使用）</td>",
                          "<b>W/H：</b></td>", "<b>发育评价：</b></td>", "龋齿：1,200（数值不能使用）；"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(p))) << p << "\n" << html.toStdString();
    for (const char* a : {"925", "中+", "中上", "重度"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(a))) << a;
    EXPECT_FALSE(seen.repairOffered);
    const QString row = "表checkbodysjtab中sNo为C1、dCheckTime为2022-03-20、iSmallItemID为";
    for (const QString& named : {row + "1（身高）的行，sValue的值“92,5”（这里只能是一个不小于0的数）",
                                 row + "2（体重）的行，sValue的值“abc”", row + "14（龋齿）的行，sValue的值“1,200”"})
        EXPECT_TRUE(seen.report.contains(named)) << named.toStdString() << "\n" << seen.report.toStdString();
    EXPECT_EQ(r.dialogTitles.size(), 1);
}

// The report grades a value on the bands the window grades it on: the
// catalogue's, as many as the item's grade count. With 龋齿 lowered to two
// grades and its third row still in the grade table (the grade page left
// without 完成), 5 is in no band in print as on screen; 2 is still 轻度.
TEST_F(CheckupReport, AGradeRowBeyondTheItemsCountGradesNothing) {
    const auto printed = [&](const QString& value) {
        exec("DELETE FROM checkbodysjtab");
        store(14, value, 0);
        ScriptedResponder r;
        const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
        EXPECT_TRUE(r.texts().isEmpty());
        const qsizetype at = html.indexOf("龋齿：");
        return at < 0 ? QString() : html.mid(at, html.indexOf("；", at) - at + 1);
    };
    EXPECT_EQ(printed("5"), "龋齿：5颗，重度，未矫治；");
    exec("UPDATE checkBodySmallItemTab SET iGradeNum=2 WHERE id=14");
    clinic::loadHealthItems();
    EXPECT_EQ(printed("5"), "龋齿：5；");
    EXPECT_EQ(printed("2"), "龋齿：2颗，轻度，未矫治；");
}

// A check-up age that is no child's age is passed over, and named in one
// error window after the report is made: with every later age such a one,
// the next check-up is the one of a child with no later age listed (birth
// plus the calendar months to the check-up).
TEST_F(CheckupReport, AStoredCheckupAgeNoChildHasIsPassedOverAndNamed) {
    exec("DELETE FROM checkbodysjtab");
    exec("UPDATE childsjtab SET iSex=1, dBirthday='2022-01-31', sFHeight='174', sMHeight='160'");
    const QString first = scalar("SELECT id FROM jk_month_tj WHERE iMonth > 1 ORDER BY iMonth LIMIT 1");
    exec("UPDATE jk_month_tj SET iMonth = 2147483647 WHERE iMonth > 1");
    ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
    EXPECT_TRUE(html.contains("<b>体检时年龄：</b>0岁1个月</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<b>下一次体检：</b>2022-3-31</td>")) << html.toStdString();
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_TRUE(seen.report.contains("表jk_month_tj中id为" + first + "的行，iMonth的值“2147483647”（这里只能是0到216之间的整数）"))
        << seen.report.toStdString();
    EXPECT_EQ(r.dialogTitles.size(), 1);
}

TEST_F(CheckupReport, ChildWithoutNameIsReportedAndGivesNoReport) {
    for (const char* column : {"sName", "iSex", "dBirthday"}) {
        SCOPED_TRACE(column);
        exec("DELETE FROM childsjtab");
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES ('C1', '王小明', 1, '2020-01-15')");
        exec(QString("UPDATE childsjtab SET %1=NULL").arg(column));
        ScriptedResponder r;
        QString report;
        r.onDialog([&](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                report = w->reportText;
            d->reject();
        });
        EXPECT_EQ(clinic::studentOneReport_SJ1(kCheckDate, kCard), QString());
        EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
        EXPECT_TRUE(report.startsWith("在modSJET 的 studentOneReport_SJ1()中发生如下错误：")) << report.toStdString();
    }
}

TEST_F(CheckupReport, FailingQueryIsReportedAndGivesNoReport) {
    exec("DROP TABLE jk_month");
    ScriptedResponder r;
    QString report;
    r.onDialog([&](QDialog* d) {
        if (auto* w = qobject_cast<common::frmErr*>(d))
            report = w->reportText;
        d->reject();
    });
    EXPECT_EQ(clinic::studentOneReport_SJ1(kCheckDate, kCard), QString());
    EXPECT_TRUE(report.contains("[相关sql]select sCXDZJYX,sXWNLJXW,sZQJY,sYYSS,sJBFZ,sHL from jk_month"));
}

TEST_F(CheckupReport, SavedCheckupShowsChoiceNamesAndRatings) {
    ScriptedResponder r;
    clinic::CheckupEntry e;
    e.cardNo = kCard;
    e.checkDate = kCheckDate;
    e.rows = {{1, "85", "", ""}, {2, "9.5", "", ""}, {167, "48", "", ""}, {13, "有", "已矫治", ""}};
    e.overallAdvice = "多运动";
    ASSERT_TRUE(clinic::saveCheckUp(e, false));
    const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
    EXPECT_TRUE(html.contains("<b>身长：</b>85cm 中-</td><td height='22'><b>体重：</b>9.5kg 中-</td>"));
    EXPECT_TRUE(html.contains("<b>头围：</b>48cm 中+</td>"));
    EXPECT_TRUE(html.contains("<b>胸围：</b>0cm 未测量</td>"));
    EXPECT_TRUE(html.contains("&nbsp;&nbsp;沙眼：有，已矫治；</td>"));
    EXPECT_TRUE(html.contains("<b>发育评价：</b>消瘦，体重比身高体重中位数低14%</td>"));
    EXPECT_TRUE(html.contains("<br>&nbsp;&nbsp; 多运动</td>"));
}

// The W/H figure reads the verdict's weight-for-height row: a boy of 130 cm,
// taller than the reference's last step (120 cm), gets neither a figure nor
// an obesity verdict, while at 120 cm the same weight gives both.
TEST_F(CheckupReport, WeightForHeightFigureAndVerdictReadTheSameRow) {
    // The reference's last step for boys, as shipped.
    exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES "
         "(1,1200,18.6244,20.3738,22.353,24.6013,27.1665)");
    clinic::state().yingYangModel = 1;
    struct Case {
        const char* height;
        QString figure;
        QString verdict;
    } cases[] = {
        {"130", "<b>W/H：</b>0%(小于-20%消瘦，大于20%肥胖)", "<b>发育评价：</b></td>"},
        {"120", "<b>W/H：</b>25.3%(小于-20%消瘦，大于20%肥胖)", "<b>发育评价：</b>轻度肥胖25.26%</td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        expectFigureAndVerdict(c.height, "28", "1", "1", c.figure, c.verdict);
    }
}

// A weight that no child of the height has gives no W/H figure and no
// verdict: the row's -2..+2 SD are 12, 13, 14, 16, 17, so 9 kg is -5 SD and
// 8.99 kg beyond it. Nor does a height rated beyond what a child of the age
// has: its W/H would be made up.
TEST_F(CheckupReport, AWeightNoChildOfTheHeightHasGetsNoFigureAndNoVerdict) {
    exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES (1,950,12,13,14,16,17)");
    clinic::state().yingYangModel = 1;
    struct Case {
        QString weight;
        QString heightRate;
        QString figure;
        QString verdict;
    } cases[] = {
        {"9", "2", "<b>W/H：</b>-35.7%(小于-20%消瘦，大于20%肥胖)</td>",
         "<b>发育评价：</b>消瘦，体重比身高体重中位数低36%</td>"},
        {"8.99", "2", "<b>W/H：</b>数值不可信</td>", "<b>发育评价：</b>体重/身高数值不可信</td>"},
        {"9", QString::number(common::kImplausibleRating), "<b>W/H：</b>数值不可信</td>", "<b>发育评价：</b></td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.weight + " kg, height rated " + c.heightRate).toStdString());
        expectFigureAndVerdict("95", c.weight, c.heightRate, "5", c.figure, c.verdict);
    }
}

TEST_F(CheckupReport, ReportWindowShowsTheReportAndOpensThePrintPreview) {
    browsertest::prepareEngineEnvironment();
    ScriptedResponder r;
    storeFullCheckup();
    QDir().mkpath(common::photoFolder());
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(common::photoFolder() + "p1.jpg", "JPG"));
    const QString html = clinic::studentOneReport_SJ1(kCheckDate, kCard);
    ASSERT_FALSE(html.isEmpty());

    QString text;
    int photoWidth = -1;
    bool previewed = false;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<clinic::frmWEB_C*>(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(browsertest::waitLoaded(*w->WebEdit));
        text = w->WebEdit->snapshot().bodyText;
        ASSERT_TRUE(browsertest::waitUntil([&] {
            photoWidth = browsertest::runInPage(*w->WebEdit, "document.images[0].naturalWidth").toInt();
            return photoWidth > 0;
        }, 10000));
        w->cmdPrint->click();
        d->reject();
    });
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        d->reject();
    });
    clinic::frmWEB_C::showReport(html);
    EXPECT_EQ(r.dialogTitles.value(0), QString("窗体"));
    EXPECT_TRUE(text.contains("沐城市妇幼保健院体检报告")) << text.toStdString();
    EXPECT_TRUE(text.contains("王小明"));
    EXPECT_TRUE(text.contains("注意<营养>&锻炼"));  // escaped in the page, shown as typed
    EXPECT_EQ(photoWidth, 40);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(r.texts().isEmpty());  // the preview opened: no failure message
}

}  // namespace
