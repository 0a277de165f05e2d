// pelrico from its start function, on the real server and browser: the
// registration window, its tree, the toolbar and the start-up's loading.
#include "clinic/app/program.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "clinic/pageengine/definitions.h"
#include "clinic/testing/connectedtest.h"
#include "clinic/testing/pagewindowtest.h"
#include "registration/tests/pelricotest.h"
#include "common/frmErr.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "registration/modMain.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/pagesweep.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using browsertest::runInPage;
using browsertest::waitUntil;
using pelricotest::clickToolbar;
using pelricotest::start;
using pelricotest::waitForPage;
using testsupport::ScriptedResponder;

namespace {

// One tree node flattened for comparison: its caption, the key kept under Qt::UserRole, the image
// number kept under kNodeImageRole, and whether it is open. The expected trees are written as rows
// of this type.
struct Node {
    QString text, key;
    int image;
    bool expanded;
};

// The iterator is given no flags, so it also visits nodes inside closed branches. It goes depth
// first, a parent before its children, and the expected rows must stand in that order.
QList<Node> nodes(QTreeWidget* t) {
    QList<Node> out;
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        out << Node{(*it)->text(0), (*it)->data(0, Qt::UserRole).toString(),
                    (*it)->data(0, clinic::kNodeImageRole).toInt(), (*it)->isExpanded()};
    return out;
}

using clinic::testing::treeNode;

// The rows are in the order nodes() returns them. The third entry's caption here is 换卡与补卡, while
// the window it opens is titled 换卡或补卡; the two texts differ and are compared separately.
const QList<Node> kRegistrationTree = {
    {"儿童管理", "item1=2", 2, true},
    {"儿童建档", "item1=2&item2=1", 3, false},
    {"儿童档案修改", "item1=2&item2=2", 3, false},
    {"换卡与补卡", "item1=2&item2=3", 3, false},
    {"儿童档案列表", "item1=2&item2=4", 3, false},
    {"设置", "item1=3", 2, true},
    {"常用数据设置", "item1=3&item2=4", 1, false},
};

// Shared by the tests that start pelrico, rebuild its tree or swap its window. The size check
// returns from this helper on a mismatch, so the loop never indexes past the shorter list; the
// calling test itself runs on.
void expectRegistrationTree(QTreeWidget* t) {
    const QList<Node> n = nodes(t);
    ASSERT_EQ(n.size(), kRegistrationTree.size());
    for (int i = 0; i < n.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n[i].text, kRegistrationTree[i].text);
        EXPECT_EQ(n[i].key, kRegistrationTree[i].key);
        EXPECT_EQ(n[i].image, kRegistrationTree[i].image);
        EXPECT_EQ(n[i].expanded, kRegistrationTree[i].expanded);
    }
}

// The page's text without surrounding blanks: snapshots are trimmed before they are compared with
// it, and the page file written by the real program is searched for it.
QString welcomeBody() { return QStringLiteral("欢迎进入“散居儿童健康体检”系统！"); }

class Pelrico : public PelricoTest {
protected:
    clinic::AppState& st() { return clinic::state(); }
    // Slots are counted from 1, and the window opened at start takes slot 1. A slot that holds no
    // window gives a null pointer, so callers assert the result before using it.
    clinic::frmWEB* window(int i) { return st().webForms.value(i); }

