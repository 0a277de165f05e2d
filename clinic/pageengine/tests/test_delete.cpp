// Deleting a record with its dependents along delete.xml: the rules
// loader, the question, the system rows, the order of the statements, rules
// that lead back, and what a failure leaves.
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// Fixture for deleteQueryHTML. SetUp lays out two separate chains: pe_a 7 owns pe_b 70 and 71,
// which own pe_c 700 and 701, and code k1 of row 70 leads to pe_d 1. In the same way pe_a 8 leads
// to 80, 800 and pe_d 2. A test that deletes along one chain can therefore check that the other is
// untouched. deletable() defines a page, rules() loads the relations, remove() runs the delete and
// ids() shows what is left.
class DeletePage : public enginetest::EngineTest {
protected:
    // The base set-up must succeed first. A fatal failure there ends this method before it touches
    // tables or registries.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("records.sql");
        // Two hooks with opposite effects: "END" makes the delete return an empty page, while the
        // bold text is appended to the page.
        st().pageEngine.add("hookEnd", [] { return QStringLiteral("END"); });
        st().pageEngine.add("hookBold", [] { return QStringLiteral("<b>后</b>"); });
        // The page is expected to end with the after hook's text, so this counter is what shows
        // that the procedure ran.
        st().procedures.add("init_jk_sjtj_tree", [this] {
            ++treeBuilt;
            return QStringLiteral("welcome");
        });
        exec("INSERT INTO pe_a VALUES (7, 'a7'), (8, 'a8')");
        // Row 71 has no code. A rule that follows the code of pe_b must pass over it, so the list
        // for pe_d holds 'k1' alone.
        exec("INSERT INTO pe_b VALUES (70, 7, 'k1'), (71, 7, NULL), (80, 8, 'k8')");
        exec("INSERT INTO pe_c VALUES (700, 70), (701, 71), (800, 80)");
        exec("INSERT INTO pe_d VALUES (1, 'k1'), (2, 'k8')");
        deletable("pa", "pe_a", "id");
    }
    // A query whose list and delete act on table by key.
    void deletable(const QString& name, const QString& table, const QString& key, const QString& more = {}) {
        // The list action is needed as well as the delete, because a successful delete goes on to
        // show the list. The name doubles as the heading, so "zw" gives "zw列表". The text in more
        // lands inside the delete action, which is where the before and after hooks belong.
        defineQuery(name, {},
                    "<nameHZ>" + name + "</nameHZ><action do='list'><table>" + table + "</table><primarykey>" + key +
                        "</primarykey>" + fieldXml(key, "号", 4, 1) + "</action><action do='delete'><table>" + table +
                        "</table><primarykey>" + key + "</primarykey>" + more + "</action>");
        loadQueryConfig();
    }
    // Takes the root element without its declaration. An empty body thus leaves a file holding
    // just the declaration, which is the last case of the loader test. Loading can raise messages,
    // so a test that checks them creates its responder before calling this.
    void rules(const QString& body) {
        define("delete.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n" + body);
        loadDeleteConfig();
    }
    // Sets the window's pairs and runs the delete on them. Extra pairs in more must bring their
    // own leading "&", as in "&iFid=3".
    QString remove(const QString& query, const QString& key, const QString& more = {}) {
        pairs("methodName=deleteQueryHTML&queryName=" + query + "&primarykeyvalue=" + key + more);
        return frmMethod::deleteQueryHTML();
    }
    // Sorted, so the result can be compared as one string such as "7,8". GROUP_CONCAT over no rows
    // gives NULL, which the tests see as "".
    QString ids(const QString& table) {
        return scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM " + table);
    }
    int treeBuilt = 0;
};

