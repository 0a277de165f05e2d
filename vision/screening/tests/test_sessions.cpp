/*
 * Drives the screening window's session tree and its pages end to end, from the tree key that is
 * double-clicked, through the page's fields and submit button, to the rows left in the database.
 * The fixture stores four classes and four sessions around one day, and the tests then check three
 * places against each other: the messages caught by the responder, the page HTML in the shared
 * state, and the tables themselves. Tree keys and menu actions carry positions in the loaded
 * lists, not stored ids, so a test first turns an id into an index. A responder has to exist
 * before the action whose messages or dialogs it is to catch.
 */
#include "screeningtest.h"

#include "common/html.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"
#include "vision/core/pages.h"

#include <QDate>
#include <QDialog>
#include <QFile>

using testsupport::ScriptedResponder;

namespace {

// Compared as a whole with the page, right after its head, so a changed word, tag or CRLF here
// fails the tree test.
const char* const kWelcome =
    "欢迎进入“健康体检”系统！如果您还没有看过录像教程，请先看下。<br>\r\n"
    "<font size=4 color=#ff0000>应该</font><font size=4 color=#0000ff>先到[基本信息]->[班级管理]和[儿童管理]中加好班级和"
    "儿童，然后班级儿童就会自动在体检中出现！</font><br>\r\n"
    "<font size=4 color=#ff0000>[快速定位儿童]</font><font size=4 color=#0000ff>可根据儿童学号或者姓名快速进入此儿童，进行"
    "体检信息登记和分析。</font><br>\r\n"
    "<font size=4 color=#ff0000>双击班级可得到此班级的体检儿童列表，并可添加修改儿童体检信息！</font><br>\r\n";

// A golden page body as the add and edit pages write it after their head,
// kept with plain line feeds; {today} stands for today's date.
QString golden(const QString& name) {
    // Opened without text mode, so line ends arrive as stored. The files must keep plain line
    // feeds: a CRLF in one would become CR CR LF in the replacement below and no longer match the
    // page.
    QFile f(testsupport::sourceRoot() + "/vision/screening/tests/golden/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    text.replace("\n", "\r\n");
    text.replace("{today}", QDate::currentDate().toString("yyyy-MM-dd"));
    return text;
}

// The head shared by the add and edit pages, which differ in title only. The welcome page has
// another background and so builds its own.
QString head(const QString& title) { return vision::htmlHead(title, 0, "", 90, "#ffffff", false, false); }

class Sessions : public ScreeningTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function. The macro ends this
        // one too, so no rows are added to a database that was not set up.
        ASSERT_NO_FATAL_FAILURE(ScreeningTest::SetUp());
        // The two dates are the day a class was created and the day it left. Around the session of
        // 2024-05-10 both ends count as inside: classes 1 and 2 touch the day and belong to it,
        // while 3 and 4 miss it by one day each.
        addClass(1, "2024-05-10", "2027-07-15", 1, 1);  // created on the session's day
        addClass(2, "2021-09-01", "2024-05-10", 2, 1);  // left on it
        addClass(3, "2024-05-11", "2027-07-15", 3, 1);  // created the day after
        addClass(4, "2021-09-01", "2024-05-09", 4, 1);  // left the day before
        // The remark has five characters, one more than the tree shows. Sessions 9 and 10 are
        // there to be left out of the tree, though they still count in the table, hence the total
        // of 4 in later tests.
        addSession(7, "2024-05-10", 4, "春季筛查一");
        addSession(8, "2024-09-01", 4, "");
        addSession(9, "2024-10-01", 4, "教师", 1);       // a teachers' check
        addSession(10, "2024-08-01", 2, "入园");         // another kind
        // Runs after the class rows are in, because findClassIndex and classCache are used on them
        // later.
        vision::loadClasses();
    }
};