    // The stored settings and a two-group catalogue.
    void storeSettingsAndCatalogue() {
        // The three model numbers differ (1, 3 and 2), so a value loaded into the wrong setting
        // shows. sCompany and sTel are stored so that a test can see pelrico leave them alone.
        exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iSLModel','1'),('iWeightHeight','3'),"
             "('iYingYangModel','2'),('sHistolName','沐城市妇幼保健院'),('sCompany','别处'),('sTel','123')");
        exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'体格检查'),(2,'五官检查')");
        // Group 1 gets 身高 (1) and 头围 (147), group 2 gets 左眼视力 (11). The start test counts two
        // groups with two items in the first, and the toolbar test looks for 147 and 11 in the
        // tree keys, so changes here must be followed there.
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iOrder, iHidden) VALUES "
             "(1,1,'身高',0,1,0),(147,1,'头围',0,2,0),(11,2,'左眼视力',0,1,0)");
    }
    // Makes the node current before sending the signal, as a double-click with the mouse would. A
    // modal window opened by the node runs inside the emit, so any onDialog handler has to be
    // registered before this is called.
    void doubleClick(clinic::frmWEB* w, const QString& key) {
        QTreeWidgetItem* item = treeNode(w->webTree, key);
        ASSERT_TRUE(item) << key.toStdString();
        w->webTree->setCurrentItem(item);
        emit w->webTree->itemDoubleClicked(item, 0);
    }
    // Counts the slots marked in use that carry the key. The mark has to be tested as well as the
    // key, because a slot can be free while still lying within the window count.
    int openWindowsOf(const QString& key) {
        int n = 0;
        for (int i = 1; i <= clinic::getWebWindowCount(); ++i)
            if (st().webFormSlots[i].inUse == 1 && st().webFormSlots[i].windowKey == key)
                ++n;
        return n;
    }
    // The QSettings object lives only for this call, and its destructor writes the change to the
    // ini file, so a start that follows reads the new value.
    void setIni(const QString& key, const QString& value) {
        QSettings s(platform::programSettingsPath(), QSettings::IniFormat);
        s.setValue(key, value);
    }
};

TEST_F(Pelrico, StartsAsAdmIntoTheRegistrationWindowWithTheStoredSettingsAndCatalogue) {
    storeSettingsAndCatalogue();
    ScriptedResponder r;
    // No user is noted as logged on beforehand, so the adm expected below can only come from
    // pelrico's own start.
    ASSERT_TRUE(platform::settings::get("tolvan", "mcv", "nowlogon").isEmpty());
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(r.endCount, 0);
    EXPECT_EQ(st().currentUser, QString("adm"));
    EXPECT_EQ(st().currentDbName, QString("vanto"));
    EXPECT_TRUE(st().userRights.isEmpty());

    ASSERT_TRUE(clinic::mainWindowIfAny());
    EXPECT_TRUE(clinic::mainWindowIfAny()->isVisible());
    EXPECT_EQ(clinic::getWebWindowCount(), 1);
    EXPECT_EQ(st().webFormSlots[1].windowKey, QString("jk_sjtj"));
    EXPECT_EQ(w->windowTitle(), QString("儿童建档管理"));
    expectRegistrationTree(w->webTree);
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("散居儿童体检"));
    EXPECT_EQ(w->WebEdit->snapshot().bodyText.trimmed(), welcomeBody());

    // Loaded at start: the settings and the catalogue the database holds are
    // what the pages and ratings use.
    EXPECT_EQ(st().slModel, 1);
    EXPECT_EQ(st().whModel, 3);
    // getAppParam does not take the iYingYangModel row: the PelricoParams tests expect 0 after
    // calling it alone. The 2 seen here therefore comes from another step of the start.
    EXPECT_EQ(st().yingYangModel, 2);
    EXPECT_EQ(st().hospitalName, QString("沐城市妇幼保健院"));
    // The database holds 别处 and 123 for these two, yet pelrico leaves them empty; a loader that
    // took them would fail here.
    EXPECT_TRUE(st().companyName.isEmpty());
    EXPECT_TRUE(st().companyTel.isEmpty());
    EXPECT_TRUE(st().hasHealthItems);
    ASSERT_EQ(st().healthItems.size(), 2);
    EXPECT_EQ(st().healthItems[0].smallItems.size(), 2);

    // The settings page of the check-item window pre-selects the stored
    // standard and method.
    clickToolbar("tj_xm");
    // The registration window holds slot 1, so the check-item window opened by the toolbar is in
    // slot 2.
    clinic::frmWEB* settings = window(2);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(waitForPage(settings));
    doubleClick(settings, "item1=2");
    // Waits for the title and for the browser to be idle. The title can be there before the page
    // has finished loading, and the scripts below would then look for form fields that do not
    // exist yet.
    ASSERT_TRUE(waitUntil([&] { return settings->WebEdit->snapshot().title == "设置体格标准" && settings->WebEdit->isIdle(); }));
    // The page calls the field iWHModel, while the database row is iWeightHeight and the state
    // member whModel; all three must show the stored 3.
    EXPECT_EQ(runInPage(*settings->WebEdit, "document.getElementsByName('iWHModel')[0].value").toString(), QString("3"));
    EXPECT_EQ(runInPage(*settings->WebEdit, "document.getElementsByName('iYingYangModel')[0].value").toString(),
              QString("2"));
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(Pelrico, ConnectionFailuresStillOpenTheWindowAndLoadNothing) {
    // Each case spoils one ini entry. With nothing listening on the port the start is expected to
    // say nothing; with a wrong password it shows one message. In both, the windows still open.
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        QStringList messages;
    } cases[] = {
        {"no server on the port", "database/port", "1", {}},
        {"access denied", "database/userPassword", "wrong", {"没有权限访问指定数据库，请确认是否导入了指定数据库！"}},
    };
    // Real settings and a catalogue are stored first, so the zeros and the missing health items
    // expected below mean that nothing was loaded, not that there was nothing to load.
    storeSettingsAndCatalogue();
    const QString ini = platform::programSettingsPath();
    QSettings before(ini, QSettings::IniFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The good value is read before it is overwritten and put back at the end of the round, so
        // the second case fails for its own reason and not for the port of the first.
        const QString saved = before.value(c.key).toString();
        setIni(c.key, c.value);
        ScriptedResponder r;
        clinic::frmWEB* w = start();
        ASSERT_TRUE(w);
        EXPECT_EQ(r.texts(), c.messages);
        for (const platform::ui::Message& m : r.messages)
            EXPECT_EQ(m.title, "儿童保健管理系统");  // the program's title, not its file's name
        EXPECT_TRUE(r.dialogTitles.isEmpty());  // no error window
        EXPECT_FALSE(st().dbConnection.isOpen());
        EXPECT_EQ(w->windowTitle(), QString("儿童建档管理"));
        expectRegistrationTree(w->webTree);
        EXPECT_EQ(w->WebEdit->snapshot().bodyText.trimmed(), welcomeBody());
        EXPECT_EQ(st().whModel, 0);
        EXPECT_EQ(st().yingYangModel, 0);
        EXPECT_FALSE(st().hasHealthItems);
        setIni(c.key, saved);
        // Each round starts the program afresh in the same process. The windows and the global
        // state of the last start have to go first, or the next checks would see them.
        clinic::destroyWindows();
        clinic::resetState();
    }
}

