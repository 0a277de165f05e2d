/*
 * Exercises the pages and saves for the grade bands and advice phrases of small check-up items.
 * The fixture registers the page procedures, inserts one big item with three small ones and then
 * loads the catalogue. Tests ask for pages by procedure name, or call the saves directly with flat
 * lists of field names and values, and read the tables back as one joined text. The page on
 * display is shared state: a test sets it to a known word first, so that a refused or failed save
 * can be seen to leave it alone. After a successful grade save the big item's page follows, and
 * the fixture replaces its builder to record the calls.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/gradepages.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "common/html.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

using testsupport::ScriptedResponder;

namespace {

// Holds quotes, angle brackets, an ampersand and a Chinese character. Pages must show it escaped,
// while the tables must hold it exactly as written.
const QString kTricky = QString::fromUtf8("a\"b'c<d&e>喆");

// Each of the three items has its own part: 11 is numeric with three stored bands, 12 is locked,
// and 13 is a choice item with no bands yet.
class GradePages : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        clinic::registerGradePages();
        // stands in for the big item's page, which another module builds
        clinic::state().pageProcedures.add("editSmallItemRoot", [this](const QVariantList& a) {
            // Notes which big item was asked for, so tests can tell both that the page was built
            // and for which item.
            rootCalls << a.value(0).toInt();
            return QString("root page");
        });
        exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (7, 'big')");
        // The name is passed as a parameter because its quotes would break the statement if
        // written into it.
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum) VALUES (11, 7, ?, 1, 3)",
             {kTricky});
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iLocked) "
             "VALUES (12, 7, 'locked', 1, 2, 1)");
        exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum) VALUES (13, 7, 'c', 2, 2)");
        // The last band of item 11 ends at 30, whereas the page writes 999999999 there, so a test
        // can see that the stored end is not shown.
        exec("INSERT INTO checkBodyGradeTab VALUES (11, 0, 10, 'low', 1), (11, 10, 20.5, 'mid', 0), "
             "(11, 20.5, 30, 'high', 0), (12, 0, 5, 'x', 0), (12, 5, 999999999, 'y', 0)");
        // Must follow the inserts: items added later are not in the loaded catalogue until it is
        // loaded again.
        clinic::loadHealthItems();
    }
    // The builder registered in SetUp captures this fixture, and the shared state outlives it, so
    // the procedures are cleared before the object goes away.
    void TearDown() override {
        clinic::state().pageProcedures.clear();
        ConnectedTest::TearDown();
    }
    QString call(const QString& name, const QVariantList& args) {
        // A missing procedure is reported without ending the test, since a function that returns a
        // value cannot use a fatal assertion; the empty text avoids calling through null.
        const auto* f = st().pageProcedures.find(name);
        EXPECT_TRUE(f) << name.toStdString();
        return f ? (*f)(args) : QString();
    }
    // Bands come back as start|end|name|cure, joined by semicolons in order of their start. With
    // no bands the result is an empty text. CONCAT_WS leaves out NULL values, so a NULL name would
    // shorten its band instead of showing as blank.
    QString grades(int id) {
        return scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, "
                      "iNeedCure) ORDER BY fEveryGradeStartNum SEPARATOR ';') FROM checkBodyGradeTab WHERE iSmallID=?",
                      {id});
    }
    // Ordered by id, so an edited phrase keeps its place and a new one comes last.
    QString phrases(int item) {
        return scalar("SELECT GROUP_CONCAT(sInfo ORDER BY id SEPARATOR ';') FROM checkbodysmalliteminfotab "
                      "WHERE iSmallId=?",
                      {item});
    }
    // Builds the expected field with the same helper as the pages' markup, so the tests fix names,
    // values and order without spelling out the HTML.
    static QString in(const char* type, const QString& name, const QString& value) {
        return common::htmlInput(type, name, name + "ID", value, 10, 10, false, QString());
    }
    QList<int> rootCalls;
};

// The outer limits of a numeric item are hidden and fixed, the inner ones can be typed. For item
// 11 that gives x<10, 10<=x<20.5 and 20.5<=x.
TEST_F(GradePages, NumericPageWritesFixedEndsAndTypedBands) {
    const QString page = call("editSmallGrade", {11});
    EXPECT_TRUE(page.contains("<title>体检小项目编辑</title>"));
    EXPECT_TRUE(page.contains("修改体检小项目" + common::htmlEscape(kTricky) + "的各等级"));
    EXPECT_FALSE(page.contains(kTricky));
    EXPECT_TRUE(page.contains(in("hidden", "fEveryGradeStartNum0", "0") + "x<" + in("text", "fEveryGradeEndNum0", "10")));
    EXPECT_TRUE(page.contains(in("text", "fEveryGradeStartNum1", "10") + "<=x<" +
                              in("text", "fEveryGradeEndNum1", "20.5")));
    // The stored end of 30 gives way to the fixed upper limit.
    EXPECT_TRUE(page.contains(in("text", "fEveryGradeStartNum2", "20.5") + "<=x" +
                              in("hidden", "fEveryGradeEndNum2", "999999999")));
    EXPECT_TRUE(page.contains(in("text", "sEveryGradeName0", "low")));
    EXPECT_TRUE(page.contains("等级区间(在此填入各等级数值)"));
    EXPECT_TRUE(page.contains("addSmallGradeOKID"));
    EXPECT_TRUE(page.contains("完成"));
    // Once for each of the three bands.
    EXPECT_EQ(page.count("不需矫治"), 3);

    const QString choice = call("editSmallGrade", {13});
    // Option n of a choice item covers n to n+1, so the second one is 1 to 2. Item 13 has no
    // stored bands; its two rows come from its grade count.
    EXPECT_TRUE(choice.contains(in("hidden", "fEveryGradeStartNum1", "1") + in("hidden", "fEveryGradeEndNum1", "2")));
    EXPECT_TRUE(choice.contains("检测结果"));
}

// A save replaces the item's whole set of bands: the three of item 11 become two, and a list
// without band fields leaves none.
TEST_F(GradePages, SavingReplacesAllBandsAndShowsTheBigItemPage) {
    ScriptedResponder r;
    // The list alternates name and value. A name in capitals and a number with spaces around it
    // must be accepted, and an empty grade name is allowed.
    clinic::addOrUpdateSmallGrade({"fEveryGradeStartNum0", "0", "fEveryGradeEndNum0", "5",
                                   "sEveryGradeName0", kTricky, "iNeedCure0", "1",
                                   "fEveryGradeStartNum1", " 5 ", "fEveryGradeEndNum1", "999999999",
                                   "SEVERYGRADENAME1", "", "iNeedCure1", "0", "id", "11", "action", "addSmallGrade"});
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_EQ(grades(11), "0|5|" + kTricky + "|1;5|999999999||0");
    // Big item 7 is found from small item 11; the caller passes the small item's id alone.
    EXPECT_EQ(rootCalls, QList<int>{7});
    EXPECT_EQ(st().pageHtml, QString("root page"));
    // the catalogue was reloaded with the new bands
    const auto [b, s] = clinic::findSmallItem(11);
    // Reads the catalogue in memory, not the table, so this fails if the save does not load it
    // again.
    EXPECT_EQ(st().healthItems[b].smallItems[s].grades.value(0).sEveryGradeName, kTricky);

    // choice options, and a save of a page without rows clears the item
    clinic::addOrUpdateSmallGrade({"fEveryGradeStartNum0", "0", "fEveryGradeEndNum0", "1", "sEveryGradeName0", "yes",
                                   "iNeedCure0", "0", "fEveryGradeStartNum1", "1", "fEveryGradeEndNum1", "2",
                                   "sEveryGradeName1", "no", "iNeedCure1", "1", "id", "13"});
    EXPECT_EQ(grades(13), QString("0|1|yes|0;1|2|no|1"));
    clinic::addOrUpdateSmallGrade({"id", "11", "action", "addSmallGrade"});
    EXPECT_EQ(grades(11), QString());
}

// One bad limit must stop the whole save, and a locked item is refused whatever was typed.
TEST_F(GradePages, RefusedSavesChangeNothing) {
    struct Case {
        int id;
        QString value;
        const char* message;
    };
    // A value typed that is no number is named as well.
    const QList<Case> cases = {{11, "", "各等级数值未填写真确!"},
                               {11, "abc", "各等级数值未填写真确!“abc”不是一个数字，没有填入。请只用数字和小数点“.”。"},
                               {11, " ", "各等级数值未填写真确!"},
                               {11, "1;delete",
                                "各等级数值未填写真确!“1;delete”不是一个数字，没有填入。请只用数字和小数点“.”。"},
                               {11, "12,7", "各等级数值未填写真确!“12,7”不是一个数字，没有填入。请只用数字和小数点“.”。"},
                               {11, "1e2", "各等级数值未填写真确!“1e2”不是一个数字，没有填入。请只用数字和小数点“.”。"},
                               {12, "3", "此项目为系统预定义的，不得更改！"},
                               {12, "abc", "此项目为系统预定义的，不得更改！"}};
    const QString before11 = grades(11), before12 = grades(12);
    for (const Case& c : cases) {
        // A fresh responder for each case, so the list of texts holds one message at most from
        // this save.
        ScriptedResponder r;
        st().pageHtml = "kept";
        // The other three limits are valid, so the refusal can come just from the value under test
        // or the lock.
        clinic::addOrUpdateSmallGrade({"fEveryGradeStartNum0", "0", "fEveryGradeEndNum0", c.value,
                                       "fEveryGradeStartNum1", "7", "fEveryGradeEndNum1", "999999999", "id",
                                       QString::number(c.id)});
        EXPECT_EQ(r.texts(), QStringList{c.message}) << c.value.toStdString();
        EXPECT_EQ(grades(11), before11);
        EXPECT_EQ(grades(12), before12);
        EXPECT_EQ(st().pageHtml, QString("kept"));
    }
    EXPECT_TRUE(rootCalls.isEmpty());
}

// A grade page left open while its item was deleted elsewhere: its grades
// would belong to no item, so the save is an error and writes nothing.
TEST_F(GradePages, SavingForAnItemNoLongerInTheCatalogueIsAnErrorAndWritesNothing) {
    exec("DELETE FROM checkBodySmallItemTab WHERE id = 13");
    // Brings the catalogue in memory into line with the deletion, so the save no longer finds item
    // 13 there.
    clinic::loadHealthItems();
    ScriptedResponder r;
    QStringList reports;
    // An item just deleted, an id that was not inserted, zero, and a text that is no number: the
    // four must end the same way.
    for (const char* id : {"13", "99", "0", "abc"}) {
        r.onDialog([&](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                reports << e->reportText.section("\r\n", 0, 0);
        });
        st().pageHtml = "kept";
        clinic::addOrUpdateSmallGrade({"fEveryGradeStartNum0", "0", "fEveryGradeEndNum0", "1", "sEveryGradeName0",
                                       "yes", "iNeedCure0", "0", "id", id, "action", "addSmallGrade"});
        EXPECT_EQ(st().pageHtml, QString("kept")) << id;
    }
    // One report for each id, and each names the save routine.
    EXPECT_EQ(reports, QStringList(4, QStringLiteral("在modSheZhi 的 addOrUpdateSmallGrade()中发生如下错误：")));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join("|").toStdString();
    // Items 11 and 12 keep their bands from SetUp, so they are left out; a row for another item
    // would have come from one of these saves.
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID NOT IN (11, 12)"), 0);
    EXPECT_TRUE(rootCalls.isEmpty());
}

// The grades are stored; the big item's page that should follow fails to
// build (its builder reported that), and the window keeps its page.
TEST_F(GradePages, ANextPageThatFailsToBuildLeavesThePageShown) {
    // Takes the place of the builder from SetUp and returns an empty text, which is how a failed
    // page build is signalled.
    st().pageProcedures.add("editSmallItemRoot", [this](const QVariantList& a) {
        rootCalls << a.value(0).toInt();
        return QString();
    });
    ScriptedResponder r;
    st().pageHtml = "kept";
    clinic::addOrUpdateSmallGrade({"fEveryGradeStartNum0", "0", "fEveryGradeEndNum0", "1", "sEveryGradeName0", "yes",
                                   "iNeedCure0", "0", "fEveryGradeStartNum1", "1", "fEveryGradeEndNum1", "2",
                                   "sEveryGradeName1", "no", "iNeedCure1", "1", "id", "13"});
    EXPECT_EQ(grades(13), QString("0|1|yes|0;1|2|no|1"));
    // The builder was asked once, after a save that had already stored its bands, so a failed page
    // does not undo them.
    EXPECT_EQ(rootCalls, QList<int>{7});
    EXPECT_EQ(st().pageHtml, QString("kept"));
}

// Walks a phrase through add, edit and delete. The save takes the text, the item id and the phrase
// id, where phrase id 0 means a new phrase.
TEST_F(GradePages, AdvicePhrasesAreAddedEditedAndDeleted) {
    ScriptedResponder r;
    const QString empty = call("editSmallInfo", {12});
    EXPECT_TRUE(empty.contains("<title>体检项目健康建议</title>"));
    EXPECT_TRUE(empty.contains("设置locked体检的常用建议"));
    EXPECT_TRUE(empty.contains("体检处方常用建议新增"));
    EXPECT_TRUE(empty.contains("updateSmallInfoOKID"));

    // locked items take phrases too; the same phrase may come twice
    call("addOrUpdateSmallInfo", {kTricky, 12, 0});
    call("addOrUpdateSmallInfo", {kTricky, 12, 0});
    call("addOrUpdateSmallInfo", {QString(), 12, 0});
    EXPECT_EQ(r.texts(), (QStringList{"加入成功！", "加入成功！", "建议不可为空！"}));
    EXPECT_EQ(r.messages.last().title, QString("提示"));
    using platform::ui::Icon;
    // The two successes carry no icon; the refusal of an empty phrase does.
    EXPECT_EQ(r.icons(), (QList<Icon>{Icon::None, Icon::None, Icon::Question}));
    EXPECT_EQ(phrases(12), kTricky + ";" + kTricky);
    // Both copies are listed on the page rebuilt after the save, in escaped form.
    EXPECT_EQ(st().pageHtml.count(common::htmlEscape(kTricky)), 2);
    EXPECT_FALSE(st().pageHtml.contains(kTricky));
    EXPECT_TRUE(st().pageHtml.contains("listSmallInfoEdit"));

    const int first = scalar("SELECT MIN(id) FROM checkbodysmalliteminfotab").toInt();
    // The item id is passed as 0, yet the form below holds 12, so the item must come from the
    // stored phrase.
    const QString edit = call("addOrEditSmallInfo", {0, first});
    EXPECT_TRUE(edit.contains("体检处方常用建议修改"));
    EXPECT_TRUE(edit.contains(common::htmlInput("text", "sInfo", "sInfoId", kTricky, 60, 255, false, QString())));
    EXPECT_TRUE(edit.contains(common::htmlInput("hidden", "iSmallId", "iSmallIdId", "12", 0, 0, false, QString())));

    call("addOrUpdateSmallInfo", {QString("new ") + kTricky, 12, first});
    EXPECT_EQ(r.texts().last(), QString("修改成功！"));
    // The first copy changed and the second did not, so the edit went by phrase id and not by
    // matching text.
    EXPECT_EQ(phrases(12), "new " + kTricky + ";" + kTricky);

    // Declining must keep both the phrase and the page on display.
    r.answer(platform::ui::Answer::No);
    st().pageHtml = "kept";
    call("deleteSmallInfo", {first});
    EXPECT_EQ(phrases(12), "new " + kTricky + ";" + kTricky);
    EXPECT_EQ(st().pageHtml, QString("kept"));
    EXPECT_EQ(r.messages.last().title, QString("重要提示"));
    EXPECT_EQ(r.messages.last().text, QString("删除后不能恢复，你确定要删除吗？"));

    // No answer is queued this time; the responder's default lets the deletion go ahead, as the
    // next check shows.
    call("deleteSmallInfo", {first});
    EXPECT_EQ(phrases(12), kTricky);

    // editing the phrase just deleted is no success
    int reports = 0;
    // Counts the error windows raised by the save that follows.
    r.onDialog([&](QDialog*) { ++reports; });
    // The phrase id is no longer stored, so the edit must raise an error and not add the text as a
    // new phrase.
    call("addOrUpdateSmallInfo", {QString("again"), 12, first});
    EXPECT_EQ(reports, 1);
    EXPECT_NE(r.texts().last(), QString("修改成功！"));
    EXPECT_EQ(phrases(12), kTricky);
    // The page put up by the deletion is still shown.
    EXPECT_TRUE(st().pageHtml.contains("设置locked体检的常用建议"));
}

// With the table gone the insert must fail, and the outcome has to be one error window, no success
// message and an unchanged page.
TEST_F(GradePages, FailingStatementsClaimNoSuccess) {
    exec("DROP TABLE checkbodysmalliteminfotab");
    ScriptedResponder r;
    // Has to be set up before the save, because the window appears during that call.
    testsupport::expectErrorWindows(r, {"在modSheZhi 的 addOrUpdateSmallInfo()中发生如下错误："});
    st().pageHtml = "kept";
    clinic::addOrUpdateSmallInfo("x", 12, 0);
    EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
    EXPECT_FALSE(r.texts().contains("加入成功！"));
    EXPECT_EQ(st().pageHtml, QString("kept"));
}

}  // namespace