TEST_F(Sessions, TheTreeListsVisionSessionsNewestFirstWithTheClassesOfTheirDay) {
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    // The welcome page.
    EXPECT_EQ(st().pageHtml, vision::htmlHead("提示", 0, "", 90, "#F7F7F7", false, false) + QString::fromUtf8(kWelcome));
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("提示"));

    EXPECT_EQ(childTexts(w, nullptr),
              (QStringList{"视力设置(是否用对数值)", "新加一次全园视力筛查体检", "以往的全园视力筛查体检"}));
    EXPECT_TRUE(node(w, "item1=3&iType=4"));
    EXPECT_TRUE(node(w, "item1=1&iType=4"));
    QTreeWidgetItem* past = node(w, "item1=2");
    ASSERT_TRUE(past);
    vision::healthCheckMenuHTML(4);
    // Looked up again because building the menu may replace the tree's items, and the pointer from
    // before the call must not be relied on.
    past = node(w, "item1=2");
    EXPECT_TRUE(past->isExpanded());
    EXPECT_TRUE(w->webTree->rootIsDecorated());  // root lines
    EXPECT_TRUE(w->singleSel());
    // Newest first, the remark cut to four characters; no teachers' check,
    // no other kind.
    ASSERT_EQ(childTexts(w, past), (QStringList{"2024-09-01", "2024-05-10春季筛查"}));
    // Turns the stored id 7 into the session's position in the loaded list, which is what item2
    // holds.
    const int may = vision::findSessionIndex(7);
    QTreeWidgetItem* session = node(w, "item1=2&item2=" + QString::number(may));
    ASSERT_TRUE(session);
    // The class created that day and the class that left that day.
    QStringList keys;
    for (int i = 0; i < session->childCount(); ++i)
        keys << session->child(i)->data(0, Qt::UserRole).toString();
    // The blank after item3= is part of the key. With session index 1 and class index 0 the key
    // would read "item1=2&item2=1&item3= 0".
    const QString base = "item1=2&item2=" + QString::number(may) + "&item3= ";
    EXPECT_EQ(keys, (QStringList{base + QString::number(vision::findClassIndex(1)),
                                 base + QString::number(vision::findClassIndex(2))}))
        << keys.join(" | ").toStdString();
    // The label is the class's name as of the session's day, not as of today.
    EXPECT_EQ(session->child(0)->text(0),
              vision::classAtDate(st().classCache[vision::findClassIndex(1)], QDate(2024, 5, 10), vision::todayDate)
                  .displayName);

    // Without sessions: tree lines, the three roots alone.
    localExec("DELETE FROM checkBodyMainTab");
    vision::healthCheckMenuHTML(4);
    EXPECT_FALSE(w->webTree->rootIsDecorated());
    EXPECT_EQ(node(w, "item1=2")->childCount(), 0);
}

