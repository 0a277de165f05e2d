// Saving new and changed records: the derived values of the special
// queries, the follow-up pages, hooks, chosen files, text keys, a vanished
// record and the locked task status.
#include "clinic/pageengine/checks.h"
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
namespace frmMethod = clinic::frmMethod;
using testsupport::ScriptedResponder;

namespace {

// The success messages in the markup the save returns. Tests compare them with startsWith where a
// follow-up page is joined on behind, and with equality where nothing may follow, so a change of
// wording or colour in the engine has to be made here too.
const QString added = "<font color=#0000ff>新加成功，可以继续新加！</font>";
const QString changed = "<font color=#0000ff>修改成功！</font>";

// Runs the save of new and changed records against real tables and checks both the returned page
// and the rows left behind. A test describes its query with editable(), sends a form through add()
// or update(), then reads the tables back with scalar() or count(). A ScriptedResponder alive
// during the saves gathers the messages shown to the user. A refused save gives an empty page and
// a message, while a save that went through gives its text and usually a follow-up page.
class Saves : public enginetest::EngineTest {
protected:
    // The hooks give fixed texts, so a test can see where in the page each one ran. "END" is the
    // special one: a hook that returns it ends the page with nothing to show. The assertion macro
    // leaves SetUp when the base set-up failed, before the tables are loaded.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("records.sql");
        st().pageEngine.add("hookEnd", [] { return QStringLiteral("END"); });
        st().pageEngine.add("hookBefore", [] { return QStringLiteral("<i>前</i>"); });
        st().pageEngine.add("hookAfter", [] { return QStringLiteral("<i>后</i>"); });
        st().procedures.add("init_jk_sjtj_tree", [this] {
            ++treeBuilt;
            return QString();
        });
    }
    // A query with the same fields for list, add and update on table.
    void editable(const QString& name, const QString& table, const QString& key, const QString& fields,
                  const QString& hooks = {}) {
        // Table and key are the same in the three actions, but the hooks go into add and update
        // alone. A hook text seen in a page therefore comes from the save and not from the list
        // that follows it.
        const QString common = "<table>" + table + "</table><primarykey>" + key + "</primarykey>";
        defineQuery(name, {},
                    "<nameHZ>" + name + "</nameHZ><action do='list'>" + common + fields + "</action><action do='add'>" +
                        common + hooks + fields + "</action><action do='update'>" + common + hooks + fields +
                        "</action>");
        // The configuration is read again after each definition, so a test may define the same
        // name anew with other fields, as the test of the unique values does in its loop.
        loadQueryConfig();
    }
    // The form text is joined to the pairs as it stands, in the form name=value&name=value. The
    // result is empty when the save is refused, but also when a hook or the query itself asks for
    // no page, so tests look at the messages or the rows as well.
    QString add(const QString& query, const QString& form) {
        pairs("methodName=saveAddQueryHTML&queryName=" + query + "&" + form);
        return frmMethod::saveAddQueryHTML();
    }
    // The key travels as primarykeyvalue beside the form fields, as text. How it is compared with
    // the key column is left to the engine, which the tests with text keys and with "01" rely on.
    QString update(const QString& query, const QString& key, const QString& form) {
        pairs("methodName=saveUpdateQueryHTML&queryName=" + query + "&primarykeyvalue=" + key + "&" + form);
        return frmMethod::saveUpdateQueryHTML();
    }
    // Counts the runs of init_jk_sjtj_tree. GoogleTest makes a new fixture object for each test,
    // so it starts at 0 every time.
    int treeBuilt = 0;
};

