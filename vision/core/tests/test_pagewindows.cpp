#include "common/frmErr.h"
#include "common/pages.h"
#include "common/twips.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"
#include "platform/browser/browser.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "testsupport/errorwindow.h"
#include "testsupport/browserwaiters.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/pages.h"
#include "vision/core/pagewindows.h"
#include "vision/testing/pagewindowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTreeWidget>

using testsupport::ScriptedResponder;
using vision::frmWEB;

namespace {

// Adds three things to the base fixture: a hook that collects opened files, a way to open a window
// with a made-up tree, and helpers which find and click nodes or page elements.
class VisionPageWindows : public vision::testing::PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        // The hook returns true, so the caller takes the file as opened. It captures this fixture,
        // which is why the previous hook is kept and put back in TearDown.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previous_);
        PageWindowTest::TearDown();
    }
    // Opens the window of key with a tree built of nodes (key, text) and a
    // first page; the procedures it calls are recorded.
    frmWEB* open(const QString& key, const QList<std::pair<QString, QString>>& nodes = {}) {
        // Each window key has its own procedure that fills the tree; a key other than the first
        // three, such as "school", falls to editSchoolHTML.
        const QString builder = key == "class"     ? "classMenuHTML"
                                : key == "student" ? "studentMenuHTML"
                                : key == "health"  ? "healthCheckMenuHTML"
                                                   : "editSchoolHTML";
        // Runs while newFrmWeb is still at work, before open() has a pointer to the window. That
        // is why it finds the window through currentWebIndex, which must already name the new
        // slot.
        st().procedures.add(builder, [this, nodes, builder](const QVariantList&) {
            calls << builder;
            frmWEB* w = st().webForms.value(st().currentWebIndex);
            for (const auto& [k, text] : nodes) {
                QTreeWidgetItem* parent = nullptr;
                // "a>b": a node under the node of key a.
                const int gt = k.indexOf('>');
                // For "item1=2>item1=2&item2=1" gt is 7: the parent key is "item1=2" and the node
                // gets the rest as its own key. Only top-level nodes are searched, so a parent has
                // to be listed before its children and nesting goes one level deep. A key without
                // ">", the empty key included, makes a top-level node.
                if (gt > 0)
                    for (int i = 0; i < w->webTree->topLevelItemCount() && !parent; ++i)
                        if (w->webTree->topLevelItem(i)->data(0, Qt::UserRole).toString() == k.left(gt))
                            parent = w->webTree->topLevelItem(i);
                w->addNode(parent, gt > 0 ? k.mid(gt + 1) : k, text, 1);
            }
            return browsertest::page("<p>首页</p>", "首页");
        });
        // The class window's tree builder drops its page; the list of all
        // classes is its first page.
        if (key == "class" && !st().procedures.has("allClassHTML"))
            st().procedures.add("allClassHTML", [](const QVariantList&) { return browsertest::page("<p>全部</p>", "首页"); });
        // Remembers how many calls the test has recorded so far; those made by opening are cut off
        // behind this mark, and earlier ones survive.
        const qsizetype before = calls.size();
        vision::newFrmWeb(key, key, true, "");
        frmWEB* w = window(key);
        EXPECT_TRUE(w);
        if (w)
            EXPECT_TRUE(waitLoaded(w->WebEdit));
        calls = calls.mid(0, before);  // what opening called is not the test's
        return w;
    }
    // Selects the node first because the handler works on the current item, then calls the handler
    // directly without a mouse event. The iterator visits nested nodes too, and the first node
    // with the key wins.
    void dblClick(frmWEB* w, const QString& key) {
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key) {
                w->webTree->setCurrentItem(*it);
                w->webTree_DblClick();
                return;
            }
        ADD_FAILURE() << "no node " << key.toStdString();
    }
    // Finds a node at any depth by the key stored under Qt::UserRole, or gives nullptr.
    QTreeWidgetItem* node(frmWEB* w, const QString& key) {
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    // Clicks the element and waits until the window has dispatched it.
    void click(frmWEB* w, const QString& id) {
        // The connection is made before the click so that a quick dispatch is not missed. It is
        // cut again before returning because the lambda refers to this local counter.
        int done = 0;
        auto c = QObject::connect(w, &frmWEB::pageDispatched, [&] { ++done; });
        EXPECT_TRUE(clickAndWait(w->WebEdit, id, [&] { return done > 0; })) << id.toStdString();
        QObject::disconnect(c);
        // An action may have brought a new page, so the window is allowed to settle before the
        // next click. The result is not checked, since procedures such as the deletions return no
        // page.
        waitLoaded(w->WebEdit);
    }
    QStringList opened;

private:
    platform::office::OpenHook previous_;
};

