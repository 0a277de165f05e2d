/*
 * Runs the report window against a live browser control, covering page loading, clicks, export and
 * print, and then checks two helpers that need no window: the slot table and the splitter
 * geometry. For display, the HTML goes into a page file that the browser loads; clicks on bound
 * elements then reach dispatch(), which a test subclass records. The export works from pageHtml
 * itself and hands the finished file to an open hook, which the fixture replaces with a recorder
 * so that no other program starts. Browser work is asynchronous, so the tests wait for a condition
 * before they check.
 */
#include "common/frmErr.h"
#include "common/frmWEB_C.h"
#include "common/pages.h"
#include "common/pagewindowslots.h"
#include "common/splitter.h"
#include "common/twips.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/office/desktopopen.h"
#include "testsupport/errorwindow.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::ScriptedResponder;

namespace {

// A program's report window: its dispatcher records what it was given.
class TestReportWindow : public common::frmWEB_C {
public:
    explicit TestReportWindow(const Kind& k) : common::frmWEB_C(k) {}
    QList<common::ParamPairs> dispatched;

protected:
    // Stores the parameters collected from the click, not the bare id, so a test sees what a
    // program's own dispatcher would work with.
    void dispatch(const QString& id) override { dispatched << common::collectClickParams(lastClick(), id); }
};

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        // The hook is global and this lambda captures the fixture, so the previous hook is kept
        // and put back in TearDown before the fixture dies.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override { platform::office::setOpenHook(previous_); }
    // Shows html as a program's showPage does, and waits for the binding.
    void show(TestReportWindow& w, const QString& html) {
        w.pageHtml = html;
        ASSERT_TRUE(common::writePageFile(common::pageFilePath(true), html));
        bool done = false;
        // Connected before navigate(), so the completion signal cannot be missed.
        auto c = QObject::connect(w.WebEdit, &platform::Browser::documentComplete, [&] { done = true; });
        w.WebEdit->navigate(common::pageFilePath(true));
        ASSERT_TRUE(browsertest::waitUntil([&] { return done && w.WebEdit->isIdle(); }));
        // The lambda refers to the local flag, and the same window may load further pages after
        // this helper has returned.
        QObject::disconnect(c);
    }
    testsupport::TempEnvironment env;
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

TEST_F(ReportWindow, KindDecidesSizeAndControls) {
    common::frmWEB_C::Kind k;
    TestReportWindow w(k);
    w.resize(common::twipsToPx(11760), common::twipsToPx(10950));
    EXPECT_EQ(w.windowTitle(), QString("窗体"));
    // Height comes first: 10950 - 500 = 10450 and 11760 - 400 = 11360.
    EXPECT_EQ(common::frmWEB_C::browserTwips(10950, 11760), std::make_pair(10450, 11360));
    // The result is not clamped at zero: 400 - 500 and 300 - 400 both give -100.
    EXPECT_EQ(common::frmWEB_C::browserTwips(400, 300), std::make_pair(-100, -100));
    EXPECT_EQ(w.WebEdit->height(), common::twipsToPx(10450));
    EXPECT_EQ(w.WebEdit->width(), common::twipsToPx(11360));
    EXPECT_EQ(w.cmdPrint->text(), QString("打  印"));
    EXPECT_EQ(w.cmdExcel->text(), QString("导为Excel"));
    // isHidden() is asked because the window is never shown, and isVisible() would be false for
    // every control.
    EXPECT_FALSE(w.cmdExcel->isHidden());
    EXPECT_FALSE(w.labInfo->isHidden());

    k.showExcel = k.showHint = false;
    TestReportWindow alone(k);
    EXPECT_TRUE(alone.cmdExcel->isHidden());
    EXPECT_TRUE(alone.labInfo->isHidden());
}

TEST_F(ReportWindow, ClicksReachTheDispatcherAndTrueReloadsThePage) {
    TestReportWindow w({});
    show(w, browsertest::page("<form><input name=iSLModel value=1>"
                              "<input type=button id=go value=ok><input type=button id=NOACTIONx value=no>"
                              "<input type=button value=noid></form>"
                              "<a href='#' id=lk value='action=a&x=1'>l</a><a id=nn name=NONAME value='a=1'>n</a>"));
    // Left out are the id starting with NOACTION, the button without an id and the link named
    // NONAME.
    EXPECT_EQ(w.boundIds(), (QStringList{"go", "lk"}));
    browsertest::userClick(*w.WebEdit, "go");
    ASSERT_TRUE(browsertest::waitUntil([&] { return w.dispatched.size() == 1; }));
    // The button brings the fields of its form, while the link below brings the pairs from its own
    // value, split at & and =. The clicked id is in neither list.
    EXPECT_EQ(w.dispatched[0], (common::ParamPairs{{"iSLModel", "1"}}));
    browsertest::userClick(*w.WebEdit, "lk");
    ASSERT_TRUE(browsertest::waitUntil([&] { return w.dispatched.size() == 2; }));
    EXPECT_EQ(w.dispatched[1], (common::ParamPairs{{"action", "a"}, {"x", "1"}}));

    // A body of only "FALSE" loads the page file again.
    const QString answer = env.path("answer.htm");
    // This title occurs on no page loaded so far, so seeing it later proves that the page file was
    // read again.
    browsertest::writePage(common::pageFilePath(true), browsertest::page("x", "真的页面"));
    browsertest::writePage(answer, "FALSE");
    ASSERT_TRUE(browsertest::loadPage(*w.WebEdit, answer));
    EXPECT_TRUE(browsertest::waitUntil([&] { return w.WebEdit->snapshot().title == "真的页面" && w.WebEdit->isIdle(); }));
}

// The export still open in the spreadsheet program (its lock file beside
// it): not written over nor opened again, and the error window names it.
TEST_F(ReportWindow, ExcelLeavesAnExportStillOpenAlone) {
    ScriptedResponder r;
    TestReportWindow w({});
    w.pageHtml = "<p>第一页</p>";
    w.cmdExcel->click();
    const QString file = common::frmWEB_C::excelFilePath();
    ASSERT_EQ(opened, QStringList{file});
    // An empty file will do, since its presence beside the export is what counts.
    QFile lock(QFileInfo(file).absolutePath() + "/.~lock.exceltmp.xls#");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    // Different text from the first export, so an overwrite would show when the file is read back.
    w.pageHtml = "<p>第二页</p>";
    w.cmdExcel->click();
    EXPECT_TRUE(seen.report.startsWith("在frmWEB_C 的 cmdExcel_Click()中发生如下错误：\r\n[错误描述]文件“" + file +
                                       "”（它旁边有锁定文件“.~lock.exceltmp.xls#”）已经在别的程序中打开"))
        << seen.report.toStdString();
    // Still the single entry of the first export.
    EXPECT_EQ(opened.size(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::fromAnsi(f.readAll()), "<p>第一页</p>\r\n");
}

TEST_F(ReportWindow, ExcelWritesItsOwnPageAndTellsAFailure) {
    ScriptedResponder r;
    TestReportWindow w({});
    w.pageHtml = "<table><tr><td>张喆</td></tr></table>";
    w.cmdExcel->click();
    const QString file = common::frmWEB_C::excelFilePath();
    EXPECT_EQ(opened, QStringList{file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is in the ANSI encoding and ends with one line break added after the page.
    EXPECT_EQ(platform::fromAnsi(f.readAll()), w.pageHtml + "\r\n");
    f.close();

    // A file that cannot be written: told, and the older one not opened.
    opened.clear();
    QFile::remove(file);
    // A folder under the same name makes the write fail whatever rights the user running the test
    // has.
    QDir().mkpath(file);
    w.cmdExcel->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(r.texts(), QStringList{"无法写入文件：" + file});

    w.labInfo_Click();
    w.webPrint(8);
    w.webPrint(5);
    // mid(1) skips the write failure checked above. The three calls leave just two messages.
    EXPECT_EQ(r.texts().mid(1),
              (QStringList{"打开网页浏览器，点菜单中的“文件”->“页面设置”或“打印设置”，将页脚页眉设置为空，即可！",
                           "点“打印预览”，然后在预览页上点击“页面设置”按钮（有个齿轮的那个）可设置页边距/横向/纵向等，也可删除页眉和页脚中的内容"}));
}

TEST_F(ReportWindow, PrintOpensThePreview) {
    ScriptedResponder r;
    TestReportWindow w({});
    show(w, browsertest::page("<p>报告</p>"));
    bool previewed = false;
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        // The preview waits for an answer, so without the reject click() would not return.
        d->reject();
    });
    w.cmdPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(r.texts().isEmpty());
}

TEST(PageWindowSlots, FreedSlotsAreTakenFirstAndKeysIgnoreCase) {
    struct W : QObject {};
    common::PageWindowSlots<W> s;
    EXPECT_EQ(s.getWebWindowCount(), 0);
    // Slots count from 1, which leaves 0 free to mean that no window is open for a key.
    EXPECT_EQ(s.claimSlot("class"), 1);
    EXPECT_EQ(s.claimSlot("student"), 2);
    EXPECT_EQ(s.getWebWindowCount(), 2);
    EXPECT_EQ(s.openSlotOf("CLASS"), 1);
    EXPECT_EQ(s.openSlotOf("health"), 0);
    s.webFormParams[2].params = {{"kept", "1"}};
    s.freeSlot(2);
    EXPECT_EQ(s.openSlotOf("student"), 0);
    EXPECT_EQ(s.claimSlot("health"), 2);  // the freed slot, its parameters as they were
    EXPECT_EQ(s.webFormParams[2].params.value(0).name, QString("kept"));
    EXPECT_EQ(s.claimSlot("school"), 3);
    // Three slots plus the unused entry 0 make 4; taking the freed slot again did not lengthen the
    // lists.
    EXPECT_EQ(s.webForms.size(), 4);
    EXPECT_EQ(s.webFormSlots.size(), 4);
    EXPECT_TRUE(s.openSlotsOf("").isEmpty());
    // A slot number outside the table is ignored when freed and gives an empty key when asked for.
    s.freeSlot(99);
    EXPECT_EQ(s.windowKeyOf(99), QString());
}

TEST(Splitter, ReleaseKeepsTheBarBetweenTreeAndBrowserEdge) {
    // Dropped 500 or less before the browser's right edge: exactly 500 before it.
    auto r = common::splitterRelease(9990, 50, 120, 3360, 5805, 10365);
    // The browser's right edge is 3360 + 5805 = 9165, so a drop at 9990 is pulled back to 8665.
    // The tree then is 8545 wide, the browser starts at 8715, and 10365 - 8715 - 300 leaves it
    // 1350.
    EXPECT_EQ(r.splitterLeft, 3360 + 5805 - 500);
    EXPECT_EQ(r.treeWidth, r.splitterLeft - 120);
    EXPECT_EQ(r.webEditLeft, r.splitterLeft + 50);
    EXPECT_EQ(r.webEditWidth, 10365 - r.webEditLeft - 300);
    // At or left of the tree's left edge: 100 right of it.
    r = common::splitterRelease(120, 50, 120, 3360, 5805, 10365);
    EXPECT_EQ(r.splitterLeft, 220);
    EXPECT_EQ(r.treeWidth, 100);
    // 2000 lies between the two limits and is kept; the browser starts one bar width of 50 further
    // right.
    r = common::splitterRelease(2000, 50, 120, 3360, 5805, 10365);
    EXPECT_EQ(r.splitterLeft, 2000);
    EXPECT_EQ(r.webEditLeft, 2050);
}

}  // namespace