TEST_F(Sessions, AddingASessionThroughItsPage) {
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    ScriptedResponder r;
    doubleClick(w, "item1=1&iType=4");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(st().pageHtml, head("体检测评") + golden("addsession.html"));
    EXPECT_EQ(field(w, "dCheckTime"), today);
    EXPECT_EQ(field(w, "iType"), QString("4"));
    EXPECT_EQ(field(w, "action"), QString("addCheckBody"));

    // A date that is no date: told, nothing stored.
    type(w->WebEdit, "dCheckTime", "2024-13-01");
    // Month 13 makes the date invalid. The page stays open after the refusal, so the next submit
    // goes on from the same form.
    submit(w, "addCheckBodyOKID");
    EXPECT_EQ(r.texts(), QStringList{"测量时间必须正确填写！“2024-13-01”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"});
    EXPECT_EQ(r.icons().value(0), platform::ui::Icon::Question);
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMainTab"), QString("4"));

    // A second session on a day that has one, written as staff type it.
    type(w->WebEdit, "dCheckTime", "2024/5/10");
    type(w->WebEdit, "sInfo", "复查");
    submit(w, "addCheckBodyOKID");
    // Fatal on purpose, as the next line reads the second message by position.
    ASSERT_EQ(r.texts().size(), 2);
    EXPECT_TRUE(r.texts()[1].startsWith("添加成功！左边“以往体检”下出现了刚加入的日期")) << r.texts()[1].toStdString();
    // Nothing else has inserted since, so the highest id is the new session's. The typed 2024/5/10
    // must come back as 2024-05-10, the form the tree and the other rows use.
    const QString id = localScalar("SELECT max(id) FROM checkBodyMainTab");
    EXPECT_EQ(localScalar("SELECT dCheckTime || '|' || iType || '|' || sInfo FROM checkBodyMainTab WHERE id=?", {id}),
              QString("2024-05-10|4|复查"));
    // A new session of kind 4 gets these eight items without the user choosing them.
    EXPECT_EQ(localScalar("SELECT group_concat(iSmallItemID) FROM checkBodyMain_SmallItemTab WHERE iMainID=?", {id}),
              QString("11,12,129,130,131,132,147,148"));
    // The browser shows the page some time after submit returns, so the title is polled before the
    // text is read.
    EXPECT_TRUE(browsertest::waitUntil([&] { return w->WebEdit->snapshot().title == "temp"; }));
    EXPECT_TRUE(w->WebEdit->snapshot().bodyText.contains("添加成功！左边菜单下出现了刚添加的日期"));
    // The tree holds it.
    EXPECT_EQ(childTexts(w, node(w, "item1=2")), (QStringList{"2024-09-01", "2024-05-10春季筛查", "2024-05-10复查"}));

    // The id a new session gets is its own insert's, not the highest one:
    // a row another writer adds straight after it has a higher id.
    int newId = -1;
    localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType) VALUES (500, '2020-01-01', 4)");
    localExec("DELETE FROM checkBodyMainTab WHERE id=500");
    // Fires only for the date 2024-06-01, so its own insert, dated 1999-01-01, does not set it off
    // again. It leaves row 900 above the new session, and code that took max(id) would return 900.
    localExec("CREATE TRIGGER laterRow AFTER INSERT ON checkBodyMainTab WHEN NEW.dCheckTime='2024-06-01' BEGIN "
              "INSERT INTO checkBodyMainTab (id, dCheckTime, iType) VALUES (900, '1999-01-01', 4); END");
    // Passing -1 adds a session, and the id of the new row is written back into the variable. An
    // existing id makes the same call an update.
    vision::addOrUpdateSchoolCheckBody("2024-06-01", 4, "", newId);
    localExec("DROP TRIGGER laterRow");
    EXPECT_EQ(localScalar("SELECT max(id) FROM checkBodyMainTab"), "900");
    EXPECT_EQ(QString::number(newId), localScalar("SELECT id FROM checkBodyMainTab WHERE dCheckTime='2024-06-01'"));
}

TEST_F(Sessions, EditingKeepsTheResultsAndTheRemarkAsTyped) {
    // The apostrophe would end an SQL string, the double quote an HTML attribute and the less-than
    // sign would start a tag, so the remark survives only if each layer binds or escapes it.
    const QString remark = "a'b\"c<d";
    localExec("UPDATE checkBodyMainTab SET sInfo=? WHERE id=7", {remark});
    // Items 12 and 50 are not the standard set. Saving the page replaces them with the eight
    // standard ones, yet the result for item 50 stays, since the session's kind does not change.
    localExec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (7, 12), (7, 50)");
    addResult(7, 10, 12, "4.8", 1, "多户外");
    addResult(7, 10, 9999, QVariant(), -1, "注意 用眼");
    addResult(7, 11, 50, "x");
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    ScriptedResponder r;
    const int index = vision::findSessionIndex(7);
    doubleClick(w, "item1=2&item2=" + QString::number(index));
    EXPECT_EQ(st().pageHtml, head("修改体检测评") + golden("editsession.html"));
    EXPECT_EQ(field(w, "sInfo"), remark);
    // The tree key held the index, but the form carries the stored id, and that is what the update
    // works on.
    EXPECT_EQ(field(w, "id"), QString("7"));
    EXPECT_EQ(field(w, "dCheckTime"), QString("2024-05-10"));
    EXPECT_TRUE(w->WebEdit->snapshot().bodyText.contains("修改【2024-05-10" + remark + "】体检测试类型"));
    const QString before = localScalar("SELECT group_concat(iS_id || iSmallItemID || sValue || iCure || "
                                       "coalesce(sJianKangJianYi,'')) FROM checkBodyAllTab");

    submit(w, "updateCheckBodyOKID");
    EXPECT_TRUE(r.texts().isEmpty());
    EXPECT_TRUE(browsertest::waitUntil([&] { return w->WebEdit->snapshot().bodyText.contains("修改成功"); }));
    EXPECT_EQ(localScalar("SELECT sInfo FROM checkBodyMainTab WHERE id=7"), remark);
    EXPECT_EQ(localScalar("SELECT group_concat(iS_id || iSmallItemID || sValue || iCure || "
                          "coalesce(sJianKangJianYi,'')) FROM checkBodyAllTab"),
              before);
    EXPECT_EQ(localScalar("SELECT group_concat(iSmallItemID) FROM checkBodyMain_SmallItemTab WHERE iMainID=7"),
              QString("11,12,129,130,131,132,147,148"));

    // The session's menu entry opens the same page.
    w->tj_statTag = QString::number(index);
    // Action 5 opens the edit page for the session whose index is in tj_statTag, so the tag must
    // be set first.
    w->tj_tree_action(5);
    EXPECT_EQ(st().pageHtml, vision::editSchoolCheckBodyHTML(index));
}

