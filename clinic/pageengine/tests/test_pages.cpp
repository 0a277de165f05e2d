// The record pages: the report list, the detail page and the add and edit
// forms, with golden pages of a form of each kind and of a detail page.
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// Builds the report list, the detail page and the add and edit forms from definitions written in
// the tests, and checks the HTML, the pairs and the stored rows afterwards. Requests are given as
// pairs, which the pages read and partly rewrite: a form replaces methodName and the detail page
// raises a view counter. The order of calls inside a test therefore matters. Whole pages are
// compared at the end with stored golden files, after their line ends are made uniform.
void expectGolden(const QString& page, const QString& name) {
    QString lf = page;
    // The page breaks its lines with CR LF, while the golden files are written and compared with
    // LF alone.
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString path = testsupport::sourceRoot() + QStringLiteral("/clinic/pageengine/tests/golden/") + name;
    // With the variable set, the file is rewritten and then compared with what was just written,
    // so such a run says nothing about the page. The check is a run without it.
    if (qEnvironmentVariableIsSet("VANTO_WRITE_GOLDEN")) {
        // The file object lives in this block alone, so it is flushed and closed before the same
        // path is opened for reading.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(lf.toUtf8());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(lf.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name.toStdString();
}

class RecordPages : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
        tables("records.sql");
        st().pageEngine.add("hookEnd", [] { return QStringLiteral("END"); });
        // The word FormName is a placeholder: the add form is expected to show add in its place.
        st().pageEngine.add("hookForm", [] { return QStringLiteral("<b>FormName 的说明</b>"); });
    }
    static int dataRows(const QString& page) { return int(page.count("onMouseMove=")); }
};

