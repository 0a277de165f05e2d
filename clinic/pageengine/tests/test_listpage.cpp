// The list page on the test database: paging, the page size, the columns
// and their cells, label look-ups, child links, hooks and the window pairs
// it writes.
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"
#include "common/frmErr.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// Draws the list page from small query definitions on the test database and checks the HTML along
// with the window pairs it leaves behind. A typical test writes definition files, loads them with
// loadQueryConfig, sets the pairs that stand for the request and calls listQueryHTML, which takes
// no arguments and works from that shared state. Definitions therefore have to be loaded before
// the page is drawn. The hooks added in SetUp are reached through the names that definitions put
// in their before and after elements.
class ListPage : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
        // The results cover the cases HooksEndAddOrAddNothing tells apart: END empties the page,
        // true, No and an empty string add nothing, and other text goes into the page.
        st().pageEngine.add("hookEnd", [] { return QStringLiteral("END"); });
        st().pageEngine.add("hookTrue", [] { return QStringLiteral("true"); });
        st().pageEngine.add("hookNo", [] { return QStringLiteral("No"); });
        st().pageEngine.add("hookEmpty", [] { return QString(); });
        st().pageEngine.add("hookBold", [] { return QStringLiteral("<b>粗</b>"); });
    }
    // Numbers run from C001, the class cycles as i % 3 + 1 (2, 3, 1, 2 and so on) and the age
    // equals i. Ids are left to the database; the paging test counts on them running from 1 when
    // it deletes by id.
    void children(int n) {
        for (int i = 1; i <= n; ++i)
            exec("INSERT INTO pe_child (sNo, sName, iClass, iAge) VALUES (?, ?, ?, ?)",
                 {QString("C%1").arg(i, 3, 10, QChar('0')), QString("孩子%1").arg(i), i % 3 + 1, i});
    }
    // The data rows of a list table: rows that highlight on mouse-over.
    static int dataRows(const QString& page) { return int(page.count("onMouseMove=")); }
    // A missing wait window counts as hidden. Tests ask this after drawn pages, after END and
    // after errors, since the window must not stay up in these cases.
    bool waitHidden() { return !engine().wait || !engine().wait->isVisible(); }
};

// The cases share one table and deleted rows do not come back, so the record counts may only fall
// from case to case: 25, 20, 0.
TEST_F(ListPage, PagesAreClampedAndThePagingPairsWritten) {
    loadFixtures({"children.xml", "notes.xml"});
    children(25);
    struct Case {
        int records;
        const char* nowPage;  // nullptr: no pair
        const char* pages;
        const char* shown;
        int rows;
        const char* firstNo;
    };
    // With ten rows to a page, 25 records make 3 pages: page 7 is drawn as page 3 with the 5 rows
    // from C021, and -1 and x are drawn as page 1. Twenty records fill exactly 2 pages, so page 3
    // becomes 2. Without records there are 0 pages, and nowPage is expected as 0 after a request
    // for 1 but as 1 after a request for 0.
    const Case cases[] = {
        {25, nullptr, "3", "1", 10, "C001"}, {25, "2", "3", "2", 10, "C011"}, {25, "7", "3", "3", 5, "C021"},
        {25, "-1", "3", "1", 10, "C001"},    {25, "x", "3", "1", 10, "C001"}, {20, "3", "2", "2", 10, "C011"},
        {0, "1", "0", "0", 0, nullptr},      {0, "0", "0", "1", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 records, page %2").arg(c.records).arg(c.nowPage ? c.nowPage : "none").toStdString());
        exec("DELETE FROM pe_child WHERE id > ?", {c.records});
        pairs(QString("methodName=listQueryHTML&queryName=CHILDREN") + (c.nowPage ? QString("&nowPage=") + c.nowPage : ""));
        const QString page = frmMethod::listQueryHTML();
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(param("allPageNum"), c.pages);
        EXPECT_EQ(param("nowPage"), c.shown);
        EXPECT_EQ(param("onePageNum"), "10");
        EXPECT_EQ(dataRows(page), c.rows);
        if (c.firstNo) {
            EXPECT_TRUE(page.contains(QString(">") + c.firstNo + "</td>"));
            EXPECT_TRUE(page.contains(QString("总共") + c.pages + "页，当前第" + c.shown + "页&nbsp;"));
        } else {
            EXPECT_FALSE(page.contains("<table  width=") || page.contains("<table border='1'"));
            EXPECT_FALSE(page.contains("总共"));
        }
        EXPECT_TRUE(waitHidden());
    }
}

TEST_F(ListPage, PageSizeComesFromPageCountOrIsTen) {
    children(12);
    const char* const cases[][3] = {
        // pageCount element, rows on page 1, pageCount afterwards
        {"", "10", "10"}, {"<pageCount>0</pageCount>", "10", "10"}, {"<pageCount>-3</pageCount>", "10", "10"},
        {"<pageCount>ab</pageCount>", "10", "10"}, {"<pageCount>0.7</pageCount>", "1", "0.7"},
        {"<pageCount> 4 </pageCount>", "4", " 4 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        define("p.xml", QString("<allquerys><q name='p'>%1<action do='list'><table>pe_child</table><primarykey>id</primarykey>"
                                "<field name='sNo'><nameHZ>号</nameHZ><type>4</type><showtype>1</showtype></field>"
                                "</action></q></allquerys>")
                            .arg(c[0]));
        loadQueryConfig();
        pairs("queryName=p");
        const QString page = frmMethod::listQueryHTML();
        EXPECT_EQ(dataRows(page), QString(c[1]).toInt());
        EXPECT_EQ(param("onePageNum"), c[1]);
        EXPECT_EQ(queryDefs()[0].pageCount, c[2]);
    }
}