// One window exists per key, compared without regard to case, and its slot number is given back on
// closing. The checks build on each other: class takes slot 1, student takes slot 2 and leaves it
// to health.
TEST_F(VisionPageWindows, RegistryKeepsOneWindowPerKey) {
    ScriptedResponder r;
    frmWEB* cls = open("class");
    ASSERT_TRUE(cls);
    EXPECT_EQ(st().currentWebIndex, 1);
    // Again, and in capitals: the same window, title and page kept, not loaded again.
    vision::newFrmWeb("class", "另一个标题", true, "");
    vision::newFrmWeb("CLASS", "另一个标题", true, "");
    EXPECT_EQ(window("class"), cls);
    EXPECT_EQ(cls->windowTitle(), QString("class"));
    // No recorded call means that the tree builder did not run a second time for the window
    // already open.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(vision::getWebWindowCount(), 1);

    // Tree hidden and shown again.
    vision::newFrmWeb("class", "", false, "");
    // The third argument of newFrmWeb governs the tree and the splitter bar together, also for a
    // window that is already open.
    EXPECT_TRUE(cls->webTree->isHidden());
    EXPECT_TRUE(cls->picDiv->isHidden());
    vision::newFrmWeb("class", "", true, "");
    EXPECT_FALSE(cls->webTree->isHidden());

    // A freed slot is taken before the lists grow.
    frmWEB* student = open("student");
    ASSERT_TRUE(student);
    EXPECT_EQ(student->frmWebIndex, 2);
    student->close();
    // Lets the events queued by the close run before the slot is read.
    QApplication::processEvents();
    EXPECT_EQ(st().webFormSlots[2].inUse, 0);
    frmWEB* health = open("health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->frmWebIndex, 2);
    EXPECT_EQ(vision::getWebWindowCount(), 2);

    // An empty closeKey closes nothing; the key itself as closeKey opens anew.
    vision::newFrmWeb("health", "x", true, "");
    EXPECT_EQ(window("health"), health);
    // The old window is closed first, which frees slot 1, so the new one gets index 1 again along
    // with the new title. Its builder runs once more, and that is the single call expected below.
    vision::newFrmWeb("class", "班级管理", true, "class");
    QApplication::processEvents();
    frmWEB* again = window("class");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->frmWebIndex, 1);
    EXPECT_EQ(again->windowTitle(), QString("班级管理"));
    EXPECT_EQ(calls, (QStringList{"classMenuHTML"}));
    EXPECT_TRUE(r.texts().isEmpty());

    // Unloading ignores case as well, and an empty key must leave the class window alone.
    vision::unloadWebWindow("HEALTH");
    vision::unloadWebWindow("");
    QApplication::processEvents();
    EXPECT_EQ(window("health"), nullptr);
    EXPECT_EQ(window("class"), again);
}

