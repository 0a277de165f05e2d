/*
 * Clicks the menu links of the start window and checks which window, document or dialog each one
 * opens. Procedures registered with record() log their calls, so the tests see what was asked for
 * and with which argument, and a hook collects the paths meant for the desktop's programs. A click
 * may take effect later, so menu() waits for a condition after it. The last test follows closing:
 * a page window gives back its slot, while the start window ends the program.
 */
#include "platform/browser/browser.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/frmMain.h"
#include "vision/core/pagewindows.h"
#include "vision/testing/pagewindowtest.h"

#include <QLabel>
#include <functional>
#include <QTreeWidget>

using testsupport::ScriptedResponder;

namespace {

class StartWindow : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp() would only leave that function; the macro makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        // The hook captures this, so it must not outlive the fixture; the former hook is kept for
        // TearDown() to put back.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
        record("classMenuHTML");
        record("allClassHTML", browsertest::page("<p>全部班级</p>", "班级列表"));
        record("editSchoolHTML", browsertest::page("<p>幼儿园</p>", "幼儿园基本信息"));
    }
    void TearDown() override {
        platform::office::setOpenHook(previous_);
        PageWindowTest::TearDown();
    }
    // Clicks a menu link and waits until done() holds, or a moment when
    // the entry is to have no effect.
    void menu(vision::frmMain* m, const QString& id, const std::function<bool()>& done = {}) {
        browsertest::userClick(*m->WebEdit, id);
        // With a condition, running out of time fails the test. Without one, a condition that
        // never holds uses up the whole limit, which gives an unwanted effect time to show.
        if (done)
            EXPECT_TRUE(browsertest::waitUntil(done)) << id.toStdString();
        else
            browsertest::waitUntil([] { return false; }, 500);
    }
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

TEST_F(StartWindow, MenuKeysOpenTheirWindowsAndDocuments) {
    // The title is set before start(), because the label is checked as soon as the window is
    // there.
    platform::setProgramSetting("vistrel/shortTitle", "阳光幼儿园视力筛查");
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->labAppName->text(), QString("阳光幼儿园视力筛查"));
    // Centred with integer division: a window 801 wide and a label 300 wide give x = 250.
    EXPECT_EQ(m->labAppName->x(), (m->width() - m->labAppName->width()) / 2);
    EXPECT_TRUE(m->boundIds().contains("menuClass"));

    // The class window with its tree; clicking again shows the same window.
    menu(m, "menuClass", [&] { return window("class") != nullptr; });
    vision::frmWEB* w = window("class");
    ASSERT_TRUE(w);
    // The title comes from the loaded page, so the snapshot is only meaningful once loading is
    // over.
    ASSERT_TRUE(waitLoaded(w->WebEdit));
    EXPECT_EQ(w->windowTitle(), QString("班级管理"));
    EXPECT_FALSE(w->webTree->isHidden());
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("班级列表"));
    EXPECT_EQ(calls, (QStringList{"classMenuHTML()", "allClassHTML()"}));
    // No condition is given, as nothing new should appear: the window, the count of one and the
    // two logged calls must stay as they were.
    menu(m, "menuClass");
    EXPECT_EQ(window("class"), w);
    EXPECT_EQ(vision::getWebWindowCount(), 1);
    EXPECT_EQ(calls.size(), 2);

    // Without sKey1 the tree is hidden.
    menu(m, "menuSchool", [&] { return window("school") != nullptr; });
    vision::frmWEB* school = window("school");
    ASSERT_TRUE(school);
    EXPECT_TRUE(school->webTree->isHidden());
    EXPECT_EQ(school->windowTitle(), QString("幼儿园基本信息"));

    // The documents of the install folder go to the desktop's program.
    menu(m, "menuMore", [&] { return opened.size() == 1; });
    // Each click waits for its own count, which fixes the order of the two paths compared below.
    menu(m, "menuSlDjb", [&] { return opened.size() == 2; });
    EXPECT_EQ(opened, (QStringList{platform::appFolder() + "/appWeb/soft.htm",
                                   platform::appFolder() + "/appWeb/baobiao.htm"}));
    EXPECT_TRUE(r.texts().isEmpty());

    // The database dialog tells where the local file lies.
    QString path;
    // The handler runs while the dialog is open and copies the label's text; the menu() call below
    // waits until that copy is filled.
    r.onDialog([&](QDialog* d) {
        auto* db = qobject_cast<vision::frmDBSet*>(d);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->windowTitle(), QString("数据库备份和恢复"));
        path = db->labDBPath->text();
    });
    menu(m, "menuDbSet", [&] { return !path.isEmpty(); });
    EXPECT_EQ(path, "当前数据库路径：" + localPath() + "。如果想备份数据库，直接将此数据库文件备份即可。");

    // The screening window once its module has registered it.
    record("frmSJ");
    // value() returns an empty string for an index outside the list, so the condition can be
    // tested at any moment.
    menu(m, "menuSlSj", [&] { return calls.value(calls.size() - 1) == "frmSJ(true)"; });
    EXPECT_EQ(calls.last(), QString("frmSJ(true)"));
}

TEST_F(StartWindow, OtherKeysAndActions) {
    // The menu page is replaced before start() loads it. Its links cover a help key, an empty key,
    // a different action and a kind of window without pages.
    browsertest::writePage(platform::appFolder() + "/appWeb/menu/1.htm",
                           browsertest::page("<a href='#' id=help value='action=childMenu&sKey=HELP'>h</a>"
                                             "<a href='#' id=empty value='action=childMenu&sKey='>e</a>"
                                             "<a href='#' id=other value='action=otherMenu&sKey=class&sKey1=1'>o</a>"
                                             "<a href='#' id=blank value='action=childMenu&sKey=tuijianNutrition&sText=营养'>n</a>"));
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    menu(m, "help", [&] { return r.texts().size() == 1; });
    EXPECT_EQ(r.texts(), QStringList{"“妇幼保健院所”可使用散居儿童体检，“幼儿园”可使用集童体检--首先加入班级、儿童，然后在全园视力筛查时才会自动出现班级儿童。"});
    menu(m, "empty");
    menu(m, "other");
    // Neither the empty key nor the other action opens a window, and the single message is still
    // the one from the help link.
    EXPECT_EQ(vision::getWebWindowCount(), 0);
    EXPECT_EQ(r.texts().size(), 1);
    // A kind without pages opens blank, its tree empty.
    menu(m, "blank", [&] { return window("tuijianNutrition") != nullptr; });
    vision::frmWEB* w = window("tuijianNutrition");
    ASSERT_TRUE(w);
    // The window is found under the link's key tuijianNutrition but reports the key nutrition, so
    // the two cannot be exchanged.
    EXPECT_EQ(w->windowKey(), QString("nutrition"));
    EXPECT_EQ(w->webTree->topLevelItemCount(), 0);
    EXPECT_FALSE(w->WebEdit->snapshot().loaded);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(StartWindow, ClosingItEndsTheProgram) {
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    vision::newFrmWeb("class", "班级管理", true, "");
    ASSERT_TRUE(window("class"));
    // Closing a page window does not end the program.
    window("class")->close();
    EXPECT_EQ(r.endCount, 0);
    // Slot 1 held the class window and must be free after closing.
    EXPECT_EQ(st().webFormSlots[1].inUse, 0);
    // A page window is opened again so that the start window is closed while another is still
    // there.
    vision::newFrmWeb("class", "班级管理", true, "");
    // Under test the end of the program arrives as an exception out of close().
    EXPECT_THROW(m->close(), platform::ui::ProgramEnded);
    EXPECT_EQ(r.endCount, 1);
}

}  // namespace