// The columns try different field types: 1 and 3 are numbers, 5 a date, 6 a date with time, 2 a
// number turned into a label from pe_class, 4 text and 0 a link. sMemo has showtype 0 and gets no
// column, while sName with showtype 7 does.
TEST_F(ListPage, CellsFollowTheFieldTypes) {
    define("t.xml",
           "<allquerys><q name='t'><action do='list'><table>pe_child</table><primarykey>id</primarykey>"
           "<field name='sName'><nameHZ>名</nameHZ><type>4</type><showtype>7</showtype></field>"
           "<field name='iAge'><nameHZ>龄</nameHZ><type>1</type><showtype>1</showtype></field>"
           "<field name='fWeight'><nameHZ>重</nameHZ><type>3</type><showtype>3</showtype></field>"
           "<field name='dBirthday'><nameHZ>生</nameHZ><type>5</type><showtype>1</showtype></field>"
           "<field name='dCheck'><nameHZ>检</nameHZ><type>6</type><showtype>1</showtype></field>"
           "<field name='iClass'><nameHZ>班</nameHZ><type>2</type><showtype>1</showtype>"
           "<showRelationTable>pe_class</showRelationTable><showRelationField>id</showRelationField>"
           "<showRelationShowField>sName</showRelationShowField></field>"
           "<field name='sMemo'><nameHZ>备忘</nameHZ><type>4</type><showtype>0</showtype></field>"
           "<field name='editQueryHTML'><nameHZ>改</nameHZ><type>0</type><showtype>1</showtype></field>"
           "</action></q></allquerys>");
    loadQueryConfig();
    // The backslash reaches SQL as the escape of the quote, so the stored name contains a bare
    // quote. The second row is there for the fallbacks: its values are NULL and class 9 has no row
    // in pe_class.
    exec("INSERT INTO pe_child (id, sName, iAge, fWeight, dBirthday, dCheck, iClass) VALUES "
         "(1, '<王&\\'>', 30, 12.50, '2009-03-20', '2009-03-20 08:05:03', 2),"
         "(2, NULL, NULL, NULL, NULL, NULL, 9)");
    pairs("queryName=t&editMethodName=editQueryHTML");
    const QString page = frmMethod::listQueryHTML();
    // a hidden column is a column; text from the database is escaped
    EXPECT_TRUE(page.contains("'>&lt;王&amp;&#39;&gt;</td>"));
    EXPECT_TRUE(page.contains("'>30</td>"));
    EXPECT_TRUE(page.contains("'>12.5</td>"));
    EXPECT_TRUE(page.contains("'>2009-03-20</td>"));
    // The time loses its leading zeros and stands two blanks after the date; the edit form puts
    // one blank there.
    EXPECT_TRUE(page.contains("'>2009-03-20  8:5:3</td>"));
    EXPECT_TRUE(page.contains("'>小二班</td>"));
    // NULL numbers are 0; a label without a row is 未知
    EXPECT_TRUE(page.contains("'>0</td>"));
    EXPECT_TRUE(page.contains("'>未知</td>"));
    EXPECT_TRUE(page.contains("<a href='javascript:noAction();' value='methodName=editQueryHTML&primarykeyvalue=1' "
                              "id='editQueryHTML1'>改</a> </td>"));
    EXPECT_TRUE(page.contains("value='methodName=editQueryHTML&id=&primarykeyvalue=2' id='editID&primarykeyvalue=2'"));
    EXPECT_EQ(dataRows(page), 2);
    EXPECT_FALSE(page.contains("备忘"));
}

