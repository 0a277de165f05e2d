// The search block of the list page and the search submit: the form built
// from the search action, the checks, the conditions of the statement kept
// for the window, and the lists that follow.
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// Sends search forms to the list page and checks the statement kept for the window, its bound
// values and the rows listed. defineSearch() writes a query whose search action has the given
// fields, submit() puts the form's pairs into the window and runs the search, and listed() reads
// the found numbers out of the page. The kept search outlives a submit: later list pages use it,
// and a refused submit must leave it alone. Tests that submit several times depend on that order.
class Search : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
        st().pageEngine.add("searchEnd", [] { return QStringLiteral("END"); });
        // The rows sit on the edges the tests need. Row 4 has a percent sign as plain text in
        // number and name, and no check date or arrival time; row 1 was checked at ten o'clock,
        // rows 2 and 3 at midnight; two children share the arrival time 08:30.
        exec("INSERT INTO pe_child (id, sNo, sName, iClass, dBirthday, dCheck, tArrive, iAge, fWeight) VALUES "
             "(1, '123', '王小明', 1, '2008-01-01', '2008-01-01 10:00:00', '08:30:00', 4, 12.5),"
             "(2, '124', '李王', 2, '2008-12-31', '2009-01-01 00:00:00', '09:00:00', 1, 10),"
             "(3, '125', '张三', 3, '2009-03-05', '2009-03-05 00:00:00', '08:30:00', 0, 11.25),"
             "(4, '12%', '王%', 1, '2007-06-01', NULL, NULL, 12, 9)");
    }
    // A query "s" whose search action has these fields.
    void defineSearch(const QString& fields, const QString& hooks = QString()) {
        // The list shows sNo alone, enough to tell the rows apart. The file name is fixed, so a
        // second call in a test replaces the first definition.
        define("s.xml",
               "<allquerys><q name='s'><nameHZ>查</nameHZ><action do='list'><table>pe_child</table>"
               "<primarykey>id</primarykey><field name='sNo'><nameHZ>号</nameHZ><type>4</type><showtype>1</showtype>"
               "</field></action><action do='search'><table>pe_child</table>" + hooks + fields +
                   "</action></q></allquerys>");
        loadQueryConfig();
    }
    // The label is the name followed by 项, so the expected messages and labels can be written
    // straight from the field's name.
    static QString fieldXml(const QString& name, int type, int showtype, const QString& more = QString()) {
        return QString("<field name='%1'><nameHZ>%1项</nameHZ><type>%2</type><showtype>%3</showtype>%4</field>")
            .arg(name)
            .arg(type)
            .arg(showtype)
            .arg(more);
    }
    // Submits the search form with these values and returns the page.
    QString submit(const QString& values) {
        // The window's pairs as the form leaves them; its search stays.
        st().webFormParams[1].params = common::parseQueryString("methodName=q_listQueryHTML&queryName=s&" + values);
        return frmMethod::q_listQueryHTML();
    }
    // Looks for the whole cell, from the end of its opening tag to the closing one, so that a
    // number cannot match inside a longer text. The result follows the order of the numbers
    // written here, not the order of the rows on the page.
    QStringList listed(const QString& page) {
        QStringList nos;
        for (const QString& no : {"123", "124", "125", "12%"})
            if (page.contains("'>" + QString(no).toHtmlEscaped() + "</td>"))
                nos << no;
        return nos;
    }
};

