// The definition loader on small files of the data folder: which files take
// part, how elements of one query merge, what sameas copies, the numbers
// read, and the faults that end a load.
#include "clinic/pageengine/tests/enginetest.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace clinic::pageengine;
using testsupport::ScriptedResponder;

namespace {

// The loader needs no database: an install folder of its own.
class Definitions : public ::testing::Test {
protected:
    // The program state outlives a single test, so it is reset both here and in TearDown; no test
    // then starts from what another left behind.
    void SetUp() override {
        clinic::resetState();
        clinic::registerPageEngine();
    }
    void TearDown() override { clinic::resetState(); }
    void define(const QString& file, const QString& xml) {
        writeDefinition(env.appFolder() + QStringLiteral("/data"), file, xml);
    }
    static void writeDefinition(const QString& folder, const QString& file, const QString& xml) {
        enginetest::writeDefinition(folder, file, xml);
    }
    QStringList names() const {
        QStringList n;
        for (const queryDef& q : queryDefs())
            n << q.name;
        return n;
    }
    testsupport::TempEnvironment env;
    // Stands by for message boxes a test does not expect. Tests that look at the messages create a
    // responder of their own.
    ScriptedResponder unexpected;
};

// Wraps the attributes and body in a file with one query element. The attributes are passed as raw
// text so that a test can choose their order, which matters where sameas comes before do or name.
QString query(const QString& attrs, const QString& body = QString()) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<allquerys>\r\n<query ") + attrs +
           QStringLiteral(">") + body + QStringLiteral("</query>\r\n</allquerys>\r\n");
}