TEST_F(Saves, ValueListsAreNumberedWithinTheirType) {
    // keyValue may be empty here, because a new record gets its number from the engine and the
    // form may leave the field blank.
    editable("sjzd", "ruleSelect", "id",
             fieldXml("type", "类", 4, 1) + fieldXml("keyValue", "值", 4, 1, "<null>1</null>") +
                 fieldXml("sName", "名", 4, 1));
    ScriptedResponder r;
    EXPECT_TRUE(add("sjzd", "type=a&keyValue=55&sName=first").startsWith(added));
    // Type b holds 1, 2, 7 and the non-number x. The next value is 8, the highest number plus one:
    // counting the rows would give 5, and x must not disturb the search for the highest.
    exec("INSERT INTO ruleSelect (type, keyValue) VALUES ('b', '1'), ('b', '2'), ('b', '7'), ('b', 'x')");
    EXPECT_TRUE(add("sjzd", "type=b&keyValue=&sName=next").startsWith(added));
    // The submitted 55 is dropped: type a had no rows, so its numbering starts at 1 whatever type
    // b holds.
    EXPECT_EQ(scalar("SELECT keyValue FROM ruleSelect WHERE sName='first'"), "1");
    EXPECT_EQ(scalar("SELECT keyValue FROM ruleSelect WHERE sName='next'"), "8");
    // a change keeps the value submitted
    const QString id = scalar("SELECT id FROM ruleSelect WHERE sName='next'");
    EXPECT_TRUE(update("sjzd", id, "type=b&keyValue=30&sName=next").startsWith(changed));
    EXPECT_EQ(scalar("SELECT keyValue FROM ruleSelect WHERE sName='next'"), "30");
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(Saves, PaymentsAndCoursesDeriveTheirValues) {
    // lFact is worked out from the other two amounts, so the form's own value for it must not
    // reach the table.
    editable("cw_sfdj", "cw_sfdj", "id",
             fieldXml("lGet", "收", 3, 1) + fieldXml("lReturn", "退", 3, 1) + fieldXml("lFact", "实", 3, 1));
    // The teacher is unique, which lets the test refuse an entry after its course has already been
    // noted in jw_kc.
    editable("jw_kcb_bj", "jw_kcb_bj", "id",
             fieldXml("sKeCheng", "课", 4, 1) + fieldXml("sTeacher", "师", 4, 1, "<unique>1</unique>"));
    exec("INSERT INTO jw_kc (sName) VALUES ('math')");
    exec("INSERT INTO jw_kcb_bj (sKeCheng, sTeacher) VALUES ('math', '张')");
    ScriptedResponder r;
    // 100 received less 20.5 returned gives 79.5; the submitted 3 is overwritten.
    EXPECT_TRUE(add("cw_sfdj", "lGet=100&lReturn=20.5&lFact=3").startsWith(added));
    EXPECT_EQ(scalar("SELECT lFact FROM cw_sfdj"), "79.5");
    // Math is another course than math; it stays though the entry is refused
    EXPECT_EQ(add("jw_kcb_bj", "sKeCheng=Math&sTeacher=张"), "");
    EXPECT_EQ(r.texts(), QStringList{"张已经存在！"});
    // BINARY compares the bytes. Under a collation that ignores case, the row math would be
    // counted as well and the result would be 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jw_kc WHERE BINARY sName='Math'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jw_kcb_bj"), 1);
    EXPECT_TRUE(add("jw_kcb_bj", "sKeCheng=math&sTeacher=李").startsWith(added));
    // The last entry names math, which is already there, so jw_kc keeps its two rows, math and
    // Math.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jw_kc"), 2);
}

TEST_F(Saves, FollowUpPagesAndHooks) {
    // The six queries write to the same table, so differences between their pages come from the
    // query's name, its hooks or the submitted pairs, not from the data.
    editable("notes", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1));
    editable("bg_ynjl", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1));
    editable("bg_ynjl_c", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1) + fieldXml("iFid", "父", 2, 7));
    editable("hooked", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1),
             "<update_before>hookBefore</update_before><update_after>hookAfter</update_after>");
    editable("ending", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1), "<update_after>hookEnd</update_after>");
    editable("jw_yepy", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1));
    ScriptedResponder r;
    // Three ways on after a save: goonAdd=1 opens the add page again, listQueryMethod=NO leaves
    // the bare message, and without either the list page follows.
    QString page = add("notes", "sTitle=一&goonAdd=1");
    EXPECT_TRUE(page.startsWith(added + "<html"));
    EXPECT_TRUE(page.contains("添加notes新记录"));
    // the add page shows what was just submitted
    EXPECT_TRUE(page.contains("value='一'"));
    EXPECT_EQ(add("notes", "sTitle=二&listQueryMethod=NO"), added);
    page = add("notes", "sTitle=三");
    EXPECT_TRUE(page.startsWith(added + "<html") && page.contains("notes列表"));
    EXPECT_EQ(add("bg_ynjl", "sTitle=四"), "");
    // For this query the window's primarykeyvalue is set to the submitted iFid, here 2, so that
    // the window stands on the parent and not on the new record.
    EXPECT_EQ(add("bg_ynjl_c", "sTitle=五&iFid=2"), "");
    EXPECT_EQ(param("primarykeyvalue"), "2");
    page = add("hooked", "sTitle=六");
    EXPECT_TRUE(page.startsWith("<i>前</i>" + added + "<html"));
    EXPECT_TRUE(page.endsWith("<i>后</i>"));
    // The after hook returns END, which drops the success message too. The record is stored by
    // then, as the next check shows.
    EXPECT_EQ(add("ending", "sTitle=七"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM bg_ynjl WHERE sTitle='七'"), 1);
    // None of the saves so far may have run the tree procedure; the one under the name jw_yepy
    // must run it exactly once.
    EXPECT_EQ(treeBuilt, 0);
    add("jw_yepy", "sTitle=八");
    EXPECT_EQ(treeBuilt, 1);
    // One row for each title from 一 to 八, including those whose page came back empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bg_ynjl"), 8);

    const QString id = scalar("SELECT id FROM bg_ynjl WHERE sTitle='五'");
    // A change through these two queries returns its bare message, where a new record returned
    // nothing at all. The window's key again moves to the submitted parent, from the record's own
    // id to 4.
    EXPECT_EQ(update("bg_ynjl_c", id, "sTitle=5&iFid=4"), changed);
    EXPECT_EQ(param("primarykeyvalue"), "4");
    EXPECT_EQ(update("bg_ynjl", id, "sTitle=5"), changed);
    EXPECT_TRUE(update("hooked", id, "sTitle=五").startsWith("<i>前</i>" + changed + "<html"));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(Saves, ChecksComeFirstAndAFailureWritesNothing) {
    editable("hooked", "bg_ynjl", "id", fieldXml("sTitle", "题", 4, 1) + fieldXml("iFid", "父", 2, 1),
             "<update_before>hookBefore</update_before>");
    ScriptedResponder r;
    // hookBefore would put its text into the page, so an empty result also shows that nothing of
    // the hook is given out when a check fails.
    EXPECT_EQ(add("hooked", "sTitle=&iFid=1"), "");
    EXPECT_EQ(add("hooked", "sTitle=a&iFid=x"), "");
    EXPECT_EQ(add("nothing", "sTitle=a"), "");
    // A query known to the engine but with a list action only: adding and changing each have their
    // own message, different from the one for an unknown query.
    defineQuery("listonly", {}, "<action do='list'><table>bg_ynjl</table></action>");
    loadQueryConfig();
    EXPECT_EQ(add("listonly", "sTitle=a"), "");
    EXPECT_EQ(update("listonly", "1", "sTitle=a"), "");
    // One message for each of the five refused calls, in the order of the calls. A second message
    // from any of them would break the comparison.
    EXPECT_EQ(r.texts(), QStringList({"题不能为空！", "父必须为数值！“x”不是整数，没有填入。这里只能填一个整数。",
                                      "未知道此功能模块的配置文件!", "没有设置新增之配置!",
                                      "没有设置更新之配置!"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM bg_ynjl"), 0);
}

TEST_F(Saves, OnlyAUniqueOfOneIsLookedUp) {
    // The flag is compared with 1 and not merely tested for being set: 2 and -1 let the same name
    // in twice, just as 0 does.
    const struct {
        const char* unique;
        bool secondStored;
    } cases[] = {{"1", false}, {"2", true}, {"0", true}, {"-1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unique);
        // The cases share one table. Rows left from the case before would make the first add of
        // the "1" case fail or spoil the counts.
        exec("DELETE FROM jw_kc");
        editable("names", "jw_kc", "id", fieldXml("sName", "课程名", 4, 1, QString("<unique>%1</unique>").arg(c.unique)));
        ScriptedResponder r;
        EXPECT_TRUE(add("names", "sName=同名").startsWith(added));
        EXPECT_EQ(add("names", "sName=同名").startsWith(added), c.secondStored);
        EXPECT_EQ(count("SELECT COUNT(*) FROM jw_kc"), c.secondStored ? 2 : 1);
        EXPECT_EQ(r.texts(), c.secondStored ? QStringList{} : QStringList{"同名已经存在！"});
    }
}

// The server would store a longer text cut without a word.
TEST_F(Saves, ATextLongerThanItsColumnIsRefusedAndNothingStored) {
    editable("names", "jw_kc", "id", fieldXml("sName", "课程名", 4, 1));
    // The last character lies outside the 16-bit range and takes two QChars, so the text has a
    // size() of 41 but 40 characters. It must be accepted, which fails if the check counts QChars
    // or bytes.
    const QString whole = QString(39, QChar(u'课')) + QString::fromUtf8("\xF0\x9F\x98\x80");  // 40 characters
    ScriptedResponder r;
    EXPECT_TRUE(add("names", "sName=" + whole).startsWith(added));
    EXPECT_EQ(add("names", "sName=" + whole + "x"), "");
    const QString id = scalar("SELECT id FROM jw_kc");
    // The change is held to the same limit as the new record, and the stored text must come
    // through untouched.
    EXPECT_EQ(update("names", id, "sName=" + whole + "x"), "");
    EXPECT_EQ(r.texts(), QStringList({"“课程名”最多40个字，请改短后再保存！", "“课程名”最多40个字，请改短后再保存！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jw_kc"), 1);
    EXPECT_EQ(scalar("SELECT sName FROM jw_kc"), whole);
}

TEST_F(Saves, ChangesFindTheirRecordByItsTextKey) {
    editable("codes", "pe_text", "sCode", fieldXml("sName", "名", 4, 1, "<unique>1</unique>"));
    // The keys are chosen to expose a comparison as numbers: MySQL reads abc, xyz and 0 all as 0,
    // so a change of abc would then hit three rows.
    exec("INSERT INTO pe_text VALUES ('abc', '甲'), ('xyz', '乙'), ('0', '丙'), ('7a', '丁')");
    ScriptedResponder r;
    // unchanged values are a success too
    EXPECT_TRUE(update("codes", "abc", "sName=甲").startsWith(changed));
    EXPECT_TRUE(update("codes", "abc", "sName=新").startsWith(changed));
    // In key order 0, 7a, abc, xyz: only the third name is new.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sName ORDER BY sCode) FROM pe_text"), "丙,丁,新,乙");
    // another record's value is refused
    EXPECT_EQ(update("codes", "abc", "sName=乙"), "");
    EXPECT_EQ(r.texts(), QStringList{"乙已经存在！"});
    // a record gone meanwhile
    const QString page = update("codes", "gone", "sName=戊");
    EXPECT_TRUE(page.startsWith("<font color=#ff0000>修改失败！此记录已不存在。</font><html"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_text WHERE sName='戊'"), 0);
}

TEST_F(Saves, TheSystemRowAndTheLockedTaskStatusStay) {
    // The name may not be empty, yet the updates of row 1 below send an empty one and no message
    // appears. The system row is thus refused before the fields are checked.
    editable("zw", "xx_ls_zwzl", "id", fieldXml("sName", "名", 4, 1), "<update_after>hookAfter</update_after>");
    editable("bg_gzrw_my", "bg_gzrw", "id", fieldXml("sName", "名", 4, 1) + fieldXml("iStatus", "状态", 2, 1));
    exec("INSERT INTO xx_ls_zwzl VALUES (1, '系统'), (2, '自建')");
    exec("INSERT INTO bg_gzrw (id, sName, iStatus) VALUES (1, 'a', 5), (2, 'b', 2)");
    ScriptedResponder r;
    // the key read as a number: "01" and "1.0" would change row 1 too
    for (const char* key : {"1", "01", "1.0"}) {
        SCOPED_TRACE(key);
        const QString page = update("zw", key, "sName=");
        EXPECT_TRUE(page.startsWith("<font color=#ff0000>此记录为系统自带，不得修改！</font><html"));
        // The after hook runs even though the change was refused.
        EXPECT_TRUE(page.endsWith("<i>后</i>"));
        EXPECT_EQ(scalar("SELECT sName FROM xx_ls_zwzl WHERE id=1"), "系统");
    }
    EXPECT_TRUE(update("zw", "2", "sName=改").startsWith(changed));
    EXPECT_TRUE(update("bg_gzrw_my", "1", "sName=a2&iStatus=2").startsWith(changed));
    EXPECT_TRUE(update("bg_gzrw_my", "2", "sName=b2&iStatus=3").startsWith(changed));
    // Row 1 had status 5: its name changes to a2 but the submitted 2 is ignored, giving a25. Row 2
    // had status 2 and takes the 3, giving b23.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(sName, iStatus) ORDER BY id) FROM bg_gzrw"), "a25,b23");
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
}

TEST_F(Saves, ChosenFilesAreCopiedUnderTheirStoredNames) {
    // Show type 13 is the file field. It may be empty, which a change without a new file needs.
    editable("files", "pe_file", "id", fieldXml("sName", "名", 4, 1) + fieldXml("sFile", "文件", 4, 13, "<null>1</null>"));
    const QString chosen = env->path("photo.JPG");
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    ScriptedResponder r;
    // Reports are caught from here on, because the last save of this test is meant to fail in the
    // database.
    catchReports(r);
    EXPECT_TRUE(add("files", "sName=a&sFile=" + chosen).startsWith(added));
    const QString stored = scalar("SELECT sFile FROM pe_file WHERE sName='a'");
    EXPECT_TRUE(stored.endsWith(".JPG"));
    QFile copy(storedFilesFolder() + "/" + stored);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "picture");
    // no new file: the stored name stays; a new one leaves the old file
    const QString id = scalar("SELECT id FROM pe_file WHERE sName='a'");
    // An empty file field means no new choice, not a wish to clear the column.
    EXPECT_TRUE(update("files", id, "sName=a&sFile=").startsWith(changed));
    EXPECT_EQ(scalar("SELECT sFile FROM pe_file"), stored);
    EXPECT_TRUE(update("files", id, "sName=a&sFile=" + chosen).startsWith(changed));
    EXPECT_NE(scalar("SELECT sFile FROM pe_file"), stored);
    EXPECT_TRUE(QFile::exists(storedFilesFolder() + "/" + stored));
    const int files = int(QDir(storedFilesFolder()).entryList(QDir::Files).size());
    // The first copy and the one made by the second change. This number is the measure for the
    // failed save at the end.
    EXPECT_EQ(files, 2);
    // a file that cannot be copied stops the save
    EXPECT_EQ(add("files", "sName=b&sFile=" + env->path("missing.png")), "");
    EXPECT_TRUE(r.texts().value(0).contains("missing.png"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_file"), 1);
    // a statement that fails takes its copies back
    EXPECT_EQ(add("files", "sName=a&sFile=" + chosen), "");
    // Stops the test if there is no report, since the next line reads the first one.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("saveAddQueryHTML()"));
    EXPECT_EQ(int(QDir(storedFilesFolder()).entryList(QDir::Files).size()), files);
}

// A file field's stored name is made new for each save, so a unique file
// field is never looked up: records already hold every name the next copy
// can be given, and the save still stores its own.
TEST_F(Saves, AUniqueFileFieldIsNotLookedUp) {
    editable("files", "pe_file", "id",
             fieldXml("sName", "名", 4, 1) + fieldXml("sFile", "文件", 4, 13, "<null>1</null><unique>1</unique>"));
    const QString chosen = env->path("photo.JPG");
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    // The names of the next ten seconds: a stamp to the second and 1 to 100.
    const QDateTime now = QDateTime::currentDateTime();
    // Makes 1000 rows. For s = 2 and n = 5 the row is named old205 and its file name is the stamp
    // two seconds ahead followed by 5, so the sName values differ from one another.
    QStringList rows;
    for (int s = 0; s < 10; ++s)
        for (int n = 1; n <= 100; ++n)
            rows << QString("('old%3', '%1%2.JPG')").arg(now.addSecs(s).toString("yyyyMMddHHmss")).arg(n).arg(s * 100 + n);
    exec("INSERT INTO pe_file (sName, sFile) VALUES " + rows.join(','));
    ScriptedResponder r;
    EXPECT_TRUE(add("files", "sName=new&sFile=" + chosen).startsWith(added));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
    // Had the file field been looked up, each possible name would have been found taken and this
    // row would be missing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pe_file WHERE sName = 'new'"), 1);
}

}  // namespace