TEST_F(Search, ANameAndBirthdayRangeSearchIsKeptWithItsValuesBound) {
    loadFixtures({"children.xml", "notes.xml"});
    // One date field gives two ends of a range: dBirthday is the lower and dBirthday_virtual the
    // upper. The empty sNo and iClass add no condition.
    pairs("methodName=q_listQueryHTML&queryName=children&sName=王&sNo=&iClass=&dBirthday=2008-1-1"
          "&dBirthday_virtual=2008-12-31");
    const QString page = frmMethod::q_listQueryHTML();
    EXPECT_EQ(search().queryName, "children");
    EXPECT_EQ(search().sql, "select * from `pe_child` where `sName` like ? and `dBirthday`>=? and `dBirthday`<=?");
    // The count has the same conditions in the same order, so one list of values serves both
    // statements.
    EXPECT_EQ(search().sqlCount,
              "select count(*) as iCount from `pe_child` where `sName` like ? and `dBirthday`>=? and `dBirthday`<=?");
    // The dates are brought to two-digit months and days before they are bound: 2008-1-1 becomes
    // 2008-01-01.
    EXPECT_EQ(search().values, (QStringList{"%王%", "2008-01-01", "2008-12-31"}));
    // 李王 was born on the last day of the range and is found, as both ends count. 王% is left out by
    // its birthday in 2007.
    EXPECT_EQ(listed(page), (QStringList{"123", "124"}));
    // nothing of the statement is in the window's pairs
    EXPECT_TRUE(param("q_sql").isEmpty());
    EXPECT_TRUE(param("q_sqlCount").isEmpty());
}