// First the layout arithmetic by itself, then the same layout reached by dragging the splitter
// bar.
TEST_F(VisionPageWindows, LayoutAndSplitter) {
    // With a tree the page starts at 3315 and is W - 3135 - 600 wide: 10000 gives 6265, while 3000
    // would give -735 and is raised to 1. Without a tree it starts at 150 and is W - 400 wide, so
    // 400 gives 0 and again 1. The height is H - 1300, 3700 for 5000, with the same lower limit of
    // 1.
    struct Case {
        int H, W;
        bool tree;
        int left, width, height;
    } cases[] = {
        {1000, 10000, true, 3315, 10000 - 3135 - 600, 1},
        {5000, 10000, true, 3315, 6265, 3700},
        {5000, 3000, true, 3315, 1, 3700},
        {5000, 10000, false, 150, 9600, 3700},
        {5000, 400, false, 150, 1, 3700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.H << "x" << c.W << " " << c.tree);
        const vision::PageLayout l = vision::computePageLayout(c.H, c.W, c.tree, 120, 3135);
        EXPECT_EQ(l.webEditLeft, c.left);
        EXPECT_EQ(l.webEditWidth, c.width);
        EXPECT_EQ(l.webEditHeight, c.height);
        // The tree is as high as the page beside it; its height is only checked where a tree is
        // shown.
        if (c.tree)
            EXPECT_EQ(l.treeHeight, c.height);
    }

    // The right button moves nothing; only a left release lays out.
    frmWEB* w = open("class");
    ASSERT_TRUE(w);
    QFrame* bar = w->picDiv;
    const int x0 = bar->x();
    const int tree0 = w->webTree->width();
    // Delivers a mouse event to the bar synchronously. The argument b is the button that changed
    // and bs the buttons held, so a move passes NoButton and the bar has to look at the held ones.
    auto send = [&](QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons bs, int x) {
        QMouseEvent e(t, QPointF(x, 1), bar->mapToGlobal(QPointF(x, 1)), b, bs, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 0);
    // Pressing draws the frame for either button; the release below takes it away again.
    EXPECT_EQ(bar->frameShape(), QFrame::Box);
    send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 40);
    // Even with the left button held as well, a move does not shift the bar while the right button
    // is down.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, 40);
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 40);
    EXPECT_EQ(bar->x(), x0);
    EXPECT_EQ(bar->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(w->webTree->width(), tree0);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 0);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 40);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 40);
    // Move and release both carry x 40, yet the bar ends up 40 further on and not 80, so the
    // offset counts once. After the release the tree reaches up to the bar and the page begins at
    // its right edge.
    EXPECT_EQ(bar->x(), x0 + 40);
    EXPECT_EQ(w->webTree->width(), bar->x() - w->webTree->x());
    EXPECT_EQ(w->WebEdit->x(), bar->x() + bar->width());
}

// Covers which elements of a loaded page the window listens to, and the page whose whole body is a
// truth value.
TEST_F(VisionPageWindows, BindingAndTheTrueBody) {
    frmWEB* w = open("class");
    ASSERT_TRUE(w);
    show(w, browsertest::page("<form><input type=button id=ok value=a><input type=button id=noActionX value=b>"
                              "<input type=button value=c><input type=text id=t1><input type=submit id=s1>"
                              "<input type=reset id=r1></form><a id=lk value='x=1'>l</a>"
                              "<a id=nn name=NONAME value='x=2'>n</a><a name=x value='x=3'>unnamed id</a>"));
    // Bound are the button with an id and the link with an id. Left out are the button noActionX,
    // elements without an id, text, submit and reset inputs, and the link named NONAME.
    EXPECT_EQ(w->boundIds(), (QStringList{"ok", "lk"}));
    // A body of "true" or "FALSE" brings the page file again.
    for (const char* body : {"true", "FALSE"}) {
        SCOPED_TRACE(body);
        // The page file is written before the answer is loaded, because the window fetches it as
        // soon as it sees the truth value. The case of the word does not matter.
        browsertest::writePage(common::pageFilePath(true), browsertest::page("x", "重新载入"));
        const QString answer = env->path("answer.htm");
        browsertest::writePage(answer, body);
        ASSERT_TRUE(browsertest::loadPage(*w->WebEdit, answer));
        EXPECT_TRUE(browsertest::waitUntil(
            [&] { return w->WebEdit->snapshot().title == "重新载入" && w->WebEdit->isIdle(); }));
    }
}