TEST_F(Sessions, ASessionOfAnotherKindTurnedIntoAVisionScreeningKeepsItsVisionResults) {
    ScriptedResponder r;
    // Each result's value is its own item number. Item 50 is the one outside the vision set.
    for (const int item : {11, 129, 147, 9999, 50})
        addResult(10, 20, item, QString::number(item));
    int id = 10;
    // With id 10 already stored, this changes the session's kind from 2 to 4. That drops the
    // result for item 50, while 9999 stays although it is not among the eight items.
    vision::addOrUpdateSchoolCheckBody("2024-08-01", 4, "入园", id);
    EXPECT_EQ(localScalar("SELECT iType FROM checkBodyMainTab WHERE id=10"), QString("4"));
    // Sorted in a subquery because group_concat promises no order of its own.
    EXPECT_EQ(localScalar("SELECT group_concat(iSmallItemID) FROM (SELECT iSmallItemID FROM checkBodyAllTab "
                          "WHERE iMainID=10 ORDER BY iSmallItemID)"),
              QString("11,129,147,9999"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMain_SmallItemTab WHERE iMainID=10"), QString("8"));
}

TEST_F(Sessions, DeletingAsksAndNoKeepsEverything) {
    localExec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (7, 12)");
    addResult(7, 10, 12, "4.8");
    addResult(8, 10, 12, "5.0");
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    const int index = vision::findSessionIndex(7);
    w->tj_statTag = QString::number(index);
    {
        ScriptedResponder r;
        // Scripted before the action, as the question is asked inside tj_tree_action.
        r.answer(platform::ui::Answer::No);
        w->tj_tree_action(6);
        EXPECT_EQ(r.texts(), QStringList{"删除后不能恢复，你确定要删除此次健康测试的所有记录吗？"});
        EXPECT_EQ(r.messages.value(0).title, QString("重要提示"));
    }
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyAllTab"), QString("2"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMainTab WHERE id=7"), QString("1"));
    {
        ScriptedResponder r;
        // No answer is scripted here, and the deletion goes through: the responder's default
        // counts as consent.
        w->tj_tree_action(6);
    }
    // Only session 7's result is gone. The one of session 8, for the same child and item, remains.
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyAllTab"), QString("1"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMain_SmallItemTab WHERE iMainID=7"), QString("0"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMainTab WHERE id=7"), QString("0"));
    EXPECT_TRUE(browsertest::waitUntil([&] { return w->WebEdit->snapshot().bodyText.contains("删除成功"); }));
    EXPECT_EQ(childTexts(w, node(w, "item1=2")), QStringList{"2024-09-01"});
}

