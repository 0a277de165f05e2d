/*
 * Drives the program from start-up through one working session: a child is picked, a report stored
 * for that child is viewed from the history, previewed, exported and deleted. The steps share one
 * main window and build on each other, so a failure early on makes the later checks meaningless.
 * Dialogs are handled by callbacks that are set just before the click that opens them.
 */
#include "nutrition/core/checktab.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/modPub.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

using EndToEnd = nutrition::testing::NutraneTest;

// From the start-up on: a child picked, a stored assessment shown from the
// history, previewed, exported and deleted.
TEST_F(EndToEnd, AStoredAssessmentOfAPickedChild) {
    browsertest::prepareEngineEnvironment();
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', '城东幼儿园')");
    QStringList opened;
    // Collects the paths of exported files instead of starting a desktop program; the hook found
    // here is put back at the end.
    const auto previous = platform::office::setOpenHook([&](const QString& p) {
        opened << p;
        return true;
    });
    ScriptedResponder r;
    ASSERT_FALSE(runMain());
    frmSJ* w = waitForMainWindow();
    ASSERT_TRUE(w);

    EXPECT_EQ(pickChild(w, r, "喆"), "frmSJ");
    ASSERT_EQ(w->txtName->text(), "刘喆");
    checktab::StoredReport report;
    report.kind = checktab::dietSurvey;
    // The picker leaves the child's record id in the number box's "tag", which ties the stored
    // report to the picked child.
    report.childId = toInt(w->txtNo->property("tag").toString());
    report.checkDate = QDate(2024, 3, 10);
    report.web = "<p id='stored'>膳食分析：刘喆</p>";
    report.nutrientTotals = "30,40,150,1100,500,8,7,600,400,0.5,0.6,7,50";
    checktab::appendReport(report);

    // Connected before the history opens, so that the wait below ends on the report's own page and
    // not on the page already shown.
    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    r.onDialog([&](QDialog* d) {
        auto* h = qobject_cast<frmH*>(d);
        ASSERT_TRUE(h);
        // Row 0 holds the titles, so two rows mean one report; after the delete below only the
        // title row is left.
        ASSERT_EQ(h->gridH->rows(), 2);
        EXPECT_EQ(h->gridH->cellText(1, 3), "刘喆");
        h->gridH->setCellText(1, 1, "1");
        h->cmdView_Click();
    });
    w->cmdH1_Click();
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    EXPECT_TRUE(w->isHistory);
    ASSERT_TRUE(w->WebEdit->refreshSnapshot());
    EXPECT_TRUE(w->WebEdit->snapshot().find("stored"));

    int pages = 0;
    r.onDialog([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(preview);
        browsertest::waitUntil([&] { return preview->pageCount() > 0; });
        pages = preview->pageCount();
    });
    w->cmdPrintReview_Click();
    EXPECT_EQ(pages, 1);

    w->cmdExcel_Click();
    ASSERT_EQ(opened.size(), 1);
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("stored"));

    r.onDialog([&](QDialog* d) {
        auto* h = qobject_cast<frmH*>(d);
        ASSERT_TRUE(h);
        h->gridH->setCellText(1, 1, "1");
        h->cmdDel_Click();
        EXPECT_EQ(h->gridH->rows(), 1);
    });
    w->cmdH1_Click();
    EXPECT_TRUE(r.texts().contains("删除成功！"));
    // Reports live in the local file, the child itself in the other database, so the row is
    // counted there.
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "0");
    platform::office::setOpenHook(previous);
}

}  // namespace