// Follows node keys to the procedures they call, one window after the other. The arguments differ
// in kind: some are database ids, others are positions in a loaded list.
TEST_F(VisionPageWindows, TreeDoubleClicksByKey) {
    ScriptedResponder r;
    for (const char* name : {"addClasHTML", "allClassHTML", "listStudentHTML", "addStudent", "importStudentsFromExcel",
                             "exportStudentsToExcel", "editiSLModel", "addSchoolCheckBodyHTML",
                             "editSchoolCheckBodyHTML", "frmTJGrid"})
        record(name, browsertest::page(QString("<p>%1</p>").arg(name), name));
    // The class must be in the table before loadClasses reads it. It ends up with id 15 at index
    // 1, two different numbers, so the expected calls can tell which of them was passed.
    localExec("INSERT INTO classTab (id, sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, iXN) "
              "VALUES (15, 'A', '2020-09-01', '2099-07-15', 1, 1, 0)");
    openLocal();
    vision::loadClasses();
    ASSERT_EQ(vision::findClassIndex(15), 1);

    frmWEB* cls = open("class", {{"item1=2", "新建班级"}, {"item1=1", "全部班级"}, {"", "无键"}});
    ASSERT_TRUE(cls);
    // Gives the slot a stale pair, so that the check after the double-click can show it has been
    // cleared.
    st().webFormParams[1].params = {{"x", "1"}};
    dblClick(cls, "item1=2");
    EXPECT_EQ(st().webFormParams[1].params, (common::ParamPairs{{}}));  // cleared to one empty pair
    EXPECT_TRUE(waitLoaded(cls->WebEdit));
    EXPECT_EQ(cls->WebEdit->snapshot().title, QString("addClasHTML"));
    dblClick(cls, "item1=1");
    dblClick(cls, "");  // a node without a key: nothing
    cls->webTree->setCurrentItem(nullptr);
    cls->webTree_DblClick();  // no selected node: nothing
    EXPECT_EQ(calls, (QStringList{"addClasHTML()", "allClassHTML()"}));

    calls.clear();
    frmWEB* student = open("student", {{"item2=15", "小一班"},
                                       {"item2=15>item2=15&item3=add", "新加入一个儿童"},
                                       {"item2=15>item2=15&item3=daoru", "导入"},
                                       {"item2=15>item2=15&item3=daochu", "导出"},
                                       {"item2=15>item2=15&item3=other", "其他"}});
    ASSERT_TRUE(student);
    dblClick(student, "item2=15");
    dblClick(student, "item2=15&item3=add");
    // Queues a single file name. The first import uses it up, and the second finds no answer and
    // counts as cancelled.
    r.fileNameValue("/tmp/children.xlsx");
    dblClick(student, "item2=15&item3=daoru");
    dblClick(student, "item2=15&item3=daoru");  // the dialog cancelled: the import runs without a path
    dblClick(student, "item2=15&item3=daochu");
    dblClick(student, "item2=15&item3=other");
    // Listing and adding receive the class id 15, whereas import and export receive the class
    // index 1. The node with item3=other calls nothing.
    EXPECT_EQ(calls, (QStringList{"listStudentHTML(15)", "addStudent(15)", "importStudentsFromExcel(/tmp/children.xlsx, 1)",
                                  "importStudentsFromExcel(, 1)", "exportStudentsToExcel(1)"}));

    calls.clear();
    frmWEB* health = open("health", {{"item1=3&iType=4", "视力设置"},
                                     {"item1=1&iType=2", "新加"},
                                     {"item1=2", "以往"},
                                     {"item1=2>item1=2&item2=0", "2020-01-01"},
                                     {"item1=2>item1=2&item2=0&item3= 3", "小一班"},
                                     {"item1=2>item1=2&item2=0&item3=-1", "无班"}});
    ASSERT_TRUE(health);
    dblClick(health, "item1=3&iType=4");
    dblClick(health, "item1=1&iType=2");
    dblClick(health, "item1=2");
    // The node "item1=2" calls no procedure; it shows a hint page, which loads asynchronously and
    // is therefore waited for.
    EXPECT_TRUE(browsertest::waitUntil([&] {
        return health->WebEdit->snapshot().bodyText.contains("在各次体检上点击鼠标右键，可出现统计菜单。") &&
               health->WebEdit->isIdle();
    }));
    dblClick(health, "item1=2&item2=0");
    dblClick(health, "item1=2&item2=0&item3= 3");
    dblClick(health, "item1=2&item2=0&item3=-1");
    // The blank in "item3= 3" does no harm, as frmTJGrid gets session 0 and class 3. The node with
    // item3=-1 adds no call. The new check-up is called with 4, although its key says iType=2.
    EXPECT_EQ(calls, (QStringList{"editiSLModel()", "addSchoolCheckBodyHTML(4)", "editSchoolCheckBodyHTML(0)",
                                  "frmTJGrid(0, 3)"}));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// The statistics menu belongs to session nodes of the health window only. Its actions use the
// session index remembered in tj_statTag when the menu was opened.
TEST_F(VisionPageWindows, SessionMenuOnARightClickOrALoneLeftClick) {
    ScriptedResponder r;
    // The deletion returns an empty page text, so the page shown before it stays in the window.
    for (const char* name : {"editSchoolCheckBodyHTML", "deleteSchoolCheckBody", "sl_qg_stat", "sl_stat_html"})
        record(name, QString(name) == "deleteSchoolCheckBody" ? QString() : browsertest::page("<p>统计</p>", name));
    // Position and id are distinct here: index 1 is the session with id 42.
    st().checkSessions = {{41, QDate(2020, 1, 1), 4, ""}, {42, QDate(2019, 1, 1), 4, ""}};
    frmWEB* health = open("health", {{"item1=2", "以往"}, {"item1=2>item1=2&item2=1", "2019-01-01"},
                                     {"item1=2>item1=2&item2=1&item3= 0", "班"}});
    ASSERT_TRUE(health);
    // One node lies below a session and the other above it; neither brings up the menu.
    health->webTree_NodeClick(node(health, "item1=2&item2=1&item3= 0"));
    health->webTree_NodeClick(node(health, "item1=2"));
    EXPECT_FALSE(health->tj_stat->isVisible());
    health->webTree_NodeClick(node(health, "item1=2&item2=1"));
    EXPECT_TRUE(health->tj_stat->isVisible());
    EXPECT_EQ(health->tj_statTag, QString("1"));
    health->tj_stat->close();

    QStringList captions;
    for (QAction* a : health->tj_stat->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"视力筛查汇总记录表", "屈光筛查统计表", "-", "修改此次体检项目和类型",
                                     "删除此次健康体检和测评"}));
    // The actions are triggered without the menu being open, since the tag outlives it. The
    // statistics and the edit form take the session index 1, while the deletion looks up the id
    // and passes 42.
    for (const char* name : {"sl_stat", "sl_stat_nl", "edit_tj", "delete_tj"})
        health->tj_stat->findChild<QAction*>(name)->trigger();
    EXPECT_EQ(calls, (QStringList{"sl_stat_html(1)", "sl_qg_stat(1)", "editSchoolCheckBodyHTML(1)",
                                  "deleteSchoolCheckBody(42)"}));
    EXPECT_TRUE(waitLoaded(health->WebEdit));
    EXPECT_EQ(health->WebEdit->snapshot().title, QString("editSchoolCheckBodyHTML"));

    // A left click waits out the double-click interval; a double-click wins.
    QTreeWidgetItem* session = node(health, "item1=2&item2=1");
    emit health->webTree->itemClicked(session, 0);
    EXPECT_FALSE(health->tj_stat->isVisible());
    // The menu comes from a delayed reaction to the click, so it is waited for, up to three
    // seconds.
    EXPECT_TRUE(browsertest::waitUntil([&] { return health->tj_stat->isVisible(); }, 3000));
    health->tj_stat->close();
    calls.clear();
    // The click handler gets its node from the signal, but the double-click handler reads the
    // current item, which must be set by hand.
    health->webTree->setCurrentItem(session);
    emit health->webTree->itemClicked(session, 0);
    emit health->webTree->itemDoubleClicked(session, 0);
    // The condition is never true, so this simply keeps the event loop running for 200 ms past the
    // double-click interval. A menu still pending from the first click would appear within that
    // time.
    browsertest::waitUntil([] { return false; }, QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(health->tj_stat->isVisible());
    EXPECT_EQ(calls, QStringList{"editSchoolCheckBodyHTML(1)"});

    // A session index outside the list is reported by the session action.
    health->tj_statTag = "9";
    // Has to be set up before the trigger, because the error window opens while the action is
    // still running. Index 9 lies beyond the two sessions.
    testsupport::expectErrorWindows(r, {"在frmWEB 的 tj_tree_action()中发生如下错误："});
    health->tj_stat->findChild<QAction*>("delete_tj")->trigger();
    EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});

    // No menu in the other windows.
    frmWEB* cls = open("class", {{"item1=2&item2=1", "x"}});
    // The node key is the same as that of a session, so it is the window's key that decides about
    // the menu.
    cls->webTree_NodeClick(node(cls, "item1=2&item2=1"));
    EXPECT_FALSE(cls->tj_stat->isVisible());
}