TEST_F(Sessions, AStatementFailingHalfWayRollsBackAndNothingClaimsSuccess) {
    addResult(7, 10, 12, "4.8");
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    const int index = vision::findSessionIndex(7);
    // Dropped after the window is open. Adding, updating and deleting a session all touch this
    // table, so each fails on it and must undo what it had already written to the others.
    localExec("DROP TABLE checkBodyMain_SmallItemTab");
    struct Case {
        const char* what;
        std::function<void()> open;  // the page the user is on
        std::function<void()> run;   // what the user does there
    };
    const Case cases[] = {
        {"add", [&] { doubleClick(w, "item1=1&iType=4"); },
         [&] {
             type(w->WebEdit, "dCheckTime", "2024-06-01");
             type(w->WebEdit, "sInfo", "新");
             submit(w, "addCheckBodyOKID");
         }},
        {"update", [&] { doubleClick(w, "item1=2&item2=" + QString::number(index)); },
         [&] {
             type(w->WebEdit, "sInfo", "新");
             submit(w, "updateCheckBodyOKID");
         }},
        {"delete", [] {},
         [&] {
             w->tj_statTag = QString::number(index);
             w->tj_tree_action(6);
         }},
        {"a session no longer stored", [] {},
         [] {
             // No session has the id 77, and it is not -1 either, so there is neither a row to
             // change nor a request to add one.
             int id = 77;
             vision::addOrUpdateSchoolCheckBody("2024-06-01", 4, "", id);
         }},
    };
    for (const Case& c : cases) {
        {
            // Has its own scope so that anything said while the page opens is not counted among
            // the messages of the step under test.
            ScriptedResponder opening;
            c.open();
        }
        // Taken after the page is open and before the step runs, so that a failed step can be
        // shown to leave the page as it was.
        const QString page = st().pageHtml;
        ScriptedResponder r;
        QString report;
        // Keeps the title and closes the dialog so that the step can return. If no dialog opens,
        // the report stays empty and the check on the title fails.
        r.onDialog([&](QDialog* d) {
            report = d->windowTitle();
            d->reject();
        });
        c.run();
        EXPECT_EQ(report, QString("错误报告")) << c.what;
        for (const QString& t : r.texts())
            EXPECT_FALSE(t.contains("成功")) << c.what;
        EXPECT_FALSE(st().pageHtml.contains("成功")) << c.what;
        EXPECT_EQ(st().pageHtml, page) << c.what;
    }
    EXPECT_FALSE(w->WebEdit->snapshot().bodyText.contains("成功"));
    // Still the fixture's four sessions, with session 7's date, remark and single result untouched
    // by the failed update and delete.
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyMainTab"), QString("4"));
    EXPECT_EQ(localScalar("SELECT dCheckTime || sInfo FROM checkBodyMainTab WHERE id=7"), QString("2024-05-10春季筛查一"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyAllTab"), QString("1"));
}

TEST_F(Sessions, AnIndexOlderThanTheLastReloadIsReported) {
    ScriptedResponder r;
    int errors = 0;
    // A handler serves one dialog, so one is queued for each of the three calls below.
    for (int i = 0; i < 3; ++i)
        r.onDialog([&](QDialog* d) {
            ++errors;
            d->reject();
        });
    // The index 99 lies past the end of the list. The call reports it and returns an empty page
    // instead of reading there.
    EXPECT_EQ(vision::editSchoolCheckBodyHTML(99), QString());
    vision::openClassEntry(99, 1);
    vision::openClassEntry(0, 99);
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(r.dialogTitles, (QStringList{"错误报告", "错误报告", "错误报告"}));
}

TEST_F(Sessions, TheNotationPageFromTheTreeStoresTheNotation) {
    // Removes the stored notation whatever the case of its name, and the value in memory is set to
    // 0 as well, so the 1 found later in both places can only come from the page.
    localExec("DELETE FROM appParamTab WHERE lower(sParam)='islmodel'");
    st().slModel = 0;
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    ScriptedResponder r;
    doubleClick(w, "item1=3&iType=4");
    EXPECT_EQ(field(w, "iSLModel"), QString("0"));
    type(w->WebEdit, "iSLModel", "1");
    submit(w, "updateSLModelOKID");
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(st().slModel, 1);
    EXPECT_EQ(localScalar("SELECT sParamValue FROM appParamTab WHERE sParam='iSLModel'"), QString("1"));
    EXPECT_EQ(w->WebEdit->snapshot().title, QString("设置视力标准"));
}

}  // namespace