// pelrico takes adm without a look-up: its start brings vanto of an older
// release up to date, unless the server refuses the log-on.
TEST_F(Pelrico, ItsPageWindowsShowTheirValuesWhole) {
    clinic::testing::loadDemoDatabase(admin());
    ScriptedResponder r;
    clinic::frmWEB* home = start();
    ASSERT_TRUE(home);
    // As the main window opens on a desktop without a window manager.
    clinic::mainWindowIfAny()->showNormal();
    // Lets the resize caused by showNormal reach the widgets before the page is measured.
    QApplication::processEvents();
    browsertest::PageSweep pages;
    pages.expectWhole(*home->WebEdit, home->windowTitle());
    // Its tree's nodes open their windows modally (refused here).
    pages.sweepTree(home->webTree, *home->WebEdit, [home] { home->webTree_DblClick(); });
    // The toolbar's page windows, as they open; a kindergarten's node
    // switches databases.
    for (const auto& [button, key] : {std::pair{"tj_xm", "jk_sz"}, std::pair{"xx_yey", "yey"}}) {
        clickToolbar(button);
        // Looks the slot up by window key, so the check does not depend on the order in which the
        // toolbar opened the windows.
        clinic::frmWEB* w = window(st().openSlotOf(key));
        ASSERT_TRUE(w) << key;
        pages.expectWhole(*w->WebEdit, w->windowTitle());
        // Opens the closed branches first, so that the nodes under them are shown when the sweep
        // goes through the tree.
        w->webTree->expandAll();
        pages.sweepTree(w->webTree, *w->WebEdit, [w] { w->webTree_DblClick(); },
                        [](const QString& k) { return k.contains("item2="); });
    }
    // Guards against a sweep that passes because it reached nothing: for each of these titles at
    // least one checked entry must contain it.
    for (const char* title : {"儿童建档管理", "设置体格标准", "所有体检项目大类", "编辑体检大项名称", "幼儿园列表"})
        EXPECT_FALSE(pages.checked.filter(QString::fromUtf8(title)).isEmpty()) << title;
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

TEST_F(Pelrico, ItsStartUpgradesADatabaseOfAnOlderRelease) {
    // The layout is noted before it is made older; it is the one the upgrade must arrive at.
    const QStringList current = testsupport::databaseLayout(admin());
    testsupport::makeOlderLayout(admin());
    // A child stored in the old layout, looked up again at the end: the upgrade has to change the
    // tables and keep their rows.
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('2009030001', '张喆')");
    const QStringList older = testsupport::databaseLayout(admin());
    const QString password = QSettings(platform::programSettingsPath(), QSettings::IniFormat)
                                 .value("database/userPassword")
                                 .toString();
    setIni("database/userPassword", "wrong");
    {
        // The first start is refused by the server and must leave the old layout untouched. The
        // inner block ends this responder before the second start gets its own.
        ScriptedResponder r;
        ASSERT_TRUE(start());
        EXPECT_EQ(testsupport::databaseLayout(admin()), older);
    }
    clinic::destroyWindows();
    clinic::resetState();
    setIni("database/userPassword", password);
    ScriptedResponder r;
    ASSERT_TRUE(start());
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(testsupport::databaseLayout(admin()), current);
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = '2009030001'"), "张喆");
}

// What a check-up save cut short by a crash leaves: the journal row, the
// half-written new check-up and new vaccinations, and the copies of what it
// replaced; and copies of another save that never wrote its row. pelrico's
// start puts the stored check-up back and drops every copy.
TEST_F(Pelrico, ItsStartPutsBackACheckupSaveCutShort) {
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES ('2009030001', '张喆', 1, '2008-03-15')");
    // Row 20 with the value 76 is the half-written new check-up; it has to be gone after the
    // start.
    exec("INSERT INTO checkbodysjtab (id, dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES "
         "(20, '2009-03-20', '2009030001', 1, '76', -1, 1)");
    exec("INSERT INTO jk_yfjz_tab (id, sNo, sValue) VALUES (4, '2009030001', '1,2')");
    // Save a has copies of a value (70) and of an advice row with no value. Save b has a copy (71)
    // but no journal row, so its copy must be dropped without reaching the check-up table.
    exec("INSERT INTO checkbodysjundotab (sSaveId, id, dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck, "
         "sJianKangJianYi) VALUES ('a', 5, '2009-03-20', '2009030001', 1, '70', -1, 1, ''), "
         "('a', 6, '2009-03-20', '2009030001', 9999, NULL, NULL, 1, '多喝水'), "
         "('b', 7, '2009-03-21', '2009030001', 1, '71', -1, 1, '')");
    exec("INSERT INTO jk_yfjz_undotab (sSaveId, id, sNo, sValue) VALUES ('a', 4, '2009030001', '1')");
    // The journal names save a alone, and that is what makes its copies the ones to put back.
    exec("INSERT INTO checkbodysjsavetab (sSaveId, sNo, dCheckTime) VALUES ('a', '2009030001', '2009-03-20')");
    ScriptedResponder r;
    ASSERT_TRUE(start());
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join('|').toStdString();
    // Rows 5 and 6 return under their old ids. CONCAT_WS skips NULL but keeps empty text: row 5
    // with empty advice gives 5:1:70: with a closing colon, and row 6 with a NULL value gives
    // 6:9999:多喝水 with no gap.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT_WS(':', id, iSmallItemID, sValue, sJianKangJianYi) ORDER BY id) "
                     "FROM checkbodysjtab"),
              "5:1:70:,6:9999:多喝水");
    // The vaccination row keeps its id 4, and its value goes from the new 1,2 back to the copied
    // 1.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(id, ':', sValue)) FROM jk_yfjz_tab"), "4:1");
    for (const char* table : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
        EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + table), "0") << table;
}