// The key is written into attributes that are themselves in single quotes, so an unescaped quote
// in it would end the attribute right after the a. The angle brackets and the double quote have to
// be escaped as well.
TEST_F(ListPage, TextKeysAreEscapedInLinks) {
    exec("CREATE TABLE pe_tag (sKey VARCHAR(20) PRIMARY KEY, sName VARCHAR(20))");
    exec("INSERT INTO pe_tag VALUES ('a''b<c>\"', 'x')");
    // fatherfield names the column whose value goes to the child, and childField the pair that
    // carries it, so the link to kc ends in f= and the escaped sKey.
    define("k.xml", "<allquerys><q name='k' queryname_c='kc' fatherfield='sKey' childField='f'><action do='list'>"
                    "<table>pe_tag</table><primarykey>sKey</primarykey>"
                    "<field name='sName'><nameHZ>名</nameHZ><type>4</type><showtype>1</showtype></field>"
                    "<field name='moreQueryHTML'><nameHZ>看</nameHZ><type>0</type><showtype>1</showtype></field>"
                    "</action></q></allquerys>");
    define("kc.xml", "<allquerys><q name='kc'><nameHZ>子</nameHZ><action do='add'/></q></allquerys>");
    loadQueryConfig();
    pairs("queryName=k&editMethodName=editQueryHTML");
    const QString page = frmMethod::listQueryHTML();
    const QString key = "a&#39;b&lt;c&gt;&quot;";
    EXPECT_TRUE(page.contains("value='methodName=moreQueryHTML&primarykeyvalue=" + key + "' id='moreQueryHTML" + key + "'"));
    EXPECT_TRUE(page.contains("queryName=kc&f=" + key + "' id='childAdd" + key + "'"));
    EXPECT_TRUE(page.contains("value='methodName=editQueryHTML&id=&primarykeyvalue=" + key + "'"));
    EXPECT_FALSE(page.contains("a'b"));
}

// Of the three memos, the empty one and the NULL one leave nothing to show in the single column,
// so one row is drawn. In the second query the column itself is hidden: the three records still
// count as 1 page, but no table appears.
TEST_F(ListPage, RowsWithOnlyEmptyCellsAreNotDrawnAndAllHiddenFieldsDrawNoTable) {
    define("e.xml",
           "<allquerys><q name='e'><action do='list'><table>pe_child</table><primarykey>id</primarykey>"
           "<field name='sMemo'><nameHZ>记</nameHZ><type>4</type><showtype>1</showtype></field></action></q>"
           "</allquerys>");
    define("h.xml",
           "<allquerys><q name='h'><action do='list'><table>pe_child</table><primarykey>id</primarykey>"
           "<field name='sMemo'><nameHZ>记</nameHZ><type>4</type><showtype>0</showtype></field></action></q>"
           "</allquerys>");
    loadQueryConfig();
    exec("INSERT INTO pe_child (sMemo) VALUES ('有'), (''), (NULL)");
    pairs("queryName=e");
    EXPECT_EQ(dataRows(frmMethod::listQueryHTML()), 1);
    pairs("queryName=h");
    const QString page = frmMethod::listQueryHTML();
    EXPECT_EQ(param("allPageNum"), "1");
    EXPECT_FALSE(page.contains("borderColorDark='#4694A2'"));
}

