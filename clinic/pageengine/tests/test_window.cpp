// The engine as the user meets it in pelmora: the program started with
// definitions in its data folder, a tree node that names a list, and the
// page's pager, search form and links dispatched through the real browser.
#include "clinic/core/frmAllTree.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/tests/enginetest.h"
#include "clinic/testing/pagewindowtest.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using testsupport::ScriptedResponder;
using browsertest::waitUntil;

namespace {

class EngineWindow : public clinic::testing::PageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PageWindowTest::SetUp());
        clinic::registerPageEngine();
        testsupport::runSqlScript(admin(), enginetest::fixturePath("tables.sql"));
        for (const char* f : {"children.xml", "notes.xml"})
            enginetest::writeDefinition(env->appFolder() + "/data", f, enginetest::readFixture(f));
        for (int i = 1; i <= 23; ++i)
            exec("INSERT INTO pe_child (sNo, sName, iClass) VALUES (?, ?, ?)",
                 {QString("C%1").arg(i, 3, 10, QChar('0')), i % 5 == 0 ? QString("王%1").arg(i) : QString("李%1").arg(i),
                  i % 3 + 1});
    }
    // Adds a tree node with this key and double-clicks it.
    void openNode(clinic::frmWEB* w, const QString& key) {
        clinic::addTreeNode(w->webTree, {}, key, key, 1);
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                w->webTree->setCurrentItem(*it);
        emit w->webTree->itemDoubleClicked(w->webTree->currentItem(), 0);
    }
    static QString body(clinic::frmWEB* w) { return w->WebEdit->snapshot().bodyText; }
    static bool shows(clinic::frmWEB* w, const QString& text) { return body(w).contains(text); }
};

TEST_F(EngineWindow, ListPagerAndSearchThroughTheBrowser) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    openNode(w, "methodName=listQueryHTML&queryName=children");
    ASSERT_TRUE(waitForTitle(w, "孩子列表"));
    ASSERT_TRUE(waitUntil([&] { return shows(w, "C001") && shows(w, "总共3页，当前第1页"); }));
    EXPECT_FALSE(shows(w, "C011"));
    EXPECT_TRUE(shows(w, "小二班"));

    // the pager's next page
    ASSERT_TRUE(clickAndWait(w, "page2", [&] { return shows(w, "C011"); }));
    EXPECT_TRUE(shows(w, "当前第2页"));
    EXPECT_FALSE(shows(w, "C001"));

    // the search form, filled and submitted
    type(w, "sName", "王");
    ASSERT_TRUE(clickAndWait(w, "searchOKID", [&] { return shows(w, "总共1页，当前第1页"); }));
    for (const char* no : {"C005", "C010", "C015", "C020"})
        EXPECT_TRUE(shows(w, no)) << no;
    EXPECT_FALSE(shows(w, "C001"));
    EXPECT_FALSE(shows(w, "C011"));

    // a statement sent from the page as a form field is not listened to
    ASSERT_TRUE(browsertest::runInPage(
                    *w->WebEdit,
                    "var f = document.forms['search'];"
                    "for (const n of ['q_sql', 'q_sqlCount']) { var i = document.createElement('input');"
                    "i.type = 'hidden'; i.name = n; i.value = n == 'q_sql' ? 'select * from pe_class' :"
                    "'select 99 as iCount'; f.appendChild(i); } true")
                    .toBool());
    type(w, "sName", "李1");
    ASSERT_TRUE(clickAndWait(w, "searchOKID", [&] { return shows(w, "C019") && !shows(w, "C005"); }));
    EXPECT_FALSE(shows(w, "C010"));
    EXPECT_TRUE(shows(w, "总共1页，当前第1页"));
    EXPECT_TRUE(common::getParam(st().webFormParams[1].params, "q_sql", true).isEmpty());
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();

    // a node replaces the window's pairs and with them the search
    openNode(w, "methodName=listQueryHTML&queryName=children&x=1");
    ASSERT_TRUE(waitUntil([&] { return shows(w, "总共3页，当前第1页"); }));
    EXPECT_FALSE(st().webFormParams[1].search.isSet());

    // an unknown query
    openNode(w, "methodName=listQueryHTML&queryName=nothing");
    ASSERT_TRUE(waitUntil([&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"未知道此功能模块的配置文件!"});
    EXPECT_TRUE(shows(w, "总共3页"));
}

TEST_F(EngineWindow, AChildListOpensFromItsLink) {
    ScriptedResponder r;
    exec("INSERT INTO pe_note (iChild, sText) VALUES (1, '第一条'), (2, '别人的')");
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    openNode(w, "methodName=listQueryHTML&queryName=children");
    ASSERT_TRUE(waitForTitle(w, "孩子列表"));
    ASSERT_TRUE(clickAndWait(w, "childMore1", [&] { return title(w) == "备注列表"; }));
    EXPECT_TRUE(shows(w, "第一条"));
    EXPECT_FALSE(shows(w, "别人的"));
    EXPECT_TRUE(r.messages.isEmpty());
}

}  // namespace