TEST_F(Search, ConditionsByKindAndCompare) {
    // The compare setting decides where the wildcard goes: none given puts it on both sides, %like
    // in front, LIKE% behind in either case of letters, and = uses the text alone. The later
    // fields vary the type and the show type instead.
    defineSearch(fieldXml("sName", 4, 1) + fieldXml("sNo", 4, 1, "<compare>=</compare>") +
                 fieldXml("sMemo", 4, 1, "<compare>%like</compare>") + fieldXml("sPic", 4, 1, "<compare>LIKE%</compare>") +
                 fieldXml("iAge", 2, 1, "<compare>&gt;=</compare>") + fieldXml("fWeight", 3, 1) +
                 fieldXml("dCheck", 6, 1) + fieldXml("tArrive", 10, 1) + fieldXml("sFile", 4, 13) +
                 fieldXml("sOff", 4, 0) + fieldXml("sShown", 4, 8) + fieldXml("iC", 4, 12));
    struct Case {
        const char* values;
        const char* where;
        QStringList bound;
    };
    // Text, dates and times are bound, while whole and decimal numbers are written into the
    // statement after being read, so 12.50 turns into 12.5 and full-width digits into plain ones.
    // A date-and-time field keeps only its day. File, switched-off and display-only fields add
    // nothing. Show type 12 searches by the ids beside it: with text but no iC_id the id counts as
    // 0, and with the text empty the ids are ignored.
    const Case cases[] = {
        {"", "", {}},
        {"sName=a&sNo=123&sMemo=b&sPic=c",
         " where `sName` like ? and `sNo` =? and `sMemo` like ? and `sPic` like ?",
         {"%a%", "123", "%b", "c%"}},
        {"iAge= 4 ", " where `iAge`>=4", {}},
        {"iAge=１２００", " where `iAge`>=1200", {}},
        {"fWeight=12.50", " where `fWeight`=12.5", {}},
        {"dCheck=2009-3-5 10:11", " where `dCheck`=?", {"2009-03-05"}},
        {"tArrive=8:30", " where `tArrive`=?", {"8:30:00"}},
        {"tArrive=8：30", " where `tArrive`=?", {"8:30:00"}},
        {"sFile=/tmp/x.doc&sOff=1&sShown=2", "", {}},
        {"iC=x&iS_id=6", " where `iC_id`=0 and `iS_id`=6", {}},
        {"iC=&iC_id=3&iS_id=6", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        ScriptedResponder r;
        submit(c.values);
        EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
        // Each submit replaces the search before it. The first case proves that an empty form
        // still stores a statement, one without conditions.
        EXPECT_EQ(search().sql, QString("select * from `pe_child`") + c.where);
        EXPECT_EQ(search().values, c.bound);
    }
}

TEST_F(Search, SearchedRowsAreListed) {
    defineSearch(fieldXml("sName", 4, 1) + fieldXml("sNo", 4, 1, "<compare>=</compare>") +
                 fieldXml("iAge", 2, 1, "<compare>&lt;=</compare>") + fieldXml("dCheck", 6, 1) +
                 fieldXml("dBirthday", 5, 1, "<null>1</null>") + fieldXml("tArrive", 10, 1));
    // The name is looked for anywhere in the text, so 李王 is found beside the two names that begin
    // with 王.
    EXPECT_EQ(listed(submit("sName=王")), (QStringList{"123", "124", "12%"}));
    // typed wildcards keep their meaning; quotes are only text
    EXPECT_EQ(listed(submit("sName=%")), (QStringList{"123", "124", "125", "12%"}));
    // %25 is the percent sign in its encoded form. The quotes arrive as part of the bound value,
    // and no name contains such a text.
    EXPECT_EQ(listed(submit("sName=王%25' or '1'='1")), QStringList{});
    // With = the percent sign is an ordinary character: 123 to 125 would fit it as a wildcard but
    // are not listed.
    EXPECT_EQ(listed(submit("sNo=12%")), QStringList{"12%"});
    // Ages 1 and 0 satisfy <= 1; ages 4 and 12 do not.
    EXPECT_EQ(listed(submit("iAge=1")), (QStringList{"124", "125"}));
    // a date-and-time column is compared with midnight of the day
    EXPECT_EQ(listed(submit("dCheck=2009-1-1")), QStringList{"124"});
    // The full-width colon is read as a plain one. Row 4 has no arrival time and so cannot match.
    EXPECT_EQ(listed(submit("tArrive=8：30")), (QStringList{"123", "125"}));
    // a date field that may be empty is not checked: its text stays as typed
    ScriptedResponder r;
    submit("dBirthday=soon");
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(search().values, QStringList{"soon"});
}

TEST_F(Search, FailedChecksWriteNothing) {
    defineSearch(fieldXml("sNo", 1, 1) + fieldXml("dBirthday", 5, 1) + fieldXml("tArrive", 10, 1) +
                 fieldXml("iAge", 2, 1, "<compare>&lt;=</compare>"));
    submit("sNo=5");
    // A copy taken after one valid search, so that a refused submit can be shown to leave the old
    // statement and values in place, not merely to store nothing new.
    const clinic::pageSearch before = search();
    // Each entry is a form and the one message it must give. In the last one two fields are wrong,
    // but the check stops at the first and the date is not mentioned.
    const char* const cases[][2] = {
        {"sNo=abc", "sNo项必须为数值！“abc”不是一个数字，没有填入。请只用数字、小数点“.”和正负号。"},
        {"sNo=1,200", "sNo项必须为数值！“1,200”不是一个数字，没有填入。请只用数字、小数点“.”和正负号。"},
        // A whole number searched as typed: "<= 3.7" is no "<= 4".
        {"iAge=3.7", "iAge项必须为数值！“3.7”不是整数，没有填入。这里只能填一个整数。"},
        {"iAge=1,200", "iAge项必须为数值！“1,200”不是整数，没有填入。这里只能填一个整数。"},
        {"dBirthday=2009-13-01", "dBirthday项必须为日期！“2009-13-01”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"},
        {"tArrive=25:00", "tArrive项必须为时间！"},
        {"sNo=x&dBirthday=y", "sNo项必须为数值！“x”不是一个数字，没有填入。请只用数字、小数点“.”和正负号。"},
    };
    for (const auto& c : cases) {
        ScriptedResponder r;
        // The page stays empty after a failed check: no list is drawn, not even that of the search
        // still kept.
        EXPECT_TRUE(submit(c[0]).isEmpty());
        EXPECT_EQ(r.texts(), QStringList{c[1]});
        EXPECT_EQ(search().sql, before.sql);
        EXPECT_EQ(search().values, before.values);
    }
    // a type-1 number searches as text
    submit("sNo=12");
    EXPECT_EQ(search().sql, "select * from `pe_child` where `sNo` like ?");
}

TEST_F(Search, HooksAndMissingDefinitions) {
    defineSearch(fieldXml("sName", 4, 1), "<before>searchEnd</before>");
    submit("sName=王");
    // A before hook that returns END stops the submit ahead of storing the search.
    EXPECT_FALSE(search().isSet());
    defineSearch(fieldXml("sName", 4, 1), "<after>searchEnd</after>");
    // The after hook empties the page as well, but it runs once the search is stored, so the value
    // is there for the next list.
    EXPECT_TRUE(submit("sName=王").isEmpty());
    EXPECT_EQ(search().values, QStringList{"%王%"});

    // This query exists but has no search action. It gets the same message as the unknown query
    // below.
    define("s.xml", "<allquerys><q name='s'><action do='list'/></q></allquerys>");
    loadQueryConfig();
    ScriptedResponder r;
    EXPECT_TRUE(submit("sName=王").isEmpty());
    pairs("queryName=none");
    EXPECT_TRUE(frmMethod::q_listQueryHTML().isEmpty());
    EXPECT_EQ(r.texts(), (QStringList{"未知道此功能模块的配置文件!", "未知道此功能模块的配置文件!"}));
}

TEST_F(Search, ATypedPlaceholderBecomesTheWindowsValueInsideItsValue) {
    defineSearch(fieldXml("sName", 4, 1));
    const QString page = submit("sName=$who$&who=小");
    // The placeholder is kept as typed and filled in when the list is read. With who=小 the pattern
    // becomes %小%, which fits 王小明 alone.
    EXPECT_EQ(search().values, QStringList{"%$who$%"});
    EXPECT_EQ(listed(page), QStringList{"123"});
}

TEST_F(Search, TheStoredSearchServesOnlyItsOwnQuery) {
    loadFixtures({"children.xml", "notes.xml"});
    exec("INSERT INTO pe_note (iChild, sText) VALUES (1, '甲'), (1, '乙')");
    pairs("methodName=q_listQueryHTML&queryName=children&sName=王");
    // The pointer handler stands once in each listed row, so counting it counts the rows: three of
    // the four children have 王 in their names.
    EXPECT_EQ(frmMethod::q_listQueryHTML().count("onMouseMove="), 3);
    // a child list opened from the searched list shows its own rows
    click("methodName=listQueryHTML&queryName=notes&iChild = 1 ");
    // The kept search belongs to children. Used for notes it would list the wrong table, so the
    // query's name has to be compared before the search is taken.
    const QString notes = frmMethod::listQueryHTML();
    EXPECT_EQ(notes.count("onMouseMove="), 2);
    EXPECT_TRUE(notes.contains("'>甲</td>"));
    // and back on the searched query its pager still pages the search
    click("methodName=listQueryHTML&queryName=children&nowPage=1");
    // Three rows again and not all four, so opening the notes in between did not discard the
    // search.
    EXPECT_EQ(frmMethod::listQueryHTML().count("onMouseMove="), 3);
}

TEST_F(Search, TheSearchFormShowsTheLastSearchOrTheDefaults) {
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // One field for each way the form can draw it: plain input, date with a default, hidden,
    // display-only, choice from another table, the kinds shown as an empty cell, and one switched
    // off.
    defineSearch(fieldXml("sName", 4, 1) + fieldXml("iAge", 2, 1) + fieldXml("dBirthday", 5, 1, "<default>$date</default>") +
                 fieldXml("sNo", 4, 7) + fieldXml("sShown", 4, 8, "<default>只看</default>") +
                 fieldXml("iClass", 4, 2,
                          "<showRelationTable>pe_class</showRelationTable><showRelationField>id</showRelationField>"
                          "<showRelationShowField>sName</showRelationShowField>") +
                 fieldXml("s12", 4, 12) + fieldXml("s19", 4, 19) + fieldXml("s20", 4, 20) + fieldXml("sOff", 4, 0));
    pairs("queryName=s");
    QString page = frmMethod::listQueryHTML();
    // Drawing the form changes the window's methodName, so that the next submit goes to the search
    // and not to the plain list.
    EXPECT_EQ(param("methodName"), "q_listQueryHTML");
    EXPECT_TRUE(page.contains("<form name=search id=searchId action=>"));
    // A number field without a default starts at 0, while the choice list starts at the entry for
    // all, whose empty value sets no condition.
    EXPECT_TRUE(page.contains("name=iAge ID=iAgeID value='0' "));
    EXPECT_TRUE(page.contains("name=dBirthday ID=dBirthdayID value='" + today + "' "));
    EXPECT_TRUE(page.contains("<option value='' selected>全部</option>"));
    // The display-only field shows its default as text and has no input, so it sends nothing with
    // the form.
    EXPECT_TRUE(page.contains("&nbsp;&nbsp;只看</td>"));
    EXPECT_FALSE(page.contains("name=sShown"));
    // These kinds still take their place in the layout, with a label and a blank cell.
    for (const char* label : {"s12项", "s19项", "s20项"})
        EXPECT_TRUE(page.contains(QString(label) + "</td>\r\n<td width='40%' align='left' >&nbsp;&nbsp;</td>")) << label;
    EXPECT_FALSE(page.contains("sOff"));
    // the hidden field stands alone, outside the two-per-row layout
    EXPECT_TRUE(page.contains("<input type=hidden name=sNo ID=sNoID value='' size=16 maxlength=50 >"));

    pairs("queryName=s");
    page = submit("sName=王&iAge=2&dBirthday=2001-1-1&iClass=2");
    EXPECT_TRUE(page.contains("name=sName ID=sNameID value='王' "));
    EXPECT_TRUE(page.contains("name=iAge ID=iAgeID value='2' "));
    // A field with a default shows that default again and not the date just searched for, unlike
    // the name, the age and the class.
    EXPECT_TRUE(page.contains("name=dBirthday ID=dBirthdayID value='" + today + "' "));
    EXPECT_TRUE(page.contains("<option value='2' selected>小二班</option>"));
    // With class 2 chosen, the entry for all must lose its mark, or the list would have two
    // selected options.
    EXPECT_FALSE(page.contains("<option value='' selected>"));
}

TEST_F(Search, NoSearchActionOrNoSearchFields) {
    // Query s has no search action at all; query t has one, but its single field is switched off.
    define("s.xml", "<allquerys><q name='s'><nameHZ>查</nameHZ><action do='list'><table>pe_child</table>"
                    "<primarykey>id</primarykey></action></q></allquerys>");
    define("t.xml", "<allquerys><q name='t'><nameHZ>空</nameHZ><action do='list'><table>pe_child</table>"
                    "<primarykey>id</primarykey></action><action do='search'><field name='x'><showtype>0</showtype>"
                    "</field></action></q></allquerys>");
    loadQueryConfig();
    pairs("queryName=s&methodName=listQueryHTML");
    QString page = frmMethod::listQueryHTML();
    EXPECT_FALSE(page.contains("检索条件"));
    // Without a search block the method name stays as it was, so the window's next request is
    // still the plain list.
    EXPECT_EQ(param("methodName"), "listQueryHTML");
    pairs("queryName=t&methodName=listQueryHTML");
    page = frmMethod::listQueryHTML();
    // An action without visible fields gives the heading but no form, and the method name is left
    // alone here too.
    EXPECT_TRUE(page.contains("空检索条件"));
    EXPECT_FALSE(page.contains("<form"));
    EXPECT_EQ(param("methodName"), "listQueryHTML");
}

}  // namespace