TEST_F(Pelrico, ToolbarEntriesByRealClicks) {
    storeSettingsAndCatalogue();
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('一园','ya')");
    ScriptedResponder r;
    clinic::frmWEB* home = start();
    ASSERT_TRUE(home);
    clinic::mdiFrmMain* m = clinic::mainWindowIfAny();

    // An empty key stands for a separator, and an empty toolTip for a button that shows its
    // caption as the tip.
    struct Entry {
        QString key, caption, toolTip;
    };
    const QString exportTip =
        "内容导出为网页文件可复制到任意处直接打开打印（仅供打印，如果想进行数据备份，应该在服务器端的导出导入进行）";
    const QList<Entry> expected = {
        {"tj_sjet", "散居体检", ""}, {"tj_xm", "体检项目", "设置体检项目"}, {"", "", ""},
        {"xx_yey", "各幼儿园", ""},  {"xx_zjm", "主界面", ""},              {"", "", ""},
        {"xx_dy", "打印", "直接打印显示的内容"}, {"xx_dcdy", "导出打印", exportTip},
        {"help", "帮助", ""},        {"wenda", "问答", ""},                 {"xx_tc", "退出", ""},
    };
    const QList<QAction*> actions = m->ToolbarHealth->actions();
    // Nine buttons and two separators make 11 entries; the test of both programs' variants counts
    // the same 11 and must change with this list.
    ASSERT_EQ(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        QAction* a = actions[i];
        EXPECT_EQ(a->isSeparator(), expected[i].key.isEmpty());
        if (a->isSeparator())
            continue;
        EXPECT_EQ(a->data().toString(), expected[i].key);
        EXPECT_EQ(a->text(), expected[i].caption);
        // A button without a tool tip of its own shows its caption.
        EXPECT_EQ(a->toolTip(), expected[i].toolTip.isEmpty() ? expected[i].caption : expected[i].toolTip);
        EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_EQ(m->toolbarButton("tj_xm")->whatsThis(), QString("设置体检项目"));

    // 体检项目 twice: one check-item window, listing the catalogue.
    clickToolbar("tj_xm");
    clickToolbar("tj_xm");
    EXPECT_EQ(openWindowsOf("jk_sz"), 1);
    clinic::frmWEB* items = window(2);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->windowTitle(), QString("设置体检项目"));
    // The key is built from the stored ids: item2 is the group and item3 the item, so 头围 (147)
    // stands under group 1 and 左眼视力 (11) under group 2.
    EXPECT_TRUE(treeNode(items->webTree, "item1=4&item2=1&item3=147"));
    EXPECT_TRUE(treeNode(items->webTree, "item1=4&item2=2&item3=11"));

    // 各幼儿园 opens the kindergarten window; its editor reads "更 新".
    clickToolbar("xx_yey");
    EXPECT_EQ(openWindowsOf("yey"), 1);
    clinic::frmWEB* schools = window(3);
    ASSERT_TRUE(schools);
    EXPECT_EQ(schools->windowTitle(), QString("幼儿园列表"));
    // item2 carries the sCode of the row inserted above, here ya.
    EXPECT_TRUE(treeNode(schools->webTree, "item1=2&item2=ya"));
    QString saveCaption;
    r.onDialog([&](QDialog* d) {
        // The caption is copied while the window is open, since rejecting it ends the modal call.
        // If another kind of window opened, the caption would stay empty and the comparison below
        // would fail.
        if (auto* f = dynamic_cast<clinic::frmSchool*>(d))
            saveCaption = f->cmdSave->text();
        d->reject();
    });
    doubleClick(schools, "item1=1");
    EXPECT_EQ(saveCaption, QString("更 新"));

    // 主界面, 帮助 and 问答 do nothing.
    const int windowsBefore = clinic::getWebWindowCount();
    // The kindergarten editor has already added a title to this list, so the check compares with
    // the count before the clicks and not with zero.
    const int dialogsBefore = r.dialogTitles.size();
    for (const char* key : {"xx_zjm", "help", "wenda"})
        clickToolbar(key);
    EXPECT_EQ(clinic::getWebWindowCount(), windowsBefore);
    EXPECT_EQ(r.dialogTitles.size(), dialogsBefore);
    EXPECT_TRUE(r.messages.isEmpty());

    // 散居体检 closes the registration window alone and opens the check-up
    // window, built by this program's tree; the program runs on.
    QPointer<clinic::frmWEB> closed(home);
    clickToolbar("tj_sjet");
    EXPECT_EQ(r.endCount, 0);
    // The window is deleted some time after the click, not within it. The QPointer turns null at
    // that moment, which is what the wait looks for.
    EXPECT_TRUE(waitUntil([&] { return closed.isNull(); }, 5000));
    // The freed slot of the closed window is the one the new window takes.
    EXPECT_EQ(openWindowsOf("jk_sjtj"), 1);
    clinic::frmWEB* checkups = window(1);
    ASSERT_TRUE(checkups);
    EXPECT_NE(checkups, home);
    // Both windows use the key jk_sjtj, so the key cannot tell them apart; the title can, as the
    // registration window was 儿童建档管理.
    EXPECT_EQ(checkups->windowTitle(), QString("散居儿童体检"));
    expectRegistrationTree(checkups->webTree);
    ASSERT_TRUE(waitForPage(checkups));
    EXPECT_EQ(checkups->WebEdit->snapshot().bodyText.trimmed(), welcomeBody());

    // Closing the frame is refused; 退出 ends the program.
    m->close();
    EXPECT_EQ(r.texts(), QStringList{"请按“退出”图标完全退出！"});
    EXPECT_TRUE(m->isVisible());
    // Under the responder the end of the program arrives as an exception, so the test lives on and
    // can count the end that was asked for.
    EXPECT_THROW(clickToolbar("xx_tc"), platform::ui::ProgramEnded);
    EXPECT_EQ(r.endCount, 1);
}

