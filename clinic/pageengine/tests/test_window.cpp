// The engine's pages in pelmora's page window: the program started, the
// definitions of its data folder loaded and a tree node naming a list added
// by the test (the programs do neither), and the page's pager, search form
// and links dispatched through the real browser.
#include "clinic/core/frmAllTree.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/tests/enginetest.h"
#include "clinic/testing/numberwalks.h"
#include "clinic/testing/pagewindowtest.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/numberwalk.h"
#include "testsupport/responder.h"
#include "testsupport/storedvalues.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <iostream>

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
    // The program's start, then the engine's two loaders.
    clinic::frmWEB* startAndLoad() {
        clinic::frmWEB* w = start();
        clinic::pageengine::loadQueryConfig();
        clinic::pageengine::loadDeleteConfig();
        return w;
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
    clinic::frmWEB* w = startAndLoad();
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
    clinic::frmWEB* w = startAndLoad();
    ASSERT_TRUE(w);
    openNode(w, "methodName=listQueryHTML&queryName=children");
    ASSERT_TRUE(waitForTitle(w, "孩子列表"));
    ASSERT_TRUE(clickAndWait(w, "childMore1", [&] { return title(w) == "备注列表"; }));
    EXPECT_TRUE(shows(w, "第一条"));
    EXPECT_FALSE(shows(w, "别人的"));
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(EngineWindow, RecordsAreChangedAddedShownAndDeletedThroughTheBrowser) {
    const QString head = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<allquerys>\r\n";
    const QString kidFields =
        "<field name='sNo'><nameHZ>编号</nameHZ><type>4</type><showtype>1</showtype></field>"
        "<field name='sName'><nameHZ>姓名</nameHZ><type>4</type><showtype>1</showtype></field>";
    const QString kid = "<table>pe_child</table><primarykey>id</primarykey>";
    enginetest::writeDefinition(
        env->appFolder() + "/data", "kids.xml",
        head + "<query name='kids' queryname_c='kidnotes' fatherfield='id' childField='iChild'><nameHZ>孩子</nameHZ>"
               "<action do='list'><type>1</type>" + kid +
            "<query>select * from pe_child order by id</query><querycount>select count(*) as iCount from pe_child"
            "</querycount>" + kidFields + "</action><action do='update'>" + kid + kidFields +
            "</action><action do='more'>" + kid + kidFields + "</action><action do='delete'>" + kid +
            "</action></query></allquerys>");
    const QString note = "<table>pe_note</table><primarykey>id</primarykey>";
    const QString noteFields = "<field name='iChild'><nameHZ>孩子号</nameHZ><type>2</type><showtype>1</showtype></field>"
                               "<field name='sText'><nameHZ>内容</nameHZ><type>4</type><showtype>1</showtype></field>";
    enginetest::writeDefinition(env->appFolder() + "/data", "kidnotes.xml",
                                head + "<query name='kidnotes'><nameHZ>记录</nameHZ><action do='list'><type>1</type>" +
                                    note +
                                    "<query>select * from pe_note where iChild=$iChild$</query><querycount>select "
                                    "count(*) as iCount from pe_note where iChild=$iChild$</querycount>" +
                                    noteFields + "</action><action do='add'>" + note + noteFields +
                                    "</action></query></allquerys>");
    enginetest::writeDefinition(env->appFolder() + "/data", "delete.xml",
                                "<alldelete><r table='pe_child' field='id' relation_table='pe_note' "
                                "relation_field='iChild'/></alldelete>");
    exec("INSERT INTO pe_note (iChild, sText) VALUES (2, '二的记录')");
    ScriptedResponder r;
    clinic::frmWEB* w = startAndLoad();
    ASSERT_TRUE(w);
    openNode(w, "methodName=listQueryHTML&queryName=kids");
    ASSERT_TRUE(waitForTitle(w, "孩子列表"));

    // 修改: the stored values, then the change and the list
    ASSERT_TRUE(clickAndWait(w, "editID&primarykeyvalue=1", [&] { return title(w) == "修改孩子记录"; }));
    EXPECT_EQ(browsertest::runInPage(*w->WebEdit, "document.forms['edit'].sName.value").toString(), "李1");
    type(w, "sName", "新名字");
    ASSERT_TRUE(clickAndWait(w, "editOKID", [&] { return shows(w, "修改成功！") && shows(w, "新名字"); }));
    EXPECT_EQ(scalar("SELECT sName FROM pe_child WHERE id=1"), "新名字");
    EXPECT_EQ(title(w), "孩子列表");

    // the child query's 新增: the add form preset with the parent's key
    ASSERT_TRUE(clickAndWait(w, "childAdd1", [&] { return title(w) == "添加记录新记录"; }));
    EXPECT_EQ(browsertest::runInPage(*w->WebEdit, "document.forms['add'].iChild.value").toString(), "1");
    type(w, "sText", "新的记录");
    ASSERT_TRUE(clickAndWait(w, "addOKID", [&] { return shows(w, "新加成功，可以继续新加！"); }));
    ASSERT_TRUE(waitUntil([&] { return shows(w, "新的记录"); }));
    EXPECT_EQ(scalar("SELECT sText FROM pe_note WHERE iChild=1"), "新的记录");

    // 报表 and 返回
    openNode(w, "methodName=listQueryHTML&queryName=kids&n=2");
    ASSERT_TRUE(waitUntil([&] { return title(w) == "孩子列表" && shows(w, "新名字"); }));
    ASSERT_TRUE(clickAndWait(w, "moreID&primarykeyvalue=3", [&] { return title(w) == "孩子详细信息"; }));
    EXPECT_TRUE(shows(w, "C003"));
    ASSERT_TRUE(clickAndWait(w, "back", [&] { return title(w) == "孩子列表"; }));

    // 删除, answered Yes: the record and its notes go
    r.answer(platform::ui::Answer::Yes);
    ASSERT_TRUE(clickAndWait(w, "deleteID&primarykeyvalue=2", [&] { return shows(w, "删除成功！"); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_child WHERE id=2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_note WHERE iChild=2"), 0);
    EXPECT_EQ(r.texts(), QStringList{"删除后不能恢复，包括其关联数据，你确定要删除吗？"});

    // on a kindergarten's database the host refuses the save and the delete
    st().currentDbName = "yey_01";
    ASSERT_TRUE(clickAndWait(w, "editID&primarykeyvalue=3", [&] { return title(w) == "修改孩子记录"; }));
    type(w, "sName", "不该存");
    ASSERT_TRUE(clickAndWait(w, "editOKID", [&] { return r.messages.size() == 2; }));
    openNode(w, "methodName=listQueryHTML&queryName=kids&n=3");
    ASSERT_TRUE(waitUntil([&] { return title(w) == "孩子列表"; }));
    ASSERT_TRUE(clickAndWait(w, "deleteID&primarykeyvalue=3", [&] { return r.messages.size() == 3; }));
    EXPECT_TRUE(r.texts().value(1).startsWith("【青禾版】只可以查看幼儿园的儿保数据"));
    EXPECT_EQ(r.texts().value(2), r.texts().value(1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_child WHERE id=3 AND sName='李3'"), 1);
    st().currentDbName = "vanto";
}

// The engine's forms as staff reach them in the page window (the list, its
// search form and the edit and add forms its links open), walked by the
// number walk: a slip or an entry too large for its column is refused in a
// numeric field with the message that names it, and a text field stores
// what is typed or refuses what is longer than its column.
TEST_F(EngineWindow, EveryFieldOfTheFormsRefusesASlipForANumberOrStoresItAsTyped) {
    const QString head = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<allquerys>\r\n";
    const QString fields =
        "<field name='sNo'><nameHZ>编号</nameHZ><type>4</type><showtype>1</showtype></field>"
        "<field name='sName'><nameHZ>姓名</nameHZ><type>4</type><showtype>1</showtype></field>"
        "<field name='iAge'><nameHZ>月龄</nameHZ><type>2</type><showtype>1</showtype></field>"
        "<field name='fWeight'><nameHZ>体重</nameHZ><type>3</type><showtype>1</showtype></field>";
    const QString kid = "<table>pe_child</table><primarykey>id</primarykey>";
    enginetest::writeDefinition(
        env->appFolder() + "/data", "walked.xml",
        head + "<query name='walked'><nameHZ>孩子</nameHZ><action do='list'><type>1</type>" + kid +
            "<query>select * from pe_child order by id</query><querycount>select count(*) as iCount from pe_child"
            "</querycount>" + fields + "</action><action do='update'>" + kid + fields + "</action><action do='add'>" +
            kid + fields + "</action><action do='search'>" + kid + fields + "</action></query></allquerys>");
    ScriptedResponder r;
    clinic::frmWEB* w = startAndLoad();
    ASSERT_TRUE(w);
    clinic::addTreeNode(w->webTree, {}, "methodName=listQueryHTML&queryName=walked", "孩子", 1);
    testsupport::StoredValues stored;
    stored.watch(admin(), "vanto");
    const QList<testsupport::PlaceOutcome> outcomes = clinic::testing::walkPageWindow(w, r, stored);
    const QStringList lines = clinic::testing::outcomeLines(outcomes);
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const QString& l : lines)
            std::cout << l.toStdString() << "\n";
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
    // The numeric fields are among those walked, in the edit form and the
    // search form at least.
    const auto walkedField = [&](const QString& field) {
        return std::count_if(outcomes.begin(), outcomes.end(), [&](const testsupport::PlaceOutcome& o) {
            return o.place.endsWith(" field " + field) && o.typed == testsupport::kNumberSlip;
        });
    };
    EXPECT_GE(walkedField("iAge"), 2);
    EXPECT_GE(walkedField("fWeight"), 2);
}

}  // namespace