TEST_F(ListPage, ChildQueriesGetAddAndListLinks) {
    loadFixtures({"children.xml", "notes.xml"});
    exec("INSERT INTO pe_child (id, sNo, sName) VALUES (4, 'C4', '四')");
    pairs("queryName=children");
    QString page = frmMethod::listQueryHTML();
    EXPECT_EQ(page.count("<td bgcolor='#F7F7F7'><b>备注</B></td>"), 2);
    EXPECT_TRUE(page.contains("<a href='javascript:noAction();' value='methodName=addQueryHTML&queryName=notes&iChild=4' "
                              "id='childAdd4'>新增</a> "));
    EXPECT_TRUE(page.contains("<a href='javascript:noAction();' value='methodName=listQueryHTML&queryName=notes&iChild = 4 ' "
                              "id='childMore4'>查看</a> "));

    // the child's list finds the pair although its name ends in a blank
    exec("INSERT INTO pe_note (iChild, sText) VALUES (4, '甲'), (4, '乙'), (5, '丙')");
    // The pair is sent the way the link writes it, with blanks around the equals sign. Two of the
    // three notes belong to child 4, so two rows show that the filter was applied.
    click("methodName=listQueryHTML&queryName=notes&iChild = 4 ");
    page = frmMethod::listQueryHTML();
    EXPECT_EQ(dataRows(page), 2);
    EXPECT_TRUE(page.contains("'>乙</td>"));

    // without an add action only the list link; an undefined child is an error
    define("notes.xml", "<allquerys><q name='notes'><nameHZ>备注</nameHZ></q></allquerys>");
    loadQueryConfig();
    pairs("queryName=children");
    page = frmMethod::listQueryHTML();
    EXPECT_EQ(page.count("<b>备注</B>"), 1);
    EXPECT_FALSE(page.contains("新增"));
    // Deleting the file takes effect with the reload, which drops notes while children still
    // refers to it. The error gives an empty page and a single report.
    QFile::remove(dataFolder() + "/notes.xml");
    loadQueryConfig();
    ScriptedResponder r;
    catchReports(r);
    EXPECT_TRUE(frmMethod::listQueryHTML().isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("在frmMethod 的 listQueryHTML()中发生如下错误："));
    EXPECT_TRUE(waitHidden());
}

// For this query iHuiTieNum is counted from the rows whose iFid is the record's id, and the stored
// number is passed over. Record 1 has replies 2 and 3 and shows 2 although 99 is stored; record 4
// has none and shows 0 although 5 is stored.
TEST_F(ListPage, RepliesOfBgYnjlAreCounted) {
    exec("CREATE TABLE bg_ynjl (id INT PRIMARY KEY, iFid INT, iHuiTieNum INT, sTitle VARCHAR(20))");
    exec("INSERT INTO bg_ynjl VALUES (1, 0, 99, 'a'), (2, 1, 0, 'r'), (3, 1, 0, 'r'), (4, 0, 5, 'b')");
    define("y.xml",
           "<allquerys><q name='bg_ynjl'><action do='list'><type>1</type><primarykey>id</primarykey>"
           "<query>select * from bg_ynjl where iFid=0 order by id</query>"
           "<querycount>select count(*) as iCount from bg_ynjl where iFid=0</querycount>"
           "<field name='sTitle'><nameHZ>题</nameHZ><type>4</type><showtype>1</showtype></field>"
           "<field name='iHuiTieNum'><nameHZ>回</nameHZ><type>2</type><showtype>1</showtype></field>"
           "</action></q></allquerys>");
    loadQueryConfig();
    pairs("queryName=bg_ynjl");
    const QString page = frmMethod::listQueryHTML();
    // Title and number are matched as neighbouring cells, which ties the count to its own row.
    EXPECT_TRUE(page.contains("'>a</td>\r\n<td height='100%' rowspan='1' colspan='1'>2</td>"));
    EXPECT_TRUE(page.contains("'>b</td>\r\n<td height='100%' rowspan='1' colspan='1'>0</td>"));
}