// Clicks on links and form buttons turn the pairs of the element or its form into a procedure
// call, depending on the window key and the action. In each window the link that loads another
// page is clicked last, as the other elements vanish with the old page.
TEST_F(VisionPageWindows, PageClicksByKeyAndAction) {
    ScriptedResponder r;
    // Procedures that begin with "edit" answer with a page; the others return nothing, so their
    // clicks leave the current page in place.
    for (const char* name : {"editClasHTML", "deleteClass", "addOrUpdateClas", "editStudent", "deleteStudent",
                             "addOrUpdateStudent", "addOrUpdateSchoolCheckBody", "updateSLModel", "updateSchool_T"})
        record(name, QString(name).startsWith("edit") ? browsertest::page("<p>表单</p>", name) : QString());
    auto link = [](const char* id, const char* value) {
        return QString("<a href='javascript:noAction();' id='%1' value='%2'>%1</a>").arg(id, value);
    };
    frmWEB* cls = open("class");
    ASSERT_TRUE(cls);
    const QString classPage = browsertest::page(
        link("e", "action=classEdit&id=4") + link("d", "action=classDelete&id=4") +
        link("sl", "action=updateSLModel&iSLModel=1") + link("none", "") +
        "<form><input name=sClassID value='X1'><input name=dCreateTime value='2020-09-01'>"
        "<input name=dLeaveTime value='2023-07-15'><input name=iSequence value=' 2'><input name=iStartClass value='1'>"
        "<input name=sTeacher value='李芳'><input name=iXN value='0'><input type=hidden name=action value=addClass>"
        "<input type=button id=add value=ok></form>"
        "<form><input type=hidden name=action value=updateClass><input name=id value='6'>"
        "<input type=button id=upd value=ok></form>");
    show(cls, classPage);
    click(cls, "d");
    click(cls, "add");
    click(cls, "upd");
    // The same link calls updateSLModel in the health window further down; in the class window its
    // pairs are only stored.
    click(cls, "sl");  // another key's action: merged, nothing called
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "iSLModel", true), QString("1"));
    // The teacher comes from the form sent two clicks earlier, so later clicks add to the stored
    // pairs and do not replace them all.
    EXPECT_EQ(common::getParam(st().webFormParams[1].params, "sTeacher", true), QString("李芳"));
    const auto before = st().webFormParams[1].params;
    click(cls, "none");  // no pairs: nothing, the stored pairs stay
    EXPECT_EQ(st().webFormParams[1].params, before);
    click(cls, "e");
    EXPECT_TRUE(waitLoaded(cls->WebEdit));
    EXPECT_EQ(cls->WebEdit->snapshot().title, QString("editClasHTML"));
    // Adding passes -1 as id and hands " 2" on with its blank. The update form holds only an id,
    // so its missing fields arrive empty or as 0. The teacher is empty too although 李芳 is still
    // stored: arguments come from the clicked form, not from the merged pairs.
    EXPECT_EQ(calls, (QStringList{"deleteClass(4)", "addOrUpdateClas(X1, 2020-09-01, 2023-07-15,  2, 1, 李芳, 0, -1)",
                                  "addOrUpdateClas(, , , , 0, , 0, 6)", "editClasHTML(4)"}));

    calls.clear();
    frmWEB* student = open("student");
    show(student, browsertest::page(link("m", "action=studentMore&id=7") + link("ed", "action=studentEdit&id=7") +
                                    link("del", "action=studentDelete&id=7") + link("bad", "action=studentEdit&id=x7") +
                                    "<form><input name=sName value='张喆'><input type=checkbox name=k value=1 checked>"
                                    "<input type=checkbox name=k value=3 checked><input type=hidden name=action "
                                    "value=addStudent><input type=button id=addS value=ok></form>"));
    // An action the student window has no procedure for; nothing is called and the window carries
    // on.
    click(student, "m");
    click(student, "del");
    click(student, "addS");
    click(student, "bad");  // not a number: told, the window goes on
    EXPECT_EQ(r.texts(), QStringList{"类型不匹配"});
    click(student, "ed");
    // The student procedure receives all pairs of the form in one argument. The two ticked boxes
    // named k are joined to "1,3".
    EXPECT_EQ(calls, (QStringList{"deleteStudent(7)", "addOrUpdateStudent({sName=张喆&k=1,3&action=addStudent})",
                                  "editStudent(7)"}));

    calls.clear();
    frmWEB* health = open("health");
    show(health, browsertest::page(
                     "<form><input name=dCheckTime value='2020-01-02'><select name=iType><option value=4 selected>4"
                     "</option></select><input name=sInfo value='春季'><input type=hidden name=action "
                     "value=addCheckBody><input type=button id=addC value=ok></form>" +
                     link("sl", "action=updateSLModel&iSLModel=1")));
    click(health, "addC");
    click(health, "sl");
    frmWEB* school = open("school");
    show(school, browsertest::page(link("u", "action=updateSchool&schoolName=阳光")));
    click(school, "u");
    EXPECT_EQ(calls, (QStringList{"addOrUpdateSchoolCheckBody(2020-01-02, 4, 春季, -1)", "updateSLModel(1)",
                                  "updateSchool_T()"}));
    // updateSchool_T takes no arguments, so the school name reaches it by way of the pairs stored
    // under the window's slot.
    EXPECT_EQ(common::getParam(st().webFormParams[st().openSlotOf("school")].params, "schoolName", true),
              QString("阳光"));

    // An id the page does not hold is told, not a crash.
    school->Some_Procedure("nosuch");
    // The first message is the type mismatch of the student window, the second the unknown id.
    EXPECT_EQ(r.texts().size(), 2);
}