TEST_F(Pelrico, TreeNodesOpenTheirWindowsModally) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    struct Case {
        const char* key;
        const char* title;  // of the window it opens; nullptr: it opens nothing
    } cases[] = {
        {"item1=2", nullptr},
        {"item1=2&item2=1", "儿童建档"},
        {"item1=2&item2=2", "儿童档案修改"},
        {"item1=2&item2=3", "换卡或补卡"},
        {"item1=2&item2=4", "儿童档案列表"},
        {"item1=3", nullptr},
        {"item1=3&item2=4", "常用数据设置"},
    };
    bool modal = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Titles are cleared for each node, so the comparison below sees what this node opened and
        // nothing from the one before.
        r.dialogTitles.clear();
        // Reset for each node; otherwise a true left by an earlier window would pass for one whose
        // handler never ran.
        modal = false;
        if (c.title)
            r.onDialog([&](QDialog* d) {
                modal = d->isModal();
                d->reject();
            });
        doubleClick(w, c.key);
        EXPECT_EQ(r.dialogTitles, c.title ? QStringList{c.title} : QStringList{});
        if (c.title)
            EXPECT_TRUE(modal);
        // The page on the right stays the welcome page.
        EXPECT_EQ(w->WebEdit->snapshot().bodyText.trimmed(), welcomeBody());
    }
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join('|').toStdString();

    // A second build of the tree leaves the seven nodes.
    QString page;
    // Runs the tree's procedure by name a second time on the tree already filled. Were the nodes
    // simply added again, the size check would find 14 instead of 7.
    ASSERT_TRUE(st().procedures.call("init_jk_sjtj_tree", &page));
    expectRegistrationTree(w->webTree);
}