// The report list starts at the first row whatever nowPage says and stops after pageCount rows. A
// field of showtype 13 holds a file name, drawn as a picture or as a link depending on its ending.
TEST_F(RecordPages, ReportListShowsTheFirstRowsWithFilesAsPicturesOrLinks) {
    defineQuery("files", {},
                "<nameHZ>文件</nameHZ><pageCount>10</pageCount><action do='list'><type>1</type><table>pe_file</table>"
                "<primarykey>id</primarykey><query>select * from pe_file order by id</query>"
                "<querycount>select count(*) as iCount from pe_file</querycount>" +
                    fieldXml("sName", "名", 4, 1) + fieldXml("id", "号", 2, 0) + fieldXml("sFile", "文件", 4, 13) +
                    fieldXml("iKind", "类", 2, 13,
                             "<showRelationTable>pe_kind</showRelationTable><showRelationField>id</showRelationField>"
                             "<showRelationShowField>sName</showRelationShowField>") +
                    "</action><action do='search'><table>pe_file</table>" + fieldXml("sName", "名", 4, 1) +
                    "</action>");
    // the same list without a relation, so that its own statement is the last one run
    defineQuery("filenames", {},
                "<nameHZ>文件名</nameHZ><pageCount>10</pageCount><action do='list'><type>1</type><table>pe_file</table>"
                "<primarykey>id</primarykey><query>select * from pe_file order by id</query>"
                "<querycount>select count(*) as iCount from pe_file</querycount>" +
                    fieldXml("sName", "名", 4, 1) + fieldXml("sFile", "文件", 4, 13) + "</action>");
    loadQueryConfig();
    ScriptedResponder r;
    // no row gives no table, and says nothing
    pairs("queryName=files");
    QString page = frmMethod::listQueryHTML_report();
    EXPECT_TRUE(page.endsWith("<div align=center>文件记录列表</div>"));
    EXPECT_FALSE(page.contains("<table"));

    // The names repeat every five rows, so the first ten rows hold each of them twice: an
    // upper-case picture ending, a document, a name without an ending, an empty name and one that
    // needs escaping. Row 1 is of kind 1, the others of kind 2.
    const char* names[] = {"a.JPG", "report.doc", "readme", "", "x<'>.png"};
    for (int i = 1; i <= 25; ++i)
        exec("INSERT INTO pe_file (id, sName, sFile, iKind) VALUES (?, ?, ?, ?)",
             {i, QString("n%1").arg(i, 2, 10, QChar('0')), QString(names[(i - 1) % 5]), i == 1 ? 1 : 2});
    pairs("queryName=files&nowPage=3");
    // Page 3 of 25 records would be n21 to n25 in the paged list; here n01 to n10 are expected and
    // the pair still reads 3.
    page = frmMethod::listQueryHTML_report();
    EXPECT_EQ(dataRows(page), 10);
    EXPECT_TRUE(page.contains(">n10</td>") && !page.contains(">n11</td>"));
    EXPECT_EQ(param("nowPage"), "3");
    EXPECT_FALSE(page.contains("总共") || page.contains("操作") || page.contains("报表"));
    EXPECT_TRUE(page.contains("<img src='files/a.JPG' border=0 width=60 height=60>"));
    // the third field, second row, third column
    EXPECT_TRUE(page.contains("<a href='javascript:noAction();' value='methodName=getServerFile&sFileName=report.doc' "
                              "id=report.doc211>查看</a>"));
    // The digits after the name are zero-based positions that keep the ids apart. For readme in
    // the third row they are 2 for the field sFile, counting the hidden id field, 2 for the row
    // and 1 for the column among those shown.
    EXPECT_TRUE(page.contains("sFileName=readme' id=readme221>查看</a>"));
    EXPECT_TRUE(page.contains("<img src='files/x&lt;&#39;&gt;.png'"));
    // the label is looked up first: the kind's name is the file
    EXPECT_TRUE(page.contains("<img src='files/x1.png' border=0 width=60 height=60>"));
    // This is the kind's label in the second row: field 3, row 1, shown column 2. The label has no
    // picture ending, so it becomes a link.
    EXPECT_TRUE(page.contains("id=说明312>查看</a>"));
    // only the rows shown are fetched
    pairs("queryName=filenames&nowPage=3");
    // The query files would leave a label look-up as the last statement. filenames has no
    // relation, so lastSql is the list's own statement with the limit added.
    EXPECT_EQ(dataRows(frmMethod::listQueryHTML_report()), 10);
    EXPECT_EQ(st().lastSql, "select * from pe_file order by id limit 10");

    // a search made for this query
    pairs("queryName=files&sName=n2");
    // The search runs first and the report list then follows its result. The text n2 matches n20
    // to n25, which makes 6 rows; n02 and n12 do not contain it.
    frmMethod::q_listQueryHTML();
    page = frmMethod::listQueryHTML_report();
    EXPECT_EQ(dataRows(page), 6);
    EXPECT_TRUE(page.contains(">n20</td>") && !page.contains(">n01</td>"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

// The three definitions share the detail page but end differently: notes draws a record, ended is
// stopped by its before hook, and empty has no field to show.
TEST_F(RecordPages, DetailPageShowsTheRecordAndCountsViews) {
    const QString more = "<action do='more'><table>bg_ynjl</table><primarykey>id</primarykey>" +
                         fieldXml("sTitle", "题", 4, 1) + fieldXml("iChaKanNum", "看", 2, 1) +
                         fieldXml("iFid", "父", 7, 1) + fieldXml("id", "号", 2, 7) +
                         fieldXml("iHuiTieNum", "类", 4, 1,
                                  "<showRelationTable>pe_class</showRelationTable><showRelationField>id</showRelationField>"
                                  "<showRelationShowField>sName</showRelationShowField>"
                                  "<showRelationTypeField>iType</showRelationTypeField><showRelationTypeValue>1"
                                  "</showRelationTypeValue>") +
                         "</action>";
    defineQuery("notes", {}, "<nameHZ>留言</nameHZ>" + more);
    // The hook is spliced into a copy of the same action, so the hook is all that sets it apart
    // from notes.
    defineQuery("ended", {}, "<nameHZ>留言</nameHZ>" + QString(more).replace("<action do='more'>",
                                                                          "<action do='more'><before>hookEnd</before>"));
    defineQuery("empty", {}, "<nameHZ>空</nameHZ><action do='more'><table>pe_a</table><primarykey>id</primarykey>" +
                                 fieldXml("sName", "名", 4, 0) + "</action>");
    loadQueryConfig();
    // iHuiTieNum serves as a class number here. Record 4 points to class 2, which passes the type
    // condition and gets its label; record 5 points to class 3, which does not.
    exec("INSERT INTO bg_ynjl (id, sTitle, iChaKanNum, iHuiTieNum, iFid) VALUES (4, '<题>', 0, 2, 9), (5, 'b', 0, 3, 0)");
    ScriptedResponder r;
    pairs("queryName=notes&primarykeyvalue=4");
    // The page is opened twice and the first result dropped. The second page already shows 2, so a
    // view is counted before the record is read for display.
    frmMethod::moreQueryHTML();
    const QString page = frmMethod::moreQueryHTML();
    EXPECT_EQ(scalar("SELECT iChaKanNum FROM bg_ynjl WHERE id=4"), "2");
    EXPECT_TRUE(page.contains("&nbsp;&nbsp;2</td>"));
    EXPECT_TRUE(page.contains("&nbsp;&nbsp;&lt;题&gt;</td>"));
    EXPECT_TRUE(page.contains("value='methodName=listQueryHTML' id='back'>返回</a>"));
    EXPECT_TRUE(page.contains(QString("<td valign='top'>") + QChar(0x3000)));
    // a type 7 value is empty; showtype 7 is not shown at all
    EXPECT_TRUE(page.contains(">父</td>\r\n<td width='32.5%' align='left' >&nbsp;&nbsp;</td>"));
    EXPECT_FALSE(page.contains(">号</td>"));
    // the relation of the type's rows: class 2 is of type 1; 3 is not, and shows as stored
    EXPECT_TRUE(page.contains("&nbsp;&nbsp;小二班</td>"));
    // cols=1 gives one pair of heading and value to a line, which widens the value cell from 32.5%
    // to 65%. listQueryMethod replaces listQueryHTML as the target of the back link.
    pairs("queryName=notes&primarykeyvalue=5&cols=1&listQueryMethod=listQueryHTML_report");
    const QString single = frmMethod::moreQueryHTML();
    EXPECT_TRUE(single.contains("<td width='65%' align='left'>&nbsp;&nbsp;3</td>"));
    EXPECT_TRUE(single.contains("value='methodName=listQueryHTML_report' id='back'"));
    // a before END shows nothing and counts nothing
    pairs("queryName=ended&primarykeyvalue=4");
    EXPECT_EQ(frmMethod::moreQueryHTML(), "");
    EXPECT_EQ(scalar("SELECT iChaKanNum FROM bg_ynjl WHERE id=4"), "2");
    // no field shown: the frame alone
    pairs("queryName=empty&primarykeyvalue=1");
    EXPECT_TRUE(frmMethod::moreQueryHTML().contains(QString("<td valign='top'>") + QChar(0x3000) +
                                                    " </td> </tr> </table></div>"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
    // a key of no record is an error
    catchReports(r);
    // No record has id 99. The responder is set to catch reports just before this, after the check
    // that the earlier pages raised no message.
    pairs("queryName=notes&primarykeyvalue=99");
    EXPECT_EQ(frmMethod::moreQueryHTML(), "");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("moreQueryHTML()"));
}

// A preset comes from the field's default or from a pair of the field's name. The default $user
// turns into the current user, adm here, and a field of showtype 7 goes into the form as a hidden
// input.
TEST_F(RecordPages, AddFormPresetsFieldsFromDefaultsAndPairs) {
    defineQuery("kids", {},
                "<nameHZ>孩子</nameHZ><action do='add'><table>pe_child</table><before>hookForm</before>" +
                    fieldXml("sName", "姓名", 4, 1, "<default>$user</default>") +
                    fieldXml("iClass", "班级", 2, 2,
                             "<showRelationTable>pe_class</showRelationTable><showRelationField>id</showRelationField>"
                             "<showRelationShowField>sName</showRelationShowField>") +
                    fieldXml("dBirthday", "生日", 5, 1) + fieldXml("iS_id", "孩子", 2, 7, "<default>5</default>") +
                    fieldXml("sMemo", "备忘", 4, 0) + "<info>说明文字</info></action>");
    defineQuery("none", {}, "<nameHZ>无</nameHZ><action do='add'><table>pe_child</table>" +
                                fieldXml("sName", "姓名", 4, 0) + "</action>");
    loadQueryConfig();
    ScriptedResponder r;
    pairs("methodName=addQueryHTML&queryName=kids");
    QString page = frmMethod::addQueryHTML();
    EXPECT_TRUE(page.contains("<title>添加孩子新记录</title>"));
    EXPECT_TRUE(page.contains("<b>add 的说明</b>"));
    EXPECT_TRUE(page.contains("value='adm'"));
    EXPECT_TRUE(page.contains("<input type=hidden name=iS_id ID=iS_idID value='5'"));
    EXPECT_TRUE(page.contains("说明文字"));
    // Drawing the form points methodName at the save step, so that sending the form saves the
    // record and does not open the page again.
    EXPECT_EQ(param("methodName"), "saveAddQueryHTML");
    // pairs of the fields' names preset them; the add page opened twice keeps one methodName
    pairs("methodName=addQueryHTML&queryName=kids&sName=王五&dBirthday=2009/3/4&iClass=2&saveMethod=mySave&cols=2");
    // The pair for sName wins over the default $user, the date is brought to the form 2009-03-04,
    // and iClass=2 marks the option of that class as selected. saveMethod names the save step in
    // place of the standard one.
    page = frmMethod::addQueryHTML();
    EXPECT_TRUE(page.contains("value='王五'"));
    EXPECT_TRUE(page.contains("value='2009-03-04'"));
    EXPECT_TRUE(page.contains("<option value='2' selected>"));
    EXPECT_EQ(param("methodName"), "mySave");
    frmMethod::addQueryHTML();
    // Opening the form twice must replace the pair and not add a second one, so exactly one
    // methodName with this value is left.
    EXPECT_EQ(st().webFormParams[1].params.count(common::paramPair{"methodName", "mySave"}), 1);
    // no visible field: no form and methodName left alone
    pairs("methodName=addQueryHTML&queryName=none");
    page = frmMethod::addQueryHTML();
    EXPECT_TRUE(page.contains("添加无新记录") && !page.contains("<form"));
    // Without a form there is nothing to save, so methodName keeps the value it was opened with.
    EXPECT_EQ(param("methodName"), "addQueryHTML");
    pairs("queryName=nothing");
    EXPECT_EQ(frmMethod::addQueryHTML(), "");
    pairs("queryName=none");
    EXPECT_EQ(frmMethod::editQueryHTML(), "");
    // The list covers the whole test in order: the unknown query, then the query none, which has
    // an add action but no update action. The forms drawn before raised no message.
    EXPECT_EQ(r.texts(), QStringList({"未知道此功能模块的配置文件!", "没有设置修改配置!"}));
}

// Values come from the stored record, and an empty sName falls back to the field's default. A task
// whose iStatus is 1 cannot have its status edited, while one with status 4 can.
TEST_F(RecordPages, EditFormShowsTheStoredValuesAndLocksTaskStates) {
    defineQuery("kids", {},
                "<nameHZ>孩子</nameHZ><action do='update'><table>pe_child</table><primarykey>id</primarykey>" +
                    fieldXml("sName", "姓名", 4, 1, "<default>默认名</default>") + fieldXml("dBirthday", "生日", 5, 1) +
                    fieldXml("dCheck", "体检", 6, 1) + fieldXml("tArrive", "到达", 10, 1) + fieldXml("iAge", "月龄", 2, 1) +
                    fieldXml("iClass", "班级", 2, 4,
                             "<showRelationTable>pe_class</showRelationTable><showRelationField>id</showRelationField>"
                             "<showRelationShowField>sName</showRelationShowField>") +
                    "</action>");
    defineQuery("bg_gzrw_c_ys", {},
                "<nameHZ>任务</nameHZ><action do='update'><table>bg_gzrw</table><primarykey>id</primarykey>" +
                    fieldXml("iStatus", "状态", 2, 1, "<size>4</size>") + "</action>");
    loadQueryConfig();
    exec("INSERT INTO pe_child (id, sName, dBirthday, dCheck, tArrive, iAge, iClass) VALUES "
         "(3, '', '2009-03-20', '2009-03-20 08:05:03', '08:05:03', NULL, 3)");
    exec("INSERT INTO bg_gzrw (id, sName, iStatus) VALUES (1, 'a', 1), (2, 'b', 4)");
    ScriptedResponder r;
    // The sName pair is there to be ignored: the edit form shows the default and not 不用, unlike
    // the add form, which takes presets from pairs.
    pairs("methodName=editQueryHTML&queryName=kids&primarykeyvalue=3&sName=不用&updateMethod=mine");
    QString page = frmMethod::editQueryHTML();
    EXPECT_TRUE(page.contains("<title>修改孩子记录</title>"));
    EXPECT_TRUE(page.contains("value='默认名'"));
    EXPECT_TRUE(page.contains("value='2009-03-20'"));
    EXPECT_TRUE(page.contains("value='2009-03-20 8:5:3'"));
    EXPECT_TRUE(page.contains("value='8:5:3'"));
    // The stored age is NULL and appears as 0, as NULL numbers do in the list.
    EXPECT_TRUE(page.contains("name=iAge ID=iAgeID value='0'"));
    // A field of showtype 4 is shown as its label; class 3 reads 中一班.
    EXPECT_TRUE(page.contains("中一班<font color=#ff000>")) << page.toStdString();
    EXPECT_EQ(param("methodName"), "mine");
    pairs("methodName=editQueryHTML&queryName=bg_gzrw_c_ys&primarykeyvalue=1");
    page = frmMethod::editQueryHTML();
    // The locked status shows a text, but the value still travels in a hidden input, so saving the
    // form sends iStatus=1 along with the rest.
    EXPECT_TRUE(page.contains("任务还在进行中,还未提交...<input type=hidden name=iStatus ID=iStatusID value='1' size=4"));
    EXPECT_EQ(param("methodName"), "saveUpdateQueryHTML");
    pairs("methodName=editQueryHTML&queryName=bg_gzrw_c_ys&primarykeyvalue=2");
    page = frmMethod::editQueryHTML();
    EXPECT_FALSE(page.contains("任务还在进行中"));
    EXPECT_TRUE(page.contains("<input type=text name=iStatus ID=iStatusID value='4'"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

// The three actions use the same table, key and fields, so differences between the golden files
// come from the kind of page and the request. The record has a name with angle brackets, which
// puts escaping into the comparison.
TEST_F(RecordPages, GoldenAddEditAndDetailPages) {
    const QString fields = fieldXml("sNo", "编号", 4, 1, "<maxlength>20</maxlength><info>必填</info>") +
                           fieldXml("sName", "姓名", 4, 1) +
                           fieldXml("iClass", "班级", 2, 2,
                                    "<showRelationTable>pe_class</showRelationTable><showRelationField>id"
                                    "</showRelationField><showRelationShowField>sName</showRelationShowField>") +
                           fieldXml("dBirthday", "生日", 5, 1) + fieldXml("sMemo", "备忘", 4, 3) +
                           fieldXml("sPic", "照片", 4, 13) + fieldXml("iAge", "月龄", 2, 7);
    const QString common = "<table>pe_child</table><primarykey>id</primarykey>";
    defineQuery("kids", {},
                "<nameHZ>孩子</nameHZ><action do='add'>" + common + fields + "</action><action do='update'>" + common +
                    fields + "</action><action do='more'>" + common + fields + "</action>");
    loadQueryConfig();
    exec("INSERT INTO pe_child (id, sNo, sName, iClass, dBirthday, sMemo, sPic, iAge) VALUES "
         "(1, 'C001', '王<小>', 2, '2008-05-06', '第一行', 'p.jpg', 30)");
    // The add page takes a class preset and two columns from the request; the other two pages take
    // their values from record 1.
    pairs("methodName=addQueryHTML&queryName=kids&iClass=3&cols=2");
    expectGolden(frmMethod::addQueryHTML(), "add_form.html");
    pairs("methodName=editQueryHTML&queryName=kids&primarykeyvalue=1");
    expectGolden(frmMethod::editQueryHTML(), "edit_form.html");
    pairs("methodName=moreQueryHTML&queryName=kids&primarykeyvalue=1");
    expectGolden(frmMethod::moreQueryHTML(), "detail_page.html");
}

}  // namespace