// The builder's error is shown as a message, and the window must still be registered, load pages
// and bind their links. It is opened with newFrmWeb directly, because open() would register a
// builder of its own and wait for its page.
TEST_F(VisionPageWindows, AFailingFirstPageLeavesAUsableWindow) {
    ScriptedResponder r;
    st().procedures.add("classMenuHTML", [](const QVariantList&) -> QString {
        throw platform::AppError(5, "classMenuHTML", "无效的过程调用");
    });
    vision::newFrmWeb("class", "班级管理", true, "");
    frmWEB* w = window("class");
    ASSERT_TRUE(w);
    EXPECT_EQ(r.texts(), QStringList{"无效的过程调用"});
    show(w, browsertest::page("<a id=x value='action=classEdit&id=1'>x</a>"));
    EXPECT_EQ(w->boundIds(), QStringList{"x"});
}

// The student window is opened and filled last, so any action in the class window that used the
// most recently built page would show the wrong text.
TEST_F(VisionPageWindows, PrintSaveAndExcelOfTheWindowsOwnPage) {
    ScriptedResponder r;
    frmWEB* cls = open("class");
    frmWEB* student = open("student");
    ASSERT_TRUE(cls && student);
    show(cls, browsertest::page("<table><tr><td>班级表</td></tr></table>", "班级"));
    show(student, browsertest::page("<p>儿童</p>", "儿童"));

    // The label "打印" previews as its icon does, after the hint.
    int previews = 0;
    // Two preview dialogs are expected, one for the label and one for the icon. Each handler
    // counts its dialog only if it is a print preview and then closes it.
    for (int i = 0; i < 2; ++i)
        r.onDialog([&](QDialog* d) {
            previews += qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
            d->reject();
        });
    // Sends only the release without a press before it; the labels and icons act on the release.
    auto release = [](QWidget* target) {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), target->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    };
    release(cls->labWebAction[0]);
    release(cls->imgWebAction[0]);
    EXPECT_EQ(previews, 2);
    const QString hint = "如果需要设置纸张横向还是纵向打印，请在下面出现的打印预览页上点击“页面设置”按钮（有个齿轮的那个）";
    EXPECT_EQ(r.texts(), (QStringList{hint, hint}));

    const QString saved = env->path("saved.htm");
    r.fileNameValue(saved);
    // Index 1 means different things in the two arrays: this icon saves the page under a chosen
    // name, while the label with index 1 exports it to the spreadsheet.
    release(cls->imgWebAction[1]);
    QFile s(saved);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_TRUE(platform::fromAnsi(s.readAll()).contains("班级表"));

    // "导为Excel" writes the page this window shows, not the one built last.
    release(cls->labWebAction[1]);
    const QString xls = platform::appFolder() + "/exceltmp.xls";
    EXPECT_EQ(opened, QStringList{xls});
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(platform::fromAnsi(f.readAll()).contains("班级表"));
    f.close();

    // Still open in the spreadsheet program: left alone, and the error
    // window says so.
    QFile lock(platform::appFolder() + "/~$exceltmp.xls");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    release(student->labWebAction[1]);
    EXPECT_TRUE(seen.report.startsWith("在frmWEB 的 labWebAction_Click()中发生如下错误：\r\n[错误描述]文件“" + xls +
                                       "”（它旁边有锁定文件“~$exceltmp.xls”）已经在别的程序中打开"))
        << seen.report.toStdString();
    // Nothing further was opened, and the workbook still holds the class table although the export
    // came from the student window.
    EXPECT_EQ(opened, QStringList{xls});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(platform::fromAnsi(f.readAll()).contains("班级表"));
    f.close();
    // The lock must go, or the next export would stop at it and not at the failed write.
    QFile::remove(lock.fileName());

    // Files that cannot be written: told; nothing older opened or shown.
    opened.clear();
    QFile::remove(xls);
    // A directory in place of the file makes every attempt to write it fail.
    QDir().mkpath(xls);
    release(cls->labWebAction[1]);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(r.texts().last(), "无法写入文件：" + xls);
    const QString file = common::pageFilePath(true);
    QFile::remove(file);
    QDir().mkpath(file);
    st().pageHtml = browsertest::page("<p>新</p>", "新页");
    vision::showPage(student->WebEdit);
    EXPECT_EQ(r.texts().last(), "无法写入文件：" + file);
    EXPECT_FALSE(student->WebEdit->isLoading());
    // The failed write must not start a load, so the window keeps the student page it had, and not
    // the new one in pageHtml.
    EXPECT_EQ(student->WebEdit->snapshot().title, QString("儿童"));
}