// The program's own main, as the run command starts it, reaches its first
// page: the exit after the first page ends it with 0.
TEST_F(Pelrico, TheProgramReachesItsFirstPage) {
    QProcess p;
    // Starts from the environment of the test run and adds one variable, so the child process
    // otherwise sees the same settings as the test.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("VANTO_QUIT_AFTER_FIRST_PAGE", "1");
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VANTO_PELRICO), {});
    // False if the program cannot be started as well as if it is still running after two minutes.
    // The exit code below means something only together with a normal exit.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    QFile page(platform::appFolder() + "/appWeb/temp.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The page file holds ANSI bytes, so it is decoded before the Chinese text is looked for.
    EXPECT_TRUE(platform::fromAnsi(page.readAll()).contains(welcomeBody()));
}

// The variants one program's start installs are the ones in force: pelmora's
// start after pelrico's puts pelmora's back.
TEST_F(Pelrico, EachProgramsStartInstallsItsOwnVariants) {
    struct Case {
        const char* program;
        // The start function is held as a pointer, so one loop can run both programs in the same
        // process, pelrico first and pelmora on top of what it installed.
        void (*startFn)();
        const char* saveCaption;
        int toolbarEntries;
        QString firstNode;
        int headItem;
    } cases[] = {
        {"pelrico", registration::startPelrico, "更 新", 11, "儿童管理", 147},
        {"pelmora", clinic::startPelmora, "保 存", 10, "散居儿童体检", 167},
    };
    // pelrico needs neither this row nor the log-on setting, as the other tests start it without
    // them; they are here for pelmora's start.
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')");
    platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ScriptedResponder r;
        c.startFn();
        clinic::frmWEB* w = window(1);
        ASSERT_TRUE(w);
        EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join('|').toStdString();
        EXPECT_EQ(clinic::mainWindowIfAny()->ToolbarHealth->actions().size(), c.toolbarEntries);
        EXPECT_EQ(w->webTree->topLevelItem(0)->text(0), c.firstNode);
        EXPECT_EQ(clinic::checkupRules().headItem, c.headItem);
        // The window is only constructed, not shown: its save caption is already set by then,
        // according to the variant in force.
        clinic::frmSchool school;
        EXPECT_EQ(school.cmdSave->text(), QString(c.saveCaption));
        clinic::destroyWindows();
        clinic::resetState();
    }
}

