/*
 * Drives one browser-window test of the menu that belongs to a screening session in the tree.
 * SetUp fills the local database and registers the modules; the test then opens the window,
 * triggers menu entries through choose() and waits for the resulting page with shows(). The pages
 * are checked first, and only then is the results table dropped to make both builds fail. That
 * order matters, because nothing puts the table back.
 */
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "vision/core/frmWEB.h"
#include "vision/core/pagewindows.h"
#include "vision/reports/summaries.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/modHealthItem.h"
#include "vision/testing/pagewindowtest.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// vistrel started from its start-up, the screening window of a kindergarten
// with one session: the session's menu shows the kindergarten summary and
// the refraction statistics in the window's browser.
class SessionMenu : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base class only returns from the base SetUp; the macro makes this
        // one stop as well, before it touches the database.
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        openLocal();
        // The angle brackets here and the ampersand in a child's name below are special in HTML.
        // The test later looks for them in the visible text, where they appear unchanged only if
        // the page escapes them.
        localExec("INSERT INTO appParamTab (sParam, sParamValue) VALUES ('schoolName', '晨光<幼儿园>')");
        localExec("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) VALUES "
                  "(1, 'X1', '2023-09-01', '2026-07-15', 1, 1, 0)");
        localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
                  "(10, '01', '王&小明', '2020-01-15', 1, 1, 1), (11, '02', 'Sage', '2019-03-01', 0, 1, 1)");
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo) VALUES (7, '2024-05-10', 4, '春季')");
        // The item numbers are those of visionResults::set(): 12 and 11 are the right and left
        // acuity, 131 the right sphere, 132 the right cylinder, 148 the right eye position.
        // Neither child has a full set of results.
        for (const auto& [child, item, value] : std::initializer_list<std::tuple<int, int, const char*>>{
                 {10, 12, "4.6"}, {10, 11, "4.9"}, {10, 131, "+3.50D"}, {11, 132, "-1.50"}, {11, 148, "1"}})
            localExec("INSERT INTO checkBodyAllTab (iMainID, iS_id, iSmallItemID, sValue) VALUES (7, ?, ?, ?)",
                      {child, item, QString::fromUtf8(value)});
        vision::registerHealthItems();
        vision::registerCheckSessions();
        vision::registerReports();
        // The screening tree: the past sessions with the one session under them.
        st().procedures.add("healthCheckMenuHTML", [this](const QVariantList&) {
            // The tree is filled as a side effect of building the page. Each session's key ends in
            // its index in checkSessions, and choose() looks for index 0.
            vision::frmWEB* w = st().webForms.value(st().currentWebIndex);
            QTreeWidgetItem* past = w->addNode(nullptr, "item1=2", "以往的全园体检测评", 1);
            for (int i = 0; i < st().checkSessions.size(); ++i)
                w->addNode(past, "item1=2&item2=" + QString::number(i), st().checkSessions[i].sInfo, 1);
            return browsertest::page("<p>视力筛查</p>", "视力筛查");
        });
    }

    vision::frmWEB* openHealth() {
        // Null tells the test that the start or the window failed. A page that does not finish
        // loading is recorded as a failure, but the window is still returned.
        if (!start())
            return nullptr;
        vision::newFrmWeb("health", "视力筛查", true, "");
        vision::frmWEB* w = window("health");
        EXPECT_TRUE(w);
        if (w)
            EXPECT_TRUE(waitLoaded(w->WebEdit));
        return w;
    }

    // Opens the session's menu as a right click does and chooses the entry.
    void choose(vision::frmWEB* w, const char* entry) {
        QTreeWidgetItem* session = nullptr;
        // The iterator also descends to child items, which is needed because the session hangs
        // under the node of past sessions.
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == "item1=2&item2=0")
                session = *it;
        ASSERT_TRUE(session);
        w->webTree_NodeClick(session);
        ASSERT_TRUE(w->tj_stat->isVisible());
        w->tj_stat->close();
        // The action is found by its object name and triggered directly, so it works although the
        // menu has just been closed.
        w->tj_stat->findChild<QAction*>(entry)->trigger();
    }

    // Waits until the window shows a loaded page of that title.
    bool shows(vision::frmWEB* w, const QString& title) {
        // The title alone could match before loading has ended, so the browser must be idle too
        // before a snapshot is compared.
        return browsertest::waitUntil(
            [&] { return w->WebEdit->snapshot().title == title && w->WebEdit->isIdle(); });
    }
};

TEST_F(SessionMenu, TheSummaryAndTheStatisticsAreShownAndAFailedBuildKeepsThePage) {
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    EXPECT_EQ(st().checkSessions.size(), 1);

    choose(w, "sl_stat");  // 61
    ASSERT_TRUE(shows(w, "儿童视力筛查汇总记录表"));
    // A second build for the same session index must give the same HTML, which holds as long as
    // the data do not change in between.
    EXPECT_EQ(st().pageHtml, vision::sl_stat_html(0));
    QString text = w->WebEdit->snapshot().bodyText;
    EXPECT_TRUE(text.contains("晨光<幼儿园>")) << text.toStdString();
    EXPECT_TRUE(text.contains("王&小明"));
    EXPECT_TRUE(text.contains("Sage"));

    choose(w, "sl_stat_nl");  // 60
    ASSERT_TRUE(shows(w, "幼儿园屈光筛查统计表"));
    EXPECT_EQ(st().pageHtml, vision::sl_qg_stat(0));
    const QString statistics = w->WebEdit->snapshot().bodyHtml;

    // Neither page can be built without the results: the error window
    // tells it and the statistics stay in the window.
    localExec("DROP TABLE checkBodyAllTab");
    const std::pair<const char*, const char*> failing[] = {
        {"sl_stat", "在mod_jk_tj3 的 sl_stat_html()中发生如下错误："},
        {"sl_stat_nl", "在mod_jk_tj3 的 sl_qg_stat()中发生如下错误："},
    };
    for (const auto& [entry, where] : failing) {
        // A new responder for each entry starts with no recorded titles, so the comparison below
        // demands exactly one error window.
        testsupport::ScriptedResponder r;
        testsupport::expectErrorWindows(r, {where});
        choose(w, entry);
        EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"}) << entry;
        // The condition is never true, so the wait runs to its limit of 300 and gives an unwanted
        // page change time to appear.
        browsertest::waitUntil([] { return false; }, 300);
        EXPECT_EQ(w->WebEdit->snapshot().title, QString("幼儿园屈光筛查统计表")) << entry;
        // For the second entry a wrongly reloaded page could carry the same title, so the body is
        // compared as well.
        EXPECT_EQ(w->WebEdit->snapshot().bodyHtml, statistics) << entry;
    }
}

}  // namespace