// The report window is modal: showReport returns only after the first handler has worked through
// the window and rejected it. Its print button opens the preview inside that handler, which the
// second handler answers.
TEST_F(VisionPageWindows, ReportWindow) {
    ScriptedResponder r;
    record("updateSLModel");
    const QString page = browsertest::page("<form><select name=iSLModel><option value=0>0</option>"
                                           "<option value=1 selected>1</option></select><input type=hidden "
                                           "name=action value=updateSLModel><input type=button id=okSL value=ok>"
                                           "</form><p>视力标准</p>",
                                           "视力标准");
    bool previewed = false;
    QString titleAfterClick;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<vision::frmWEB_C*>(d);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QString("窗体"));
        EXPECT_TRUE(w->cmdExcel->isHidden());
        EXPECT_FALSE(w->labInfo->isHidden());
        ASSERT_TRUE(waitLoaded(w->WebEdit));
        // The click is held back until the button is bound; a finished load alone does not show
        // that the window listens to it.
        ASSERT_TRUE(browsertest::waitUntil([&] { return w->boundIds().contains("okSL"); }));
        browsertest::userClick(*w->WebEdit, "okSL");
        ASSERT_TRUE(browsertest::waitUntil([&] { return !calls.isEmpty(); }));
        // The recorded procedure returns no page, so the report has to be still in the window
        // after the click.
        titleAfterClick = w->WebEdit->snapshot().title;
        // A page built meanwhile elsewhere is not what the export writes.
        st().pageHtml = "其他";
        // Called directly because the button is hidden in this report. The shared pageHtml has
        // just been overwritten, so a correct file proves that the window exports its own page.
        w->cmdExcel_Click();
        w->cmdPrint->click();
        d->reject();
    });
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        d->reject();
    });
    vision::showReport(page, false);
    // The value is that of the option marked as selected in the form.
    EXPECT_EQ(calls, QStringList{"updateSLModel(1)"});
    EXPECT_EQ(titleAfterClick, QString("视力标准"));
    EXPECT_TRUE(previewed);
    ASSERT_EQ(opened.size(), 1);
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::fromAnsi(f.readAll()), page + "\r\n");

    const auto k = vision::frmWEB_C::kind();
    EXPECT_EQ(k.widthTwips, 11760);
    EXPECT_EQ(k.heightTwips, 10950);
    // Height comes first in both the arguments and the result: 10950 - 500 = 10450 and 11760 - 400
    // = 11360.
    EXPECT_EQ(common::frmWEB_C::browserTwips(k.heightTwips, k.widthTwips), std::make_pair(10450, 11360));
    vision::showReport(QString());  // an empty page shows nothing
    // Still the report and its preview; the empty page has added no third dialog.
    EXPECT_EQ(r.dialogTitles.size(), 2);
}

}  // namespace