// The page engine is built into both programs, but no start-up step reads
// its definitions and no window's tree leads to its pages: a definition file
// that does not parse goes unnoticed.
TEST_F(Pelrico, NeitherProgramLoadsThePageDefinitionsNorLeadsToTheirPages) {
    struct Case {
        const char* program;
        void (*startFn)();
    } cases[] = {{"pelmora", clinic::startPelmora}, {"pelrico", registration::startPelrico}};
    exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('adm','')");
    platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
    const QString data = platform::appFolder() + "/data/";
    for (const char* f : {"broken.xml", "delete.xml"}) {
        QFile file(data + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The tags are left open on purpose, so any step that parsed these files would run into an
        // error instead of finding an empty list.
        file.write("<allquerys><query name='x'");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ScriptedResponder r;
        c.startFn();
        ASSERT_TRUE(window(1));
        for (const char* key : {"jk_sjtj", "jk_sz", "yey"})
            clinic::newFrmWeb(key, key, true, QString());
        EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join('|').toStdString();
        EXPECT_TRUE(clinic::pageengine::queryDefs().isEmpty());
        EXPECT_TRUE(clinic::pageengine::deleteRules().isEmpty());
        int trees = 0;
        for (int i = 1; i <= clinic::getWebWindowCount(); ++i) {
            clinic::frmWEB* w = window(i);
            if (!w || st().webFormSlots[i].inUse != 1)
                continue;
            ++trees;
            for (const Node& n : nodes(w->webTree))
                EXPECT_FALSE(n.key.contains("methodName", Qt::CaseInsensitive)) << n.key.toStdString();
        }
        // Three keys were asked for and three trees are expected, although the start had already
        // opened a window: asking for jk_sjtj again must not add a second one. The count also
        // shows that the loop above did look at trees.
        EXPECT_EQ(trees, 3);
        clinic::destroyWindows();
        clinic::resetState();
    }
}

// getAppParam on the rows of appParamTab, outside the start-up.
class PelricoParams : public clinic::testing::ConnectedTest {};

TEST_F(PelricoParams, ReadsItsThreeRowsOnly) {
    // The models are preset to 9 and the hospital to preset, so those values in a row mean
    // untouched. A value that is no number does not count as untouched: with abc the model ends at
    // 0, not 9.
    struct Case {
        const char* what;
        QStringList rows;  // name=value; a value "NULL" stores NULL
        int slModel, whModel;
        QString hospital;
        // The stored value the error window names as left out; none: no window.
        QString leftOut = QString();
    } cases[] = {
        {"names ignore case", {"isLmodel=1", "IWEIGHTHEIGHT=4", "shistolname=一院"}, 1, 4, "一院"},
        {"3.0 and blanks around 3", {"iWeightHeight=3.0", "iSLModel= 3 "}, 3, 3, "preset"},
        {"a value that is no number is named and left out", {"iWeightHeight=abc"}, 9, 0, "preset",
         "表appParamTab中sParamName为iWeightHeight的行，sParamValue的值“abc”"},
        {"the last row of a name wins", {"iWeightHeight=2", "iWeightHeight=5", "sHistolName=NULL"}, 9, 5, ""},
        {"no rows: no defaults", {}, 9, 9, "preset"},
        {"rows of other programs are skipped",
         {"iYingYangModel=2", "sCompany=别处", "sTel=1", "iSLModel2=4"}, 9, 9, "preset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM appParamTab");
        for (const QString& row : c.rows) {
            // Takes everything after the first equals sign, blanks included, so the row with
            // blanks around its 3 reaches the database as written.
            const QString value = row.section('=', 1);
            // An invalid QVariant is bound as SQL NULL. For the hospital name the NULL row must
            // give an empty text, not keep the preset.
            exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES (?, ?)",
                 {row.section('=', 0, 0), value == "NULL" ? QVariant() : QVariant(value)});
        }
        st().slModel = 9;
        st().whModel = 9;
        st().yingYangModel = 0;
        st().hospitalName = "preset";
        ScriptedResponder r;
        QStringList reports;
        // Registered before the call, because the error window runs inside getAppParam; the report
        // has to be read before the window is rejected.
        r.onAnyErrorWindow([&](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d)) {
                reports << w->reportText;
                EXPECT_EQ(w->cmdDBR, nullptr);  // a setting to correct, no damaged database
            }
            d->reject();
        });
        registration::getAppParam();
        if (c.leftOut.isEmpty()) {
            EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join('|').toStdString();
        } else {
            EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].startsWith("在modMain 的 getAppParam()中发生如下错误：")) << reports[0].toStdString();
            EXPECT_TRUE(reports[0].contains("数据库中保存的下列数值程序不能使用，已略去")) << reports[0].toStdString();
            EXPECT_TRUE(reports[0].contains(c.leftOut)) << reports[0].toStdString();
        }
        EXPECT_EQ(st().slModel, c.slModel);
        EXPECT_EQ(st().whModel, c.whModel);
        EXPECT_EQ(st().hospitalName, c.hospital);
        EXPECT_EQ(st().yingYangModel, 0);
        EXPECT_TRUE(st().companyName.isEmpty());
        EXPECT_TRUE(st().companyTel.isEmpty());
    }
}

