/*
 * Exercises the page windows as a user would: a test starts the program, puts a page into the
 * embedded browser, clicks a link or a tree node, and checks which registered procedure ran, with
 * which arguments, and what was shown or stored. The shared program state ties the two sides
 * together: tests register procedures and set window keys and parameters there, by a window index
 * that starts at 1, before the click that needs them. Clicks inside a page take effect later, so
 * tests wait for a title, a message or a condition before they compare. A scripted responder
 * records messages and answers dialogs; the tests of the real dialogs run without one and answer
 * from timers. The layout tests are plain arithmetic.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/pages.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "clinic/testing/pagewindowtest.h"
#include "common/html.h"
#include "common/pages.h"
#include "common/splitter.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QFile>
#include <QMdiArea>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QTreeWidgetItemIterator>

using browsertest::runInPage;
using browsertest::userClick;
using browsertest::loadTimeoutMs;
using browsertest::waitUntil;
using testsupport::ScriptedResponder;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing page file shows up as a
// failed comparison. The bytes are decoded from the ANSI code page, which lets the expected texts
// be written as ordinary strings.
QString readAnsi(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? platform::fromAnsi(f.readAll()) : QString();
}

// One tree item taken out of the widget, so that a whole tree can be compared as a flat list.
struct Node {
    QString text, key;
    int depth;
};

// The iterator visits a parent before its children and goes into collapsed branches too. The list
// therefore has the order of a fully expanded tree, and tests may address nodes by index.
QList<Node> nodes(QTreeWidget* t) {
    QList<Node> out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        int d = 0;
        // Counts the ancestors: a top-level item gets 0, its child 1, a grandchild 2.
        for (auto* p = (*it)->parent(); p; p = p->parent())
            ++d;
        // The key is kept under Qt::UserRole of column 0. A test that adds a node by hand has to
        // store its key in the same place.
        out << Node{(*it)->text(0), (*it)->data(0, Qt::UserRole).toString(), d};
    }
    return out;
}

using clinic::testing::treeNode;

class PageWindows : public clinic::testing::PageWindowTest {
protected:
    // The base fixture goes first, then the catalogue is registered. The test bodies add their own
    // procedures after both.
    void SetUp() override {
        PageWindowTest::SetUp();
        clinic::registerCatalogue();
    }
    // An index without a window gives a null pointer, so callers check the result before they use
    // it.
    clinic::frmWEB* window(int i) { return st().webForms.value(i); }
    // Builds a complete page. Tests recognise the next page by its title, so a page that a click
    // leads to needs a title other than that of the page it replaces.
    static QString page(const QString& title, const QString& body) {
        return common::htmlHead(title, 90, "#ffffff") + body + common::htmlTail();
    }
};

TEST_F(PageWindows, MainStartsIntoTheMainWindowWithTreeAndWelcomePage) {
    // The responder is created before start(), so that a message raised during the start is
    // recorded here and the check for no messages covers it.
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    EXPECT_TRUE(r.messages.isEmpty());
    ASSERT_TRUE(clinic::mainWindowIfAny());
    EXPECT_TRUE(clinic::mainWindowIfAny()->isVisible());
    EXPECT_EQ(clinic::getWebWindowCount(), 1);
    EXPECT_EQ(st().currentWebIndex, 1);
    EXPECT_EQ(w->windowTitle(), QString("散居儿童体检"));
    const QList<Node> n = nodes(w->webTree);
    const QStringList expected = {"散居儿童体检", "新增散居体检", "体检历史", "体检跟踪服务",
                                  "设置", "体检年龄设置", "预防接种规则设置", "儿童发育保健营养指导设置"};
    // Asserted and not merely expected, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(n.size(), expected.size());
    for (int i = 0; i < n.size(); ++i)
        EXPECT_EQ(n[i].text, expected[i]);
    // Keys number the nodes by level: index 3 is the third child under item1=1. The second
    // top-level node is item1=3, not 2, so a key cannot be worked out from the position; item1=2
    // turns up in the kindergarten window's tree.
    EXPECT_EQ(n[3].key, QString("item1=1&item2=3"));
    EXPECT_EQ(n[7].key, QString("item1=3&item2=3"));
    EXPECT_TRUE(w->webTree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(w->webTree->topLevelItem(1)->isExpanded());

    const QString welcome = common::htmlHead("散居儿童体检", QString(), QString(), 90, "#F7F7F7", false, false) +
                            "欢迎进入“散居儿童健康体检”系统！<br>";
    // Both page files hold the same text after the start, each closed by one line break that the
    // built HTML does not contain.
    EXPECT_EQ(readAnsi(platform::appFolder() + "/appWeb/temp.htm"), welcome + "\r\n");
    EXPECT_EQ(readAnsi(platform::appFolder() + "/appWeb/temp1.htm"), welcome + "\r\n");
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("散居儿童体检"));
    EXPECT_TRUE(w->WebEdit->snapshot().bodyText.contains("欢迎进入"));
    EXPECT_TRUE(w->loadedCopy()->snapshot().loaded);
    EXPECT_EQ(w->webEdit1->snapshot().title, QString("散居儿童体检"));
}

TEST_F(PageWindows, BindingFollowsTheRules) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // Each element tests one condition. Buttons need an id, must not be submit buttons, and are
    // skipped when the id starts with noaction in any case; NOACTIO is one letter short of that
    // and is bound. Links need an id and an href, and the name noname leaves them out: l2 and the
    // link without id fail, l4 with another name passes, dup and l5 have no href.
    show(w, page("b",
                 "<form name=f id=f>"
                 "<input type=button id=updateHistolNameOKID value=x>"
                 "<input type=submit id=submitID value=x>"
                 "<input type=button id=NOACTIONx value=x><input type=button id=noActionY value=x>"
                 "<input type=button id=NOACTIO value=x><input type=button value=noid>"
                 "</form>"
                 "<a href='javascript:noAction();' id=l1 value='a=1'>1</a>"
                 "<a href='javascript:noAction();' id=l2 name=noname value='a=2'>2</a>"
                 "<a href='javascript:noAction();' name=x value='a=3'>3</a>"
                 "<a href='javascript:noAction();' id=l4 name=other value='a=4'>4</a>"
                 "<a id=dup>d1</a><a id=dup>d2</a><a id=l5 value='a=5'>5</a>"));
    // The ids are compared as an ordered list, so the order of the elements in the page counts as
    // well.
    EXPECT_EQ(w->boundIds(), (QStringList{"updateHistolNameOKID", "NOACTIO", "l1", "l4"}));
}

TEST_F(PageWindows, TreeDoubleClickOpensItsWindowAndResetsTheParameters) {
    ScriptedResponder r;
    QStringList opened;
    st().windows.add("frmTJH", [&] { opened << "frmTJH"; });
    st().windows.add("frmSJ", [&] { opened << "frmSJ"; });
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // Two parameters are planted first, so that the reset is visible in the size as well as in the
    // content.
    st().webFormParams[1].params = {{"x", "1"}, {"y", "2"}};
    w->webTree->setCurrentItem(treeNode(w->webTree, "item1=1&item2=2"));
    // This time the signal is emitted, which also covers its connection. The later steps call the
    // handler directly; it takes no item, so the current item has to be set before it.
    emit w->webTree->itemDoubleClicked(w->webTree->currentItem(), 0);
    EXPECT_EQ(opened, QStringList{"frmTJH"});
    // A reset leaves one entry with an empty name, not an empty list. The count drops from 2 to 1.
    ASSERT_EQ(st().webFormParams[1].params.size(), 1);
    EXPECT_EQ(st().webFormParams[1].params[0].name, QString());
    w->webTree->setCurrentItem(treeNode(w->webTree, "item1=1"));
    w->webTree_DblClick();  // a top-level node opens nothing
    w->webTree->setCurrentItem(treeNode(w->webTree, "item1=1&item2=1"));
    w->webTree_DblClick();
    EXPECT_EQ(opened, (QStringList{"frmTJH", "frmSJ"}));
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(PageWindows, PageClicksReachTheDispatcherWithTheirPairsAndShowTheNextPage) {
    ScriptedResponder r;
    QVariantList editArgs, storeArgs;
    st().pageProcedures.add("editBigItem", [&](const QVariantList& a) {
        // The arguments are copied out for the checks further down. The returned HTML becomes the
        // next page of the window that was clicked.
        editArgs = a;
        return page("编辑",
                    common::htmlForm(common::actionFormDef("updateBigItem"),
                                     {{"名称", common::htmlInput("text", "sName", "sNameID", "王'<&", 16, 10, false, "")},
                                      {"组", common::htmlSelect("iTeacher", {{"0", "儿童"}, {"1", "老师"}}, "1", "")},
                                      {"x", "<input type=checkbox name=chk value=a checked><input type=checkbox name=chk value=b>"
                                            "<input type=checkbox name=chk value=c checked>"},
                                      {"HIDDEN", common::htmlInput("hidden", "id", "idID", "7", 0, 0, false, "")},
                                      {"HIDDEN", common::htmlInput("hidden", "action", "actionID", "updateBigItem", 0, 0, false, "")}},
                                     20, 1));
    });
    st().pageProcedures.add("addOrUpdateBigItem", [&](const QVariantList& a) {
        storeArgs = a;
        return page("列表", "done");
    });
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // the same window key as the catalogue window
    st().webFormSlots[1].windowKey = "jk_sz";
    // The link carries its pairs in the value attribute, and the window key set above decides
    // which actions are understood. Here the action listHealthBigItemEdit leads to the procedure
    // editBigItem.
    show(w, page("大项目", "<a href='javascript:noAction();' id=editID7 value='action=listHealthBigItemEdit&id=7'>修改</a>"));
    ASSERT_EQ(w->boundIds(), QStringList{"editID7"});
    userClick(*w->WebEdit, "editID7");
    ASSERT_TRUE(waitForTitle(w, "编辑"));
    // Only the id is passed on to the procedure. The action pair stays behind in the window's
    // parameters, as the next check shows.
    EXPECT_EQ(editArgs, QVariantList{7});
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "action", true), QString("listHealthBigItemEdit"));
    EXPECT_EQ(readAnsi(platform::appFolder() + "/appWeb/temp1.htm"), st().pageHtml1 + "\r\n");

    // the typed name, with a character outside GB2312, comes back from the page
    EXPECT_EQ(w->WebEdit->snapshot().find("sName")->value, QString("王'<&"));
    runInPage(*w->WebEdit, "document.getElementById('sNameID').value = '张喆'; true");
    userClick(*w->WebEdit, "updateBigItemOKID");
    ASSERT_TRUE(waitForTitle(w, "列表"));
    // The procedure gets name, group and id in its own order, and the check boxes are not among
    // them. The name is the one typed by script, the 1 is the preselected group, and the 7
    // travelled through the hidden field.
    EXPECT_EQ(storeArgs, (QVariantList{QString("张喆"), 1, 7}));
    const auto& click = w->lastClick();
    QStringList names;
    for (const auto& f : click.fields)
        names << f.first + "=" + f.second;
    // Fields are listed in form order. The three check boxes share a name and become one pair: a
    // and c are checked and joined by a comma, b is left out.
    EXPECT_EQ(names, (QStringList{"sName=张喆", "iTeacher=1", "chk=a,c", "id=7", "action=updateBigItem"}));
    // merged: the form's pairs replaced the link's, the window keeps both kinds
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "action", true), QString("updateBigItem"));
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "sName", true), QString("张喆"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(PageWindows, KindergartenDatabaseRefusesChangesButShowsPages) {
    ScriptedResponder r;
    // Counters and not flags, so that a procedure called twice would be noticed too.
    int edits = 0, stores = 0;
    st().pageProcedures.add("editBigItem", [&](const QVariantList&) { ++edits; return page("编辑", "e"); });
    st().pageProcedures.add("addOrUpdateBigItem", [&](const QVariantList&) { ++stores; return QString(); });
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    st().webFormSlots[1].windowKey = "jk_sz";
    // From here the current database is a kindergarten's. The same window and link format are used
    // as for the catalogue, so the database name is what makes the difference to the outcome.
    st().currentDbName = "yey01";
    show(w, page("p", "<a href='javascript:noAction();' id=a1 value='action=addBigItem&sName=x'>add</a>"
                      "<a href='javascript:noAction();' id=a2 value='action=listHealthBigItemEdit&id=1'>edit</a>"));
    userClick(*w->WebEdit, "a1");
    // A refused click brings no new page, so the wait is for the message and not for a title.
    ASSERT_TRUE(waitUntil([&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts()[0], QString("【青禾版】只可以查看幼儿园的儿保数据，如果需要增删改，幼儿园应该用【青苗版】，更符合幼儿园的工作规范。"));
    EXPECT_EQ(stores, 0);
    userClick(*w->WebEdit, "a2");
    ASSERT_TRUE(waitForTitle(w, "编辑"));
    EXPECT_EQ(edits, 1);
    // The second way into the dispatcher, a page-engine method given by methodName, has to be
    // refused with the same text as the action above.
    show(w, page("p", "<a href='javascript:noAction();' id=a3 value='methodName=addQueryHTML'>m</a>"));
    userClick(*w->WebEdit, "a3");
    ASSERT_TRUE(waitUntil([&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.texts()[1], r.texts()[0]);
    // the defaults of a page-engine call stay set after the refusal
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "listMethodName", true), QString("listQueryHTML"));
}

TEST_F(PageWindows, UnknownPageMethodAndEmptyPairsGiveTheDispatchersError) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // The recordset is opened on purpose before the click. The last check can then show that the
    // error path closes it; without this line it would hold from the start.
    st().dbRecordset.open("select 1", st().dbConnection);
    show(w, page("p", "<a href='javascript:noAction();' id=m value='methodName=noSuchMethod'>m</a>"));
    userClick(*w->WebEdit, "m");
    ASSERT_TRUE(waitUntil([&] { return r.messages.size() == 1; }));
    // The error number and its text follow the prefix without any separator.
    EXPECT_EQ(r.texts()[0], QString("发生错误！438对象不支持该属性或方法"));
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(PageWindows, ABodyOfTrueLoadsThePageFileAgain) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // The page file gets new content while the browser still shows the welcome page. It has to be
    // written before navigate(), because the answer page makes the window read it.
    common::writePageFile(common::pageFilePath(true), page("真的页面", "x"));
    const QString answer = platform::appFolder() + "/appWeb/answer.htm";
    // The file holds nothing but the word, without any markup, and in capitals. The title awaited
    // below belongs to the page file, so it can appear only if the window went on from the answer
    // to that file.
    common::writePageFile(answer, "TRUE");
    w->WebEdit->navigate(answer);
    EXPECT_TRUE(waitForTitle(w, "真的页面"));
}

// A responder whose message box runs its own event loop, as a real one does,
// while the user clicks the page again.
class BusyResponder : public ScriptedResponder {
public:
    std::function<void()> whileOpen;
    // The base class records the message and picks the answer first; the callback then runs while
    // the caller is still waiting in message(). The answer is therefore not affected by what the
    // callback does.
    platform::ui::Answer message(const platform::ui::Message& m) override {
        auto a = ScriptedResponder::message(m);
        if (whileOpen) {
            // The callback is taken out of the member before it runs, as it is meant for one
            // message box. The test reads an empty whileOpen as the sign that the box was reached.
            auto f = std::move(whileOpen);
            f();
        }
        return a;
    }
};

TEST_F(PageWindows, AClickWhileAMessageBoxIsOpenIsDropped) {
    BusyResponder r;
    int calls = 0;
    // Declared ahead of start() because the callback set further down captures it by reference.
    clinic::frmWEB* w = nullptr;
    st().pageProcedures.add("editBigItem", [&](const QVariantList&) {
        ++calls;
        // Keeps the first click inside its procedure: the responder runs whileOpen from here, so
        // the second click happens before the first has returned.
        platform::ui::message("请稍等");
        return QString();
    });
    w = start();
    ASSERT_TRUE(w);
    st().webFormSlots[1].windowKey = "jk_sz";
    show(w, page("p", "<a href='javascript:noAction();' id=e1 value='action=listHealthBigItemEdit&id=1'>e</a>"));
    r.whileOpen = [&] {
        userClick(*w->WebEdit, "e1");
        // Clicks arrive through the event loop. These 300 ms give the second click time to reach
        // the window while the message is still open.
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    };
    userClick(*w->WebEdit, "e1");
    ASSERT_TRUE(waitUntil([&] { return calls >= 1 && !r.whileOpen; }));
    // A further 200 ms after the box has closed. A click that had been queued instead of dropped
    // would run now and raise calls to 2.
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(calls, 1);
}

TEST_F(PageWindows, RegistryReusesSlotsAndClosesByKey) {
    ScriptedResponder r;
    EXPECT_EQ(clinic::getWebWindowCount(), 0);
    clinic::frmWEB* first = start();
    ASSERT_TRUE(first);
    clinic::newFrmWeb("jk_sz", "设置体检项目", true, QString());
    EXPECT_EQ(clinic::getWebWindowCount(), 2);
    clinic::frmWEB* sz = window(2);
    // Marks the parameters of slot 2, so that the checks below can tell whether they outlive the
    // window that used the slot.
    st().webFormParams[2].params = {{"kept", "1"}};
    // The key is open already and no close key is given, so the existing window is brought up
    // again: same pointer, same count, and the first title stays.
    clinic::newFrmWeb("jk_sz", "另一个标题", true, QString());
    EXPECT_EQ(clinic::getWebWindowCount(), 2);
    EXPECT_EQ(window(2), sz);
    EXPECT_EQ(sz->windowTitle(), QString("设置体检项目"));
    EXPECT_EQ(st().currentWebIndex, 2);

    // closing the key's own window by its close key frees the slot; the new
    // window goes there and keeps the slot's parameters
    clinic::newFrmWeb("yey", "幼儿园列表", true, "yey");
    EXPECT_EQ(clinic::getWebWindowCount(), 3);
    // The close key removes the jk_sz window from slot 2 and the new window moves in, so the count
    // stays at 3. The yey call before it had no yey window to close and raised the count from 2 to
    // 3.
    clinic::newFrmWeb("xx", "x", true, "jk_sz");
    EXPECT_EQ(clinic::getWebWindowCount(), 3);
    EXPECT_EQ(st().webFormSlots[2].windowKey, QString("xx"));
    EXPECT_EQ(st().webFormParams[2].params.value(0).name, QString("kept"));
    ASSERT_EQ(r.texts(), QStringList{"没找到相关模块！"});  // no tree builder for xx
    // Closing through the registry must not end the program. That sets it apart from closing a
    // page window directly, which does.
    EXPECT_EQ(r.endCount, 0);

    // the check-up window reopened by its own close key: a fresh window, same slot
    clinic::frmWEB* old = window(1);
    clinic::newFrmWeb("jk_sjtj", "散居儿童体检", true, "jk_sjtj");
    EXPECT_NE(window(1), nullptr);
    EXPECT_NE(window(1), old);
    EXPECT_EQ(clinic::getWebWindowCount(), 3);

    // The key is given in capitals although the tree stores it in lower case, so the lookup has to
    // ignore case. The other top-level node stays white.
    clinic::highlightTreeNode(1, "ITEM1=1");
    EXPECT_EQ(treeNode(window(1)->webTree, "item1=1")->background(0).color(), QColor(192, 192, 255));
    EXPECT_EQ(treeNode(window(1)->webTree, "item1=3")->background(0).color(), QColor(Qt::white));
}

TEST_F(PageWindows, ClosingAPageWindowEndsTheProgramButTheMainWindowRefuses) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // The main window answers close() with a hint and stays open. A page window's close() ends the
    // program, which under the responder appears as the exception ProgramEnded and a raised
    // endCount.
    clinic::mainWindowIfAny()->close();
    EXPECT_EQ(r.texts(), QStringList{"请按“退出”图标完全退出！"});
    EXPECT_TRUE(clinic::mainWindowIfAny()->isVisible());
    EXPECT_THROW(w->close(), platform::ui::ProgramEnded);
    EXPECT_EQ(r.endCount, 1);
    EXPECT_THROW(clinic::mainWindowIfAny()->toolbarButton("xx_tc")->trigger(), platform::ui::ProgramEnded);
}

TEST_F(PageWindows, PrintPreviewHintAndNoWindowMessages) {
    ScriptedResponder r;
    // Gets the main window without start(), so there is no page window yet. Action 1 is print
    // preview and action 2 is save-as, and each has its own message for that case.
    clinic::mdiFrmMain& m = clinic::mainWindow();
    m.webAction(1);
    m.webAction(2);
    EXPECT_EQ(r.texts(), (QStringList{"当前无内容供“打印预览”！", "当前无内容供“另存为”！"}));
    // Drops the two messages from above, so that the counts below concern the print hint alone.
    r.messages.clear();
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->loadedCopy()->snapshot().loaded);
    // Queued for the hint that comes with the preview. After this answer the setting tellprint
    // reads -1, and the second preview below brings no hint.
    r.answer(platform::ui::Answer::No);
    bool previewed = false;
    QSize previewSize;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    // A handler serves one dialog, so the second preview gets its own further down. The handler
    // must close the dialog, since the code that opened it waits for that; the captured values can
    // be read as soon as trigger() returns.
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        previewSize = d->size();
        if (auto* p = d->findChild<QPrintPreviewWidget*>())
            zoom = p->zoomMode();
        d->reject();
    });
    m.toolbarButton("xx_dy")->trigger();
    EXPECT_TRUE(previewed);
    // Most of the screen, the page fitted to its width.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Integer arithmetic on the available area: with 1000 units of width the dialog has to be at
    // least 800 wide.
    EXPECT_GE(previewSize.width(), screen.width() * 8 / 10);
    EXPECT_GE(previewSize.height(), screen.height() * 8 / 10);
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("在打印预览页上点击"));
    EXPECT_EQ(platform::settings::get("tolvan", "vanto", "tellprint"), QString("-1"));
    r.onDialog([](QDialog* d) { d->reject(); });
    m.webAction(1);
    EXPECT_EQ(r.messages.size(), 1);  // no hint the second time

    const QString saved = env->path("saved.htm");
    // Gives the save-as dialog its file name in advance. The saved file is then read back and
    // searched for the welcome text.
    r.fileNameValue(saved);
    m.webAction(2);
    EXPECT_TRUE(readAnsi(saved).contains("欢迎进入"));
}

TEST_F(PageWindows, ReportWindowShowsThePageAndOpensThePrintPreview) {
    ScriptedResponder r;
    bool previewed = false;
    QString title;
    // The handlers are used in the order in which they were added: this one for the report window,
    // the next for the preview. The preview opens from the click inside this handler, so the
    // second runs while the first is still active.
    r.onDialog([&](QDialog* d) {
        // An ASSERT inside the handler leaves just the lambda, not the test. The checks after
        // showReport() then fail because title and previewed were not set.
        auto* w = qobject_cast<clinic::frmWEB_C*>(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(browsertest::waitLoaded(*w->WebEdit));
        title = w->WebEdit->snapshot().title;
        w->cmdPrint->click();
        d->reject();
    });
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        d->reject();
    });
    clinic::frmWEB_C::showReport(page("体检报告", "<p>张喆</p>"));
    EXPECT_EQ(title, QString("体检报告"));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(r.dialogTitles.value(0), QString("窗体"));
    clinic::frmWEB_C::showReport(QString());  // an empty report shows nothing
    // Still the two dialogs of the first report, the report window and its preview.
    EXPECT_EQ(r.dialogTitles.size(), 2);
}

// The report window's own clicks fill fields of the page shown in the page
// window and close it: selUser writes the user name into the named field,
// selYPSNO the number and, for a number jk_ypgl holds, its name and maker.
// Any other action leaves the window open.
TEST_F(PageWindows, ReportWindowClicksFillThePageWindowsFields) {
    exec("INSERT INTO jk_ypgl (sNo, sName, sCompany) VALUES ('Y01', '乙肝疫苗', '沐城生物'), ('Y02', 'x', NULL)");
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    show(w, page("表单", "<form name=f><input name=target id=target value='旧'><input name=sNo id=sNo value=''>"
                         "<input name=sName id=sName value='名'><input name=sCompany id=sCompany value='厂'></form>"));
    // Reads the current value from the live page, so it sees what a click in the report window
    // wrote there.
    const auto field = [&](const char* id) {
        return runInPage(*w->WebEdit, QString("document.getElementById('%1').value").arg(id)).toString();
    };
    // Two of the actions are spelled in other cases, SELUSER and SelYpsNo, and are expected to
    // work like their usual forms.
    const QString report = page("选择", "<a href='javascript:noAction();' id=u1 value='action=selUser&fieldName=target&fieldName=other&username=王喆'>u</a>"
                                        "<a href='javascript:noAction();' id=u2 value='action=SELUSER&fieldName=&username=x'>e</a>"
                                        "<a href='javascript:noAction();' id=y1 value='action=selYPSNO&fieldName=f&sNo=Y01'>y</a>"
                                        "<a href='javascript:noAction();' id=y2 value='action=SelYpsNo&fieldName=f&sNo=Y99'>n</a>"
                                        "<a href='javascript:noAction();' id=o1 value='action=other&fieldName=target'>o</a>");
    // Clicks id in a fresh report window; true when the click closed it.
    const auto clickInReport = [&](const QString& id) {
        bool closed = false;
        r.onDialog([&](QDialog* d) {
            auto* c = qobject_cast<clinic::frmWEB_C*>(d);
            ASSERT_TRUE(c);
            // A click made before the link is bound would have no effect, so the handler waits for
            // the id in the bound list and for an idle browser.
            ASSERT_TRUE(waitUntil([&] { return c->boundIds().contains(id) && c->WebEdit->isIdle(); }));
            userClick(*c->WebEdit, id);
            // The links that close the window end this wait early. For o1 the window is expected
            // to stay, which means waiting out the whole time, so it gets 1.5 seconds instead of
            // the full load timeout.
            closed = waitUntil([&] { return !c->isVisible(); }, id == "o1" ? 1500 : loadTimeoutMs);
        });
        clinic::frmWEB_C::showReport(report);
        return closed;
    };
    EXPECT_TRUE(clickInReport("u1"));  // the first fieldName counts
    EXPECT_EQ(field("target"), QString("王喆"));
    EXPECT_TRUE(clickInReport("u2"));  // no field named: closes, changes nothing
    EXPECT_EQ(field("target"), QString("王喆"));
    EXPECT_TRUE(clickInReport("y1"));
    EXPECT_EQ(field("sNo"), QString("Y01"));
    EXPECT_EQ(field("sName"), QString("乙肝疫苗"));
    EXPECT_EQ(field("sCompany"), QString("沐城生物"));
    EXPECT_TRUE(clickInReport("y2"));  // a number jk_ypgl does not hold: the number only
    EXPECT_EQ(field("sNo"), QString("Y99"));
    EXPECT_EQ(field("sName"), QString("乙肝疫苗"));
    EXPECT_EQ(field("sCompany"), QString("沐城生物"));
    EXPECT_FALSE(clickInReport("o1"));  // another action: the window stays open
    EXPECT_EQ(field("target"), QString("王喆"));
    EXPECT_TRUE(r.texts().isEmpty());
    // The lookup in jk_ypgl must not leave the shared recordset open, whether or not the number
    // was found.
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(PageWindows, KindergartenAndSettingsTrees) {
    ScriptedResponder r;
    // b is inserted before a, yet the tree is expected to list a first. This shows that the nodes
    // are sorted and do not follow the order of insertion.
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('b园','yb'),('a园','ya')");
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iTeacher) VALUES (1,'体格',0),(2,'老师组',1),(3,'空',0)");
    // Item 11 has iHidden set to 1 and has to be missing from the tree, while group 3, which has
    // no small items, still gets its node.
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iOrder, iHidden) VALUES (10,1,'身高',1,0),(11,1,'隐',2,1),(20,2,'x',1,0)");
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    clinic::newFrmWeb("yey", "幼儿园列表", true, "yey");
    QList<Node> n = nodes(window(2)->webTree);
    ASSERT_EQ(n.size(), 4);
    EXPECT_EQ(n[2].text, QString("a园"));
    EXPECT_EQ(n[2].key, QString("item1=2&item2=ya"));
    EXPECT_TRUE(window(2)->webTree->topLevelItem(1)->isExpanded());

    clinic::newFrmWeb("jk_sz", "设置体检项目", true, QString());
    n = nodes(window(3)->webTree);
    QStringList texts;
    for (const auto& x : n)
        texts << x.text;
    // The teachers' group has id 2 but comes after group 3: groups with iTeacher 0 are listed
    // first, and those with 1 follow with a prefix to their name.
    EXPECT_EQ(texts, (QStringList{"设置体格分析标准", "设置视力标准", "体检报告备注内容", "所有体检项目", "体格", "身高", "空",
                                  "老师体检：老师组", "x"}));
    // In these keys item2 is the id of the group and item3 the id of the small item, not their
    // positions. Small item 20 of group 2 thus has the key ending in item3=20.
    EXPECT_EQ(treeNode(window(3)->webTree, "item1=4&item2=2&item3=20")->text(0), QString("x"));
    EXPECT_TRUE(treeNode(window(3)->webTree, "item1=4&item2=1")->isExpanded());
    EXPECT_FALSE(treeNode(window(3)->webTree, "item1=4&item2=2")->isExpanded());

    // two kindergartens with one code: the tree refuses the second key
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('c园','ya')");
    // With its own close key the window is built anew, so the tree is read again from the changed
    // table. The duplicate key ends in the same message as a window without a tree builder.
    clinic::newFrmWeb("yey", "幼儿园列表", true, "yey");
    EXPECT_EQ(r.texts(), QStringList{"没找到相关模块！"});
}

// A kindergarten's long name shows whole in the page window's tree: it is
// wider than the tree's pane, which grows to twice its width at most and
// scrolls sideways to its end beyond.
TEST_F(PageWindows, ALongKindergartenNameShowsWholeInTheTree) {
    ScriptedResponder r;
    const QString name = "沐城市实验幼儿园东园分园（滨江路）第二教学点（原滨江路小学附属幼儿园旧址）";
    exec("INSERT INTO schooltab (sName, sCode) VALUES (?, 'dy')", {name});
    ASSERT_TRUE(start());
    clinic::newFrmWeb("yey", "幼儿园列表", true, "yey");
    clinic::frmWEB* w = window(2);
    ASSERT_TRUE(w);
    QTreeWidgetItem* node = treeNode(w->webTree, "item1=2&item2=dy");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(0), name);
    // The window must be shown and its events processed first; positions and widths are not final
    // before that.
    w->show();
    QApplication::processEvents();
    // Makes sure that the name really is wider than the visible pane. With a shorter name the
    // check for cut texts would prove nothing.
    EXPECT_GT(w->webTree->visualItemRect(node).left() + w->webTree->fontMetrics().horizontalAdvance(name),
              w->webTree->viewport()->width());
    EXPECT_EQ(testsupport::cutTexts(w).filter("webTree"), QStringList());
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

TEST(PageLayout, PanesFollowTheWindowSize) {
    // With the tree the page is W - 3735 wide, so 9000 gives 5265; without it W - 400, so 500
    // gives 100. The results never drop below 1: widths 3735 and 400 leave 0 and are raised.
    // Height 4000 gives the page 3400 alone, or 400 above the bottom pane of 3000. The tree spans
    // both, 400 + 3000 = 3400, or 1 + 3000 = 3001 in the low window.
    struct Case {
        int H, W;
        bool tree, bottom;
        int webH, webW, webLeft, treeH;
    } cases[] = {
        {1000, 9000, true, false, 1, 5265, 3405, 1},      {1000, 9000, true, true, 1, 5265, 3405, 3001},
        {4000, 9000, true, true, 400, 5265, 3405, 3400},  {4000, 9000, true, false, 3400, 5265, 3405, 3400},
        {4000, 400, false, false, 3400, 1, 150, 0},       {4000, 500, false, false, 3400, 100, 150, 0},
        {4000, 3735, true, false, 3400, 1, 3405, 3400},   {4000, 3736, true, false, 3400, 1, 3405, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.H << "x" << c.W);
        const auto l = clinic::computePageLayout(c.H, c.W, c.tree, c.bottom, 120, 3135, 120);
        EXPECT_EQ(l.webEditHeight, c.webH);
        EXPECT_EQ(l.webEditWidth, c.webW);
        EXPECT_EQ(l.webEditLeft, c.webLeft);
        // The rows without a tree carry 0 as a filler for its height, which is not compared.
        if (c.tree)
            EXPECT_EQ(l.treeHeight, c.treeH);
        if (c.bottom) {
            // The bottom pane begins where the page ends: the top margin of 120 plus the page's
            // height, so 520 for a page of 400.
            EXPECT_EQ(l.edit2Top, 120 + c.webH);
            EXPECT_EQ(l.edit2Height, 3000);
        }
    }
}

TEST(PageLayout, SplitterStaysBetweenItsLimits) {
    // Released far to the right, the splitter stops 500 short of the page pane's right edge: 3480
    // + 6645 - 500 = 9625, not 9990.
    auto r = common::splitterRelease(9990, 100, 120, 3480, 6645, 10500);
    EXPECT_EQ(r.splitterLeft, 3480 + 6645 - 500);
    r = common::splitterRelease(100, 100, 120, 3480, 6645, 10500);
    // Released far to the left, the tree keeps a width of 100. The splitter then stands at 120 +
    // 100 = 220, the page starts at 320, and 10500 - 320 - 300 = 9880 remains for its width.
    EXPECT_EQ(r.splitterLeft, 220);
    EXPECT_EQ(r.treeWidth, 100);
    EXPECT_EQ(r.webEditLeft, 320);
    EXPECT_EQ(r.webEditWidth, 10500 - 320 - 300);
}

}  // namespace

// The real dialog of the main window's and the page window's file choice
// returns a typed name of a file that is not there yet, as it is.
TEST(FileChoice, ATypedNameOfAFileThatDoesNotExistIsReturned) {
    // With a responder installed no real dialog would appear, and the timers below would wait for
    // one in vain.
    ASSERT_EQ(platform::ui::responder(), nullptr);
    QTemporaryDir dir;
    const QString typed = dir.filePath("新备份.vto");
    ASSERT_FALSE(QFile::exists(typed));
    int shown = 0;
    // A dialog that wants an existing file says that it is not there.
    const auto closeRefusal = [] {
        // Rejects the refusal first and then the file dialog behind it. The blocked selectFile()
        // call returns that way, and the test fails on the name instead of hanging.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->reject();
            if (auto* d = qobject_cast<QFileDialog*>(box->parentWidget()))
                d->reject();
        }
    };
    // A std::function, because it has to hand itself to the timer again: until the file dialog is
    // the active modal widget it tries once more every 20 ms.
    std::function<void()> answer = [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(20, answer);
            return;
        }
        ++shown;
        d->selectFile(typed);
        QTimer::singleShot(300, closeRefusal);
        // Called by name through the meta-object because accept is protected in QFileDialog. It is
        // queued, so it runs from the dialog's own event loop after this callback has returned.
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    };
    // Scheduled before selectFile(), which blocks until the dialog closes. The timer fires inside
    // the dialog's event loop, and each of the two dialogs needs its own call.
    QTimer::singleShot(0, answer);
    EXPECT_EQ(clinic::mdiFrmMain::selectFile("vantodb.vto", "幼儿园管理系统数据库文件(*.vto)|*.vto"), typed);
    QTimer::singleShot(0, answer);
    clinic::frmWEB w;
    EXPECT_EQ(w.selectFile(QString(), "所有文件(*.*)|*.*"), typed);
    // Both calls went through a real dialog; a name returned without one would leave the count
    // lower.
    EXPECT_EQ(shown, 2);
}

// Qt's own texts read Chinese: the message boxes' buttons and the dialogs.
TEST(QtTexts, MessageBoxButtonsAndDialogsReadChinese) {
    ASSERT_EQ(platform::ui::responder(), nullptr);
    QStringList seen;
    // Waits for the box in the same way as the file test: it is scheduled before the blocking call
    // and repeats itself every 20 ms until a message box is active.
    std::function<void()> read = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, read);
            return;
        }
        QStringList texts;
        for (QAbstractButton* b : box->buttons())
            texts << b->text().remove('&');
        // The order of the buttons depends on the platform's style, so the texts are sorted before
        // they are joined.
        texts.sort();
        seen << texts.join('/');
        // Any button will do here, since the click is what closes the box and lets message()
        // return.
        box->buttons().first()->click();
    };
    QTimer::singleShot(0, read);
    platform::ui::message("保存成功！");
    QTimer::singleShot(0, read);
    platform::ui::message("你确定要删除吗？", platform::ui::Buttons::YesNo, "重要提示");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QString("确定"));
    EXPECT_TRUE(seen[1].contains("是") && seen[1].contains("否")) << seen[1].toStdString();
    // Neither this dialog nor the next is shown. Their titles are set without that, so no timer is
    // needed.
    QPrintPreviewDialog preview;
    EXPECT_EQ(preview.windowTitle(), QString("打印预览"));
    QFileDialog files;
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(files.windowTitle(), QString("另存为"));
}

// From the start, through the real page windows: the catalogue tree's big and
// small items, a kindergarten's node and a node that names a page-engine
// method reach their procedures by name, and the page they return is shown
// in both browsers.
TEST_F(PageWindows, TreeNodesReachTheirProceduresByName) {
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('阳光幼儿园喆','yg')");
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iTeacher) VALUES (3,'体格',0)");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iOrder, iHidden) VALUES (17,3,'身高',1,0)");
    ScriptedResponder r;
    QList<QVariantList> calls;
    // One recorder for two procedures: the name is captured by value for each and put in front of
    // the arguments, so a single list shows which procedure ran, in what order and with what. The
    // name also serves as the title to wait for.
    for (const char* name : {"editSmallItemRoot", "editSmallItem"})
        st().pageProcedures.add(name, [&calls, name](const QVariantList& a) {
            calls << (QVariantList{QString(name)} + a);
            return page(QString(name), "p");
        });
    QVariantList switched;
    st().pageProcedures.add("enterYeyData", [&](const QVariantList& a) {
        switched = a;
        return page("不显示", "x");  // its result is not used
    });
    int engineCalls = 0;
    // Page-engine methods get no arguments; what the node named is found in the window's
    // parameters, which are checked at the end.
    st().pageEngine.add("listChildQueryHTML", [&] {
        ++engineCalls;
        return page("引擎", "e");
    });
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    clinic::loadHealthItems();
    clinic::newFrmWeb("jk_sz", "设置体检项目", true, QString());
    clinic::frmWEB* sz = window(2);
    ASSERT_TRUE(sz);
    ASSERT_TRUE(waitUntil([&] { return sz->WebEdit->isIdle(); }));
    // Sets the current item before the signal, because the handler works on the current item.
    const auto doubleClick = [](clinic::frmWEB* win, QTreeWidgetItem* node) {
        ASSERT_TRUE(node);
        win->webTree->setCurrentItem(node);
        emit win->webTree->itemDoubleClicked(node, 0);
    };
    // The ids come straight out of the keys: item2=3 reaches the first procedure as 3, and
    // item3=17 of the node below reaches the second as 17.
    doubleClick(sz, treeNode(sz->webTree, "item1=4&item2=3"));
    ASSERT_TRUE(waitForTitle(sz, "editSmallItemRoot"));
    doubleClick(sz, treeNode(sz->webTree, "item1=4&item2=3&item3=17"));
    ASSERT_TRUE(waitForTitle(sz, "editSmallItem"));
    EXPECT_EQ(calls, (QList<QVariantList>{{QString("editSmallItemRoot"), 3}, {QString("editSmallItem"), 17}}));
    // The copy that print preview and save-as use holds the page shown last.
    EXPECT_EQ(sz->loadedCopy()->snapshot().title, QString("editSmallItem"));

    clinic::newFrmWeb("yey", "幼儿园列表", true, "yey");
    clinic::frmWEB* yey = window(3);
    ASSERT_TRUE(yey);
    doubleClick(yey, treeNode(yey->webTree, "item1=2&item2=yg"));
    // The procedure gets the code from the node's key and the name from its text. It is checked
    // without waiting, as it runs during the double-click itself.
    EXPECT_EQ(switched, (QVariantList{QString("yg"), QString("阳光幼儿园喆")}));
    EXPECT_NE(title(yey), QString("不显示"));

    // No tree builder makes such a node; one that names methodName twice
    // calls the last, and an empty listMethodName gets its default.
    auto* node = new QTreeWidgetItem(w->webTree, QStringList{"引擎"});
    node->setData(0, Qt::UserRole, "methodName=noSuch&queryName=child&methodName=listChildQueryHTML&listMethodName=");
    // Opening the other two windows moved the current index, so it is set back to the window that
    // owns this node.
    st().currentWebIndex = 1;
    doubleClick(w, node);
    ASSERT_TRUE(waitForTitle(w, "引擎"));
    EXPECT_EQ(engineCalls, 1);
    const auto& params = st().webFormParams[1].params;
    // queryName was given and is kept. listMethodName was given but empty, deleteMethodName was
    // not given at all, and both end up with their defaults.
    EXPECT_EQ(common::getParam(params, "queryName", true), QString("child"));
    EXPECT_EQ(common::getParam(params, "listMethodName", true), QString("listQueryHTML"));
    EXPECT_EQ(common::getParam(params, "deleteMethodName", true), QString("deleteQueryHTML"));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// Picker links choose a file for a page field or empty it; a picture's
// preview follows for the extensions of pictures, in any case. The window's
// parameters are not touched.
TEST_F(PageWindows, PickerLinksFillAndEmptyTheirFields) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // The preview image carries the field's name with Preview added, which is how it belongs to
    // sPhoto. The callType is written in two cases to show that case does not matter.
    show(w, page("表单", "<form name=f><input name=sPhoto id=sPhoto value='old.png'>"
                         "<img id=sPhotoPreview src='x.png'><input name=sFile id=sFile value='a.doc'></form>"
                         "<a href='javascript:noAction();' id=p1 value='callType=openNew&action=selectFile&fieldName=sPhoto'>选</a>"
                         "<a href='javascript:noAction();' id=p2 value='callType=OPENNEW&action=setEmpty&fieldName=sPhoto'>清</a>"
                         "<a href='javascript:noAction();' id=f1 value='callType=openNew&action=selectFile&fieldName=sFile'>文</a>"
                         "<a href='javascript:noAction();' id=f2 value='callType=openNew&action=setEmpty&fieldName=sFile'>空</a>"
                         "<a href='javascript:noAction();' id=d1 value='callType=openNew&action=selectDate&fieldName=sFile'>日</a>"
                         "<a href='javascript:noAction();' id=x1 value='callType=openNew&action=selectFile&fieldName=missing'>无</a>"));
    // A marker that has to be the sole parameter still there at the end, after every picker click.
    st().webFormParams[1].params = {{"kept", "1"}};
    const auto preview = [&] {
        return runInPage(*w->WebEdit, "document.getElementById('sPhotoPreview').getAttribute('src')").toString();
    };
    // The preview's source is the chosen file's address.
    const QString chosen = QUrl::fromLocalFile("/照片/新.JPG").toString(QUrl::FullyEncoded);
    const auto fieldValue = [&](const char* id) {
        return runInPage(*w->WebEdit, QString("document.getElementById('%1').value").arg(id)).toString();
    };
    // Clicks and waits until done holds (or a short while for a click that
    // changes nothing), then lets the page take what the dispatcher wrote.
    const auto click = [&](const char* id, const std::function<bool()>& done = {}) {
        userClick(*w->WebEdit, id);
        if (done)
            waitUntil(done);
        QEventLoop loop;
        QTimer::singleShot(done ? 100 : 400, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Builds a condition on the total number of file requests so far. The count runs through the
    // whole test, so the expected numbers go up by one with each click that asks for a file.
    const auto asked = [&](int n) { return [&r, n] { return r.fileRequests.size() == n; }; };
    r.fileNameValue("/照片/新.JPG");
    click("p1", asked(1));
    EXPECT_EQ(fieldValue("sPhoto"), QString("/照片/新.JPG"));
    EXPECT_EQ(preview(), chosen);
    ASSERT_EQ(r.fileRequests.size(), 1);
    EXPECT_EQ(r.fileRequests[0].kind, platform::ui::FileKind::AnyName);
    // The dialog starts from the name that the field held before the click.
    EXPECT_EQ(r.fileRequests[0].initial, QString("old.png"));
    r.fileNameValue("/docs/b.pdf");
    click("p1", asked(2));  // not a picture: the field only
    EXPECT_EQ(fieldValue("sPhoto"), QString("/docs/b.pdf"));
    EXPECT_EQ(preview(), chosen);
    // No file name was queued for this request, which the responder treats as a cancelled dialog.
    click("p1", asked(3));  // cancelled: the field empties, the preview stays
    EXPECT_EQ(fieldValue("sPhoto"), QString());
    EXPECT_EQ(preview(), chosen);
    // The field is empty already, so the wait looks at the preview, the part that this click still
    // changes.
    click("p2", [&] { return preview().isEmpty(); });
    EXPECT_EQ(preview(), QString());
    r.fileNameValue("/docs/c.jpg");
    click("f1", asked(4));  // no "pic" or "photo" in the name: no preview
    EXPECT_EQ(fieldValue("sFile"), QString("/docs/c.jpg"));
    click("d1");  // another picker action does nothing
    EXPECT_EQ(fieldValue("sFile"), QString("/docs/c.jpg"));
    click("f2", [&] { return fieldValue("sFile").isEmpty(); });
    EXPECT_EQ(fieldValue("sFile"), QString());
    // Three requests from p1 and one from f1. Emptying a field and the unknown action asked for no
    // file.
    EXPECT_EQ(r.fileRequests.size(), 4);
    EXPECT_TRUE(r.texts().isEmpty());
    click("x1", [&] { return !r.messages.isEmpty(); });  // a field the page does not have: the dispatcher's error
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("发生错误！91")) << r.texts()[0].toStdString();
    EXPECT_EQ(st().webFormParams[1].params.size(), 1);
    EXPECT_EQ(st().webFormParams[1].params[0].name, QString("kept"));
}

// The settings' model numbers are read strictly: an empty or non-numeric
// value is the dispatcher's type-mismatch error, and nothing is stored.
TEST_F(PageWindows, StrictNumberFieldsRefuseEmptyAndNonNumericValues) {
    ScriptedResponder r;
    QVariantList stored;
    for (const char* name : {"updateiWHModel", "updateSLModel", "updateiYingYangModel"})
        st().pageProcedures.add(name, [&stored](const QVariantList& a) {
            // Adding a list to a list joins their elements, so stored stays flat and a single
            // accepted call with 3 leaves exactly {3}.
            stored << a;
            return page("更新", "更新成功！");
        });
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    st().webFormSlots[1].windowKey = "jk_sz";
    // Three ways for the number to be unusable: an empty value, letters, and no such pair at all.
    // The last link shows that a proper number gets through.
    show(w, page("设置", "<a href='javascript:noAction();' id=e1 value='action=updateiWHModel&iWHModel='>e</a>"
                         "<a href='javascript:noAction();' id=e2 value='action=updateSLModel&iSLModel=abc'>a</a>"
                         "<a href='javascript:noAction();' id=e3 value='action=updateiYingYangModel'>m</a>"
                         "<a href='javascript:noAction();' id=ok value='action=updateiWHModel&iWHModel=3'>3</a>"));
    for (const char* id : {"e1", "e2", "e3"}) {
        // Counts from the present number of messages, so each round waits for its own error before
        // the next click is made.
        const int before = r.messages.size();
        userClick(*w->WebEdit, id);
        ASSERT_TRUE(waitUntil([&] { return r.messages.size() == before + 1; })) << id;
        EXPECT_EQ(r.texts().last(), QString("发生错误！13类型不匹配")) << id;
    }
    EXPECT_TRUE(stored.isEmpty());
    userClick(*w->WebEdit, "ok");
    ASSERT_TRUE(waitForTitle(w, "更新"));
    EXPECT_EQ(stored, QVariantList{3});
}