// END from either hook empties the page. The words true and No and an empty string let the page
// through unprinted, while other text appears once per hook, hence twice when both name hookBold.
TEST_F(ListPage, HooksEndAddOrAddNothing) {
    children(2);
    struct Case {
        const char* before;
        const char* after;
        bool empty;
        const char* shows;
    };
    const Case cases[] = {
        {"hookEnd", "", true, nullptr},      {"", "hookEnd", true, nullptr},
        {"hookTrue", "hookNo", false, nullptr}, {"hookEmpty", "", false, nullptr},
        {"hookBold", "hookBold", false, "<b>粗</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "/" + c.after);
        define("h.xml", QString("<allquerys><q name='h'><nameHZ>钩</nameHZ><action do='list'><table>pe_child</table>"
                                "<primarykey>id</primarykey><before>%1</before><after>%2</after>"
                                "<field name='sNo'><nameHZ>号</nameHZ><type>4</type><showtype>1</showtype></field>"
                                "</action></q></allquerys>")
                            .arg(c.before, c.after));
        loadQueryConfig();
        pairs("queryName=h");
        const QString page = frmMethod::listQueryHTML();
        EXPECT_EQ(page.isEmpty(), c.empty);
        EXPECT_TRUE(waitHidden());
        if (c.empty)
            continue;
        EXPECT_FALSE(page.contains("true") || page.contains(">No<"));
        if (c.shows) {
            EXPECT_EQ(page.count(c.shows), 2);
            // the before text follows the head, the after text ends the page
            EXPECT_TRUE(page.indexOf(c.shows) < page.indexOf("钩记录列表"));
            EXPECT_TRUE(page.endsWith(c.shows));
        }
    }
}

// The definition is called noList but asked for as nolist. A single message in all shows that case
// does not matter in the look-up: the unknown query gives the message, and the missing list action
// gives an empty page silently.
TEST_F(ListPage, MissingDefinitionsAndActions) {
    define("a.xml", "<allquerys><q name='noList'><action do='add'/></q></allquerys>");
    loadQueryConfig();
    ScriptedResponder r;
    pairs("queryName=nothing");
    EXPECT_TRUE(frmMethod::listQueryHTML().isEmpty());
    pairs("queryName=nolist");
    EXPECT_TRUE(frmMethod::listQueryHTML().isEmpty());
    EXPECT_EQ(r.texts(), QStringList{"未知道此功能模块的配置文件!"});
    EXPECT_TRUE(waitHidden());
}

// The before hook is the page method itself, so each call starts another until the depth limit
// raises the error. That has to surface as one report, not as one per level.
TEST_F(ListPage, AHookThatCallsItsOwnPageEndsInOneError) {
    define("r.xml", "<allquerys><q name='r'><action do='list'><table>pe_child</table><primarykey>id</primarykey>"
                    "<before>listQueryHTML</before></action></q></allquerys>");
    loadQueryConfig();
    pairs("queryName=r");
    ScriptedResponder r;
    catchReports(r);
    EXPECT_TRUE(frmMethod::listQueryHTML().isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("listQueryHTML()中发生如下错误"));
    EXPECT_TRUE(reports[0].contains("层次太深"));
    // Unwinding must bring the counter back to zero, or later calls would start with part of the
    // depth used up.
    EXPECT_EQ(engine().callDepth, 0);
    EXPECT_TRUE(waitHidden());
}

// A table name has to be one the database really has. The names tried are an absent table, a name
// with a second statement behind a backtick, and a placeholder.
TEST_F(ListPage, NamesFromTheDefinitionsMustBeTheDatabasesOwn) {
    const char* const tables[] = {"pe_nothing", "pe_child`; drop table pe_class; --", "$table$"};
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        define("n.xml", QString("<allquerys><q name='n'><action do='list'><table>%1</table><primarykey>id</primarykey>"
                                "<field name='sNo'><nameHZ>号</nameHZ><type>4</type><showtype>1</showtype></field>"
                                "</action></q></allquerys>")
                            .arg(QString(t).toHtmlEscaped()));
        loadQueryConfig();
        // The pair offers a value for the placeholder $table$. The report must still show the
        // placeholder as written, which means the pair was not put in its place.
        pairs("queryName=n&table=pe_child");
        ScriptedResponder r;
        // reports belongs to the fixture and outlives the round; without this the count of one
        // would fail from the second name on.
        reports.clear();
        catchReports(r);
        EXPECT_TRUE(frmMethod::listQueryHTML().isEmpty());
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QString("数据库中没有表“%1”").arg(t))) << reports[0].toStdString();
    }
    // All three classes are still there, so the drop statement inside the second name was not run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_class"), 3);
}

}  // namespace