TEST_F(PelricoParams, AnImportRunsPelricosLoaderAndAFailureIsReported) {
    exec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iWeightHeight','4'),('sCompany','别处')");
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (1,'体格检查')");
    // The loader is a global hook that mainSub calls through. It is kept here and put back below,
    // so later tests in the same process find the one they expect.
    clinic::AppParamLoader previous = clinic::programGetAppParam;
    clinic::programGetAppParam = registration::getAppParam;
    ScriptedResponder r;
    clinic::mainSub();
    EXPECT_EQ(st().whModel, 4);
    EXPECT_TRUE(st().companyName.isEmpty());  // pelmora's loader would fill it
    EXPECT_TRUE(r.dialogTitles.isEmpty());

    QString report;
    r.onDialog([&](QDialog* d) {
        if (auto* w = qobject_cast<common::frmErr*>(d))
            report = w->reportText;
        d->reject();
    });
    // Without the table the select itself fails, which leads to the error report instead of an
    // empty result.
    exec("DROP TABLE appParamTab");
    registration::getAppParam();
    clinic::programGetAppParam = previous;
    EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
    EXPECT_TRUE(report.startsWith("在modMain 的 getAppParam()中发生如下错误：")) << report.toStdString();
    EXPECT_TRUE(report.contains("[相关sql]select sParamName,sParamValue from appParamTab"));
    // A failed read leaves the 4 loaded by mainSub in place; the settings are not reset when the
    // query cannot run.
    EXPECT_EQ(st().whModel, 4);
}

}  // namespace