TEST_F(DeletePage, RulesLoaderReadsRulesAndReportsFaults) {
    const QString bad = "分析数据库删除关联配置文件错误！", broken = "加载数据库删除关联配置文件错误！";
    struct Case {
        const char* file;  // nullptr: no file
        // Empty means that the load must stay silent.
        QString message;
        // Size of the rule list after the load. Every case starts with the single rule "kept", so
        // 1 together with "kept" means the old list survived.
        int rules;
        const char* firstTable;
    };
    // The root must be spelled "alldelete" exactly, while attribute names match in any case and
    // the element names of the rules do not matter. An empty root clears the list. A note between
    // two rules raises the message, yet the list then has three entries. A missing file, a wrong
    // root or unreadable XML keeps the old rules.
    const Case cases[] = {
        {nullptr, bad, 1, "kept"},
        {"<alldelete></alldelete>", {}, 0, nullptr},
        {"<alldelete>\r\n  <rule TABLE='pe_a' Field='id' relation_table='pe_b' RELATION_FIELD='aId' fileField1='f1' "
         "FILEFIELD3='f3' other='x'>text</rule>\r\n  <x table='pe_b'/>\r\n</alldelete>",
         {}, 2, "pe_a"},
        {"<alldelete><r table='pe_a'/><!-- a note --><r table='pe_b'/></alldelete>", bad, 3, "pe_a"},
        {"<allDelete><r table='pe_a'/></allDelete>", bad, 1, "kept"},
        {"<alldelete><r table='pe_a'></alldelete>", broken, 1, "kept"},
        {"", broken, 1, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "missing");
        deleteRules() = {deleteRule{"kept"}};
        // Without this the case with no file could find one left from before.
        QFile::remove(dataFolder() + "/delete.xml");
        ScriptedResponder r;
        if (c.file)
            rules(c.file);
        else
            loadDeleteConfig();
        EXPECT_EQ(r.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // Fatal, because the next check reads element 0.
        ASSERT_EQ(deleteRules().size(), c.rules);
        if (c.firstTable)
            EXPECT_EQ(deleteRules()[0].table, c.firstTable);
    }
    // One rule with mixed-case attributes, to check that each value reaches its own member.
    // fileField2 is not given and stays empty.
    rules("<alldelete><r TABLE='pe_a' Field='id' relation_table='pe_b' RELATION_FIELD='aId' fileField1='f1' "
          "FILEFIELD3='f3'/></alldelete>");
    const deleteRule& d = deleteRules()[0];
    EXPECT_EQ(QStringList({d.table, d.field, d.relation_table, d.relation_field, d.fileField1, d.fileField2,
                           d.fileField3}),
              QStringList({"pe_a", "id", "pe_b", "aId", "f1", "", "f3"}));
}

TEST_F(DeletePage, TheShippedRulesFileHasNoRulesAndNoMessage) {
    QFile shipped(testsupport::sourceRoot() + "/appfolder/data/delete.xml");
    // An unopened file would read as empty text, and the test would then fail for a misleading
    // reason.
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    define("delete.xml", QString::fromUtf8(shipped.readAll()));
    ScriptedResponder r;
    loadDeleteConfig();
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_TRUE(deleteRules().isEmpty());
}

TEST_F(DeletePage, TheQuestionComesFirstAndNoChangesNothing) {
    {
        ScriptedResponder r;
        // With No, the question is the one message shown, the page is empty and row 7 stays.
        r.answer(platform::ui::Answer::No);
        EXPECT_EQ(remove("pa", "7"), "");
        EXPECT_EQ(r.texts(), QStringList{"删除后不能恢复，包括其关联数据，你确定要删除吗？"});
        EXPECT_EQ(r.messages[0].title, "重要提示");
        EXPECT_EQ(ids("pe_a"), "7,8");
    }
    {
        ScriptedResponder r;
        // No answer is scripted here and the run goes past the question. The query name is looked
        // up after that, so even an unknown name is asked about first.
        EXPECT_EQ(remove("nothing", "7"), "");
        EXPECT_EQ(r.texts(), QStringList({"删除后不能恢复，包括其关联数据，你确定要删除吗？", "未知道此功能模块的配置文件!"}));
    }
    {
        defineQuery("nodelete", {}, "<action do='list'><table>pe_a</table></action>");
        loadQueryConfig();
        ScriptedResponder r;
        EXPECT_EQ(remove("nodelete", "7"), "");
        // value(1) gives an empty string when there is no second message, so a missing message
        // fails the check instead of reading past the end.
        EXPECT_EQ(r.texts().value(1), "没有设置删除之配置!");
    }
    EXPECT_EQ(ids("pe_a"), "7,8");
}

// Protection depends on table and key together: key 1 of xx_ls_zwzl and key 3 of cw_sffl are
// refused, while their neighbours 2 and 4 can be deleted. A refusal still shows the list, with the
// red text in front of it.
TEST_F(DeletePage, SystemRowsStayAndOthersGo) {
    exec("INSERT INTO xx_ls_zwzl VALUES (1, '系统'), (2, '自建')");
    exec("INSERT INTO cw_sffl VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
    exec("INSERT INTO pe_tree VALUES (1, NULL)");
    deletable("zw", "xx_ls_zwzl", "id");
    deletable("sf", "cw_sffl", "id");
    deletable("tr", "pe_tree", "id");
    ScriptedResponder r;
    const QString refused = "<font color=#ff0000>此记录系统自带，不得删除！</font>";
    QString page = remove("zw", "1");
    EXPECT_TRUE(page.startsWith(refused + "<html"));
    EXPECT_TRUE(page.contains("zw列表"));
    EXPECT_EQ(ids("xx_ls_zwzl"), "1,2");
    EXPECT_TRUE(remove("zw", "2").startsWith("<font color=#0000ff>删除成功！</font>"));
    EXPECT_EQ(ids("xx_ls_zwzl"), "1");
    EXPECT_TRUE(remove("sf", "3").startsWith(refused));
    EXPECT_TRUE(remove("sf", "4").startsWith("<font color=#0000ff>删除成功！</font>"));
    EXPECT_EQ(ids("cw_sffl"), "1,2,3");
    // the same key in another table is an ordinary row
    EXPECT_TRUE(remove("tr", "1").startsWith("<font color=#0000ff>删除成功！</font>"));
    EXPECT_EQ(ids("pe_tree"), "");
}

// All selects must come before the first delete, since the keys of a lower level are read from
// rows of the level above: with pe_b 70 and 71 gone, nothing would lead to pe_c any more. The rule
// without relation_field adds no statement.
TEST_F(DeletePage, CascadeSelectsEveryLevelThenDeletesDeepestFirst) {
    // A to B and B to C, a second rule of B (to D, by code) and a rule
    // without relation_field, in file order
    rules("<alldelete><r table='pe_a' field='id' relation_table='pe_b' relation_field='aId'/>"
          "<r table='pe_b' field='id' relation_table='pe_c' relation_field='bId'/>"
          "<r table='pe_b' field='sCode' relation_table='pe_d' relation_field='bCode'/>"
          "<r table='pe_c' field='id' relation_table='pe_a'/></alldelete>");
    // the server's own log of this connection's statements, from now on: the
    // log table outlives the server, whose connection ids start again at
    // each start, so an earlier run's rows may carry this connection's id
    platform::Recordset now;
    // Taken from the server's clock with microseconds, because it is compared with the log's own
    // event_time.
    now.open("SELECT CAST(NOW(6) AS CHAR) AS t", admin());
    const QString since = now.field(0).toString();
    now.close();
    // Sends the log to mysql.general_log, where it can be queried. Both settings are global and
    // affect the whole server, not just this connection.
    admin().execute("SET GLOBAL log_output = 'TABLE'");
    admin().execute("SET GLOBAL general_log = 1");
    // Asked through the engine's connection rather than admin(), because the log is filtered by
    // the thread that runs the deletes.
    const QString connection = QString::number(common::countBySql("SELECT CONNECTION_ID() AS iCount"));
    ScriptedResponder r;
    const QString page = remove("pa", "7");
    admin().execute("SET GLOBAL general_log = 0");
    EXPECT_TRUE(page.startsWith("<font color=#0000ff>删除成功！</font>"));
    platform::Recordset log;
    // The pattern with a backtick after "select" picks the cascade's own selects and leaves out
    // others, such as those without a quoted column. Prepare entries are not among the command
    // types, so a prepared statement is not counted twice.
    log.open("SELECT CONVERT(argument USING utf8mb4) AS s FROM mysql.general_log WHERE thread_id = ? AND "
             "event_time >= ? AND command_type IN ('Query', 'Execute') AND "
             "(argument LIKE 'select `%' OR argument LIKE 'delete %') ORDER BY event_time",
             admin(), {connection, since});
    QStringList statements;
    for (; !log.eof(); log.moveNext())
        statements << log.field(0).toString();
    // Four selects, then four deletes, with pe_a last. Joined into one string, a mismatch in order
    // shows up as a difference by line.
    EXPECT_EQ(statements.join("\n").toStdString(), QStringList({
                              "select `id` from `pe_a` where `id` in ('7')",
                              "select `id` from `pe_b` where `aId` in ('7')",
                              "select `id` from `pe_c` where `bId` in ('70','71')",
                              "select `sCode` from `pe_b` where `aId` in ('7')",
                              "delete from `pe_c` where `bId` in ('70','71')",
                              "delete from `pe_d` where `bCode` in ('k1')",
                              "delete from `pe_b` where `aId` in ('7')",
                              "delete from `pe_a` where `id` in ('7')",
                          }).join("\n").toStdString());
    EXPECT_EQ(ids("pe_a"), "8");
    EXPECT_EQ(ids("pe_b"), "80");
    EXPECT_EQ(ids("pe_c"), "800");
    EXPECT_EQ(ids("pe_d"), "2");
}

// Rows 1, 3 and 2 form a ring through iParent, and 4 hangs on 2. Deleting 2 finds 3 and 4, then 1
// through 3, and 1 leads back to 2, where the walk must stop. Rows 5 and 6 are a separate branch
// and stay. The rules for pe_a and pe_b form a ring across two tables.
TEST_F(DeletePage, CyclesAndSelfReferencesEnd) {
    exec("INSERT INTO pe_tree VALUES (1, 3), (2, 1), (3, 2), (4, 2), (5, NULL), (6, 5)");
    deletable("tr", "pe_tree", "id");
    rules("<alldelete><r table='pe_tree' field='id' relation_table='pe_tree' relation_field='iParent'/>"
          "<r table='pe_a' field='id' relation_table='pe_b' relation_field='aId'/>"
          "<r table='pe_b' field='aId' relation_table='pe_a' relation_field='id'/></alldelete>");
    ScriptedResponder r;
    EXPECT_TRUE(remove("tr", "2").startsWith("<font color=#0000ff>删除成功！</font>"));
    EXPECT_EQ(ids("pe_tree"), "5,6");
    EXPECT_TRUE(remove("pa", "8").startsWith("<font color=#0000ff>删除成功！</font>"));
    EXPECT_EQ(ids("pe_a"), "7");
    EXPECT_EQ(ids("pe_b"), "70,71");
    // One question for each of the two deletes, and no error message.
    EXPECT_TRUE(r.messages.size() == 2);
}

// The second rule names a column that pe_b lacks, so its select fails after earlier ones have
// worked. As no delete has run by then, all three tables keep their rows.
TEST_F(DeletePage, AFailingSelectDeletesNothingAndShowsNoSuccess) {
    rules("<alldelete><r table='pe_a' field='id' relation_table='pe_b' relation_field='aId'/>"
          "<r table='pe_b' field='nothing' relation_table='pe_c' relation_field='bId'/></alldelete>");
    ScriptedResponder r;
    catchReports(r);
    EXPECT_EQ(remove("pa", "7"), "");
    // Fatal, so that reports[0] exists below.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("deleteRelationReocrd()"));
    EXPECT_TRUE(reports[0].contains("nothing"));
    EXPECT_EQ(ids("pe_a"), "7,8");
    EXPECT_EQ(ids("pe_b"), "70,71,80");
    EXPECT_EQ(ids("pe_c"), "700,701,800");
}

TEST_F(DeletePage, FollowUpsHooksAndTheTree) {
    exec("INSERT INTO bg_ynjl (id, sTitle, iFid) VALUES (5, '回复', 3), (6, '另一条', 3)");
    deletable("bg_ynjl_c", "bg_ynjl", "id");
    deletable("jw_yepy", "pe_a", "id", "<after>hookBold</after>");
    deletable("pend", "pe_a", "id", "<after>hookEnd</after>");
    deletable("pbefore", "pe_a", "id", "<before>hookEnd</before>");
    // No relations here, so each delete concerns the page's own row.
    rules("<alldelete></alldelete>");
    ScriptedResponder r;
    // no list after a reply: the window goes back to its parent
    EXPECT_EQ(remove("bg_ynjl_c", "5", "&iFid=3"), "<font color=#0000ff>删除成功！</font>");
    // The key of the deleted reply, 5, has been replaced by the iFid value, so the window now
    // points at the parent.
    EXPECT_EQ(param("primarykeyvalue"), "3");
    EXPECT_EQ(ids("bg_ynjl"), "6");
    // the message, the list, the after hook, then the tree
    QString page = remove("jw_yepy", "7");
    EXPECT_TRUE(page.startsWith("<font color=#0000ff>删除成功！</font><html"));
    EXPECT_TRUE(page.endsWith("<b>后</b>"));
    // The count covers both deletes so far, so the reply's delete did not build the tree.
    EXPECT_EQ(treeBuilt, 1);
    // the report list as the follow-up
    exec("INSERT INTO pe_a VALUES (7, 'a7')");
    // listQueryMethod picks the list shown after the delete. Row 7 had to be inserted again, and
    // this call removes it once more, which is why pe_a is empty below.
    page = remove("jw_yepy", "7", "&listQueryMethod=listQueryHTML_report");
    EXPECT_TRUE(page.contains("<div align=center>jw_yepy记录列表</div>"));
    // an after hook "END" keeps the page, the record is gone
    EXPECT_EQ(remove("pend", "8"), "");
    EXPECT_EQ(ids("pe_a"), "");
    // a before hook "END" deletes nothing
    exec("INSERT INTO pe_a VALUES (9, 'a9')");
    EXPECT_EQ(remove("pbefore", "9"), "");
    EXPECT_EQ(ids("pe_a"), "9");
}

}  // namespace