TEST_F(Definitions, OnlyXmlFilesOtherThanDeleteAndTreeTakePartInNameOrder) {
    // Written before A.XML, so the expected order a, b cannot come from the order of creation.
    define("b.xml", query("name='b'"));
    define("A.XML", query("name='a'"));
    define("delete.xml", "<alldelete/>");
    // A well-formed query, so its absence from the list must come from the file name, matched here
    // with a capital T.
    define("Tree.xml", query("name='tree'"));
    define("c.xml.bak", query("name='bak'"));
    define(".hidden.xml", query("name='hidden'"));
    // A folder whose name ends in .xml must not be taken for a definition file.
    QDir().mkpath(env.appFolder() + "/data/folder.xml");
    ScriptedResponder r;
    loadQueryConfig();
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    // The files left out are passed over silently, not reported as faults.
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(Definitions, AnEmptyFolderGivesNoQueryAndEveryLookupMisses) {
    QDir().mkpath(env.appFolder() + "/data");
    // The first load puts one query in the list, so the empty list after the second load shows
    // that the old one was dropped.
    define("x.xml", query("name='x'"));
    loadQueryConfig();
    ASSERT_EQ(queryDefs().size(), 1);
    QFile::remove(env.appFolder() + "/data/x.xml");
    loadQueryConfig();
    EXPECT_TRUE(queryDefs().isEmpty());
    EXPECT_EQ(findQuery("x"), -1);
    // Index 0 is out of range once the list is empty. The look-up must answer -1, and the look-up
    // by path an action without a name.
    EXPECT_EQ(findAction(0, "list"), -1);
    EXPECT_TRUE(getActionByPath("x.list").do_.isEmpty());
}

TEST_F(Definitions, TheFirstOfTwoSameNamedQueriesIsFoundInAnyCase) {
    // The names differ only in case and the labels differ, so the label found tells which of the
    // two queries was taken. 1.xml is read first and holds index 0.
    define("1.xml", query("name='kid'", "<nameHZ>一</nameHZ><action do='list'/>"));
    define("2.xml", query("name='KID'", "<nameHZ>二</nameHZ>"));
    loadQueryConfig();
    EXPECT_EQ(findQuery("KID"), 0);
    EXPECT_EQ(getQueryByName("Kid").nameHZ, QString("一"));
    EXPECT_EQ(findAction(0, "LIST"), 0);
    EXPECT_EQ(getActionByPath("kId.List").do_, QString("list"));
}

TEST_F(Definitions, ActionsOfOneDoMergeAndElementsOfOneFileMakeOneQuery) {
    // The second element has another tag and another name, yet it goes into the same query because
    // it stands in the same file. Its NAMEHZ, Action and Do also show that tags and attribute
    // names are matched in any case.
    define("q.xml",
           "<allquerys>"
           "<query name='q'><nameHZ>旧</nameHZ><action do='list'><table>t1</table><info>i1</info>"
           "<field name='a'/></action><action do='add'><table>ta</table></action></query>"
           "<other NAME='q2'><NAMEHZ>新</NAMEHZ><Action Do='LIST'><table>t2</table><field name='b'/></Action></other>"
           "</allquerys>");
    loadQueryConfig();
    ASSERT_EQ(queryDefs().size(), 1);
    const queryDef& q = queryDefs()[0];
    EXPECT_EQ(q.name, QString("q2"));
    EXPECT_EQ(q.nameHZ, QString("新"));
    // Two actions, not three: LIST was merged into list, and add is left as it was.
    ASSERT_EQ(q.actions.size(), 2);
    // the merge key is the first attribute's value, compared ignoring case;
    // the attribute "Do" then sets the name as written
    EXPECT_EQ(q.actions[0].do_, QString("LIST"));
    // A text given again replaces the earlier one, a text not given again stays (info is still
    // i1), and fields are appended.
    EXPECT_EQ(q.actions[0].table, QString("t2"));
    EXPECT_EQ(q.actions[0].info, QString("i1"));
    ASSERT_EQ(q.actions[0].fields.size(), 2);
    EXPECT_EQ(q.actions[0].fields[0].name, QString("a"));
    EXPECT_EQ(q.actions[0].fields[1].name, QString("b"));
}

TEST_F(Definitions, SameasCopiesEarlierDefinitionsOnly) {
    define("1.xml", query("name='base' sameas='later'",
                          "<nameHZ>基</nameHZ><action do='list'><table>t</table><field name='a'><nameHZ>甲</nameHZ>"
                          "<type>2</type></field></action><action do='add'><table>ta</table><field name='x'/></action>"));
    // The query first takes over base's list and add. Its own first action then merges into the
    // copied list, the second copies base.list under the name more, and the third has the key
    // base.add, which matches no action.
    define("2.xml", query("sameas='base' name='copy'",
                          "<action do='list'><table>t2</table><field name='b'/></action>"
                          "<action do='more' sameas='base.list'><field sameas='base.list.a' name='c'/></action>"
                          "<action sameas='base.add' do='list'/>"));
    define("3.xml", query("name='later'", "<nameHZ>晚</nameHZ>"));
    loadQueryConfig();
    // base is loaded before later, so its sameas finds nothing yet, and it must still load without
    // a fault.
    ASSERT_EQ(names(), (QStringList{"base", "copy", "later"}));
    // a sameas naming a later file copies nothing
    EXPECT_EQ(queryDefs()[0].nameHZ, QString("基"));
    const queryDef& c = queryDefs()[1];
    EXPECT_EQ(c.nameHZ, QString("基"));
    // The copied list and add come first, followed by more and the second list.
    ASSERT_EQ(c.actions.size(), 4);
    // the copied list action takes the new texts and the new fields after its own
    EXPECT_EQ(c.actions[0].table, QString("t2"));
    ASSERT_EQ(c.actions[0].fields.size(), 2);
    EXPECT_EQ(c.actions[0].fields[1].name, QString("b"));
    EXPECT_EQ(c.actions[1].table, QString("ta"));
    // an action copied by sameas brings its own do; "do" then renames it;
    // its fields come with it and a field may be copied under a new name
    EXPECT_EQ(c.actions[2].do_, QString("more"));
    // Field a came with the copied action; the second is the copy of base.list.a, which keeps
    // label and type but is named c.
    ASSERT_EQ(c.actions[2].fields.size(), 2);
    EXPECT_EQ(c.actions[2].fields[1].name, QString("c"));
    EXPECT_EQ(c.actions[2].fields[1].nameHZ, QString("甲"));
    EXPECT_EQ(c.actions[2].fields[1].type, 2);
    // sameas before do: the merge key is the sameas value, so a new action
    // named list is appended and the earlier list is the one found
    EXPECT_EQ(c.actions[3].do_, QString("list"));
    EXPECT_EQ(c.actions[3].table, QString("ta"));
    EXPECT_EQ(findAction(1, "list"), 0);
    // the copies are values: the source query is unchanged
    EXPECT_EQ(queryDefs()[0].actions[0].fields.size(), 1);
    EXPECT_EQ(queryDefs()[0].actions[0].table, QString("t"));
}

TEST_F(Definitions, NumbersReadLikeToIntAndPageCountStaysText) {
    // Input and the number expected from it. A comma is dropped, so "1,000" gives 1000; a half
    // goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; text that is no number gives 0.
    const char* const cases[][2] = {
        {" 5 ", "5"}, {"1,000", "1000"}, {"0.7", "1"}, {"0.3", "0"}, {"2.5", "2"}, {"3.5", "4"}, {"abc", "0"},
        {"", "0"},
    };
    QString fields;
    // One field per case, with the same text in its five number members. The fields all have the
    // name f and must still stay separate, so that field i belongs to case i below.
    for (const auto& c : cases)
        fields += QStringLiteral("<field name='f'><type>%1</type><showtype>%1</showtype><null>%1</null><unique>%1</unique>"
                                 "<size>%1</size></field>")
                      .arg(QString::fromUtf8(c[0]));
    define("n.xml", query("name='n'", "<pageCount> 0.7 </pageCount><action do='list'><type>2.5</type>" + fields +
                                          "</action>"));
    loadQueryConfig();
    ASSERT_EQ(queryDefs().size(), 1);
    const queryDef& q = queryDefs()[0];
    // Kept with its blanks and unrounded, while the same 0.7 in a number member becomes 1.
    EXPECT_EQ(q.pageCount, QString(" 0.7 "));
    EXPECT_EQ(q.actions[0].type, 2);
    ASSERT_EQ(q.actions[0].fields.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fieldDef& f = q.actions[0].fields[i];
        const int want = QString::fromLatin1(cases[i][1]).toInt();
        EXPECT_EQ(f.type, want) << cases[i][0];
        EXPECT_EQ(f.showtype, want);
        EXPECT_EQ(f.null, want);
        EXPECT_EQ(f.unique, want);
        EXPECT_EQ(f.size, want);
    }
}

TEST_F(Definitions, FaultsEndTheLoadWithOrWithoutTheMessage) {
    struct Case {
        const char* what;
        QString second;  // the second of three files
        bool message;
    };
    const QString good = query("name='x'", "<action do='list'/>");
    // The first three cases expect the message box; the others end the load without one. An
    // action's sameas needs a query and an action (a.list), a field's also needs the field
    // (a.list.b), so the short paths stop one part early.
    const Case cases[] = {
        {"a tag broken across lines", query("name='b'", "<action do='list'><field\r\nname='a'/></action>"), true},
        {"no XML at all", "名字", true},
        {"an empty file", "", true},
        {"another root", "<allquery><query name='b'/></allquery>", false},
        {"a comment among the queries", "<allquerys><query name='b'/><!-- note --></allquerys>", false},
        {"a comment inside an action", query("name='b'", "<action do='list'><!-- x --></action>"), false},
        {"text between elements", query("name='b'", "<action do='list'>x<field name='f'/></action>"), false},
        {"a second action without attributes", query("name='b'", "<action do='list'/><action/>"), false},
        {"a sameas path too short", query("name='b'", "<action sameas='a'/>"), false},
        {"a field sameas path too short", query("name='b'", "<action do='list'><field sameas='a.list'/></action>"),
         false},
        {"a sameas naming a query without actions", query("name='b'", "<action sameas='noaction.list'/>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the files of the case before; define creates the folder again.
        QDir(env.appFolder() + "/data").removeRecursively();
        // Sorted first, so it is already loaded when the last case names noaction.list, an action
        // it does not have.
        define("0.xml", query("name='noaction'"));
        define("1.xml", good);
        define("2.xml", c.second);
        define("3.xml", query("name='c'"));
        ScriptedResponder r;
        loadQueryConfig();
        // The whole list of messages is compared, so a second message box would fail the case as
        // well.
        EXPECT_EQ(r.texts(), c.message ? QStringList{"加载数据库检索配置文件错误！"} : QStringList{});
        // the files read before keep their queries; the failing one and those
        // after it are empty
        EXPECT_EQ(names(), (QStringList{"noaction", "x", "", ""}));
    }
}

TEST_F(Definitions, AnActionWithoutAttributesIsTheFirstOneOnly) {
    // With no attribute there is no key to merge by, and as the query's first action it is simply
    // added. The same element after another action is one of the faults tested above.
    define("a.xml", query("name='a'", "<action><table>t</table></action>"));
    loadQueryConfig();
    ASSERT_EQ(queryDefs().size(), 1);
    ASSERT_EQ(queryDefs()[0].actions.size(), 1);
    EXPECT_EQ(queryDefs()[0].actions[0].table, QString("t"));
}

TEST_F(Definitions, TextIsDecodedWhateverTheFileDeclares) {
    // A GB18030 file that declares UTF-8 and one without a declaration.
    define("a.xml", "<?xml version='1.0' encoding='utf-8'?><allquerys><q name='甲'><nameHZ>喆堃</nameHZ></q></allquerys>");
    // Here the characters come from the file's bytes and the entities from the XML: &amp;&lt; must
    // arrive as &<. The tag q instead of query makes no difference.
    define("b.xml", "<allquerys><q name='乙'><nameHZ>玥&amp;&lt;</nameHZ></q></allquerys>");
    loadQueryConfig();
    EXPECT_EQ(names(), (QStringList{"甲", "乙"}));
    // These characters lie outside GB2312, so they come out right only when the bytes are read as
    // the wider GB18030, not as the declared UTF-8.
    EXPECT_EQ(queryDefs()[0].nameHZ, QString("喆堃"));
    EXPECT_EQ(queryDefs()[1].nameHZ, QString("玥&<"));
}

TEST_F(Definitions, ANewLoadReplacesTheList) {
    define("a.xml", query("name='a'"));
    loadQueryConfig();
    QFile::remove(env.appFolder() + "/data/a.xml");
    // The folder now holds b.xml alone. A load that added to the list would still show a.
    define("b.xml", query("name='b'"));
    loadQueryConfig();
    EXPECT_EQ(names(), QStringList{"b"});
}

}  // namespace
