/*
 * Exercises the functions that maintain health check items, big groups and the small items under
 * them, against a test database, along with the HTML pages built for them. The tests insert rows
 * straight into the tables, call loadHealthItems() so that the catalogue in memory knows them, and
 * then call the page functions. They compare the stored rows, the messages caught by a
 * ScriptedResponder and the page left in the shared state's pageHtml. The answer to a question has
 * to be scripted before the call that asks it.
 */
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/itempages.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

using platform::ui::Answer;
using platform::ui::Icon;
using testsupport::ScriptedResponder;

namespace {

class ItemPages : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp() would end only that call. The macro makes this
        // one return as well, so nothing is registered on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        clinic::registerItemPages();
    }
    void TearDown() override {
        // The registry is shared state and outlasts a test, while a test may have added a lambda
        // that captures its locals by reference. Left in place, that entry would refer to a stack
        // frame that is gone.
        clinic::state().pageProcedures.clear();
        ConnectedTest::TearDown();
    }
    int bigId(const QString& name) {
        // BINARY makes the match exact. Under a case-insensitive collation "Eye" would also find
        // the row "eye", and a test that stores both could get the wrong id.
        return scalar("SELECT id FROM checkBodyBigItemTab WHERE BINARY sName=?", {name}).toInt();
    }
    int smallId(const QString& name) {
        return scalar("SELECT id FROM checkBodySmallItemTab WHERE BINARY sName=?", {name}).toInt();
    }
    int addBig(const QString& name, int locked = 0, int teacher = 0) {
        exec("INSERT INTO checkBodyBigItemTab (sName, iLocked, iTeacher) VALUES (?, ?, ?)", {name, locked, teacher});
        // The id is read back by name, so a test must not give two big items the same name.
        return bigId(name);
    }
    // The defaults make an unlocked, visible item of type 3, which is free text; type 1 is a
    // graded item. The number of grades is fixed at 2 whatever the type.
    int addSmall(int big, const QString& name, int type = 3, int locked = 0, int hidden = 0) {
        exec("INSERT INTO checkBodySmallItemTab (iBigID, sName, sDanWei, iGradeType, iGradeNum, iLocked, iHidden) "
             "VALUES (?, ?, 'cm', ?, 2, ?, ?)",
             {big, name, type, locked, hidden});
        // The lookup ignores the big item, so within a test a name has to be unique across the
        // whole small item table.
        return smallId(name);
    }
    // Rows hanging off a small item in every table a delete must clear.
    void addRelated(int small) {
        exec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (1, ?)", {small});
        exec("INSERT INTO checkbodysjtab (sNo, iSmallItemID, sValue) VALUES ('c1', ?, 'v')", {small});
        exec("INSERT INTO checkBodyGradeTab (iSmallID, sEveryGradeName) VALUES (?, 'g')", {small});
        exec("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (?, 'advice')", {small});
    }
    // Adds up one count for each of the four related tables and one for the item's own row. After
    // a single addRelated() an intact item gives 1+1+1+1+1 = 5 and a fully deleted one gives 0; a
    // value in between means that a table was missed.
    int related(int small) {
        return count("SELECT COUNT(*) FROM checkBodyMain_SmallItemTab WHERE iSmallItemID=?", {small}) +
               count("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID=?", {small}) +
               count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID=?", {small}) +
               count("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=?", {small}) +
               count("SELECT COUNT(*) FROM checkBodySmallItemTab WHERE id=?", {small});
    }
};

TEST_F(ItemPages, BigItemAddRenameAndRefusals) {
    const int locked = addBig("身体", 1);
    clinic::loadHealthItems();
    {
        // The inner scope ends this responder before the next one is made, so the later check for
        // no messages starts from an empty record.
        ScriptedResponder r;
        clinic::addOrUpdateBigItem("", 0, -1);
        clinic::addOrUpdateBigItem("身体", 0, -1);  // taken, exact name
        // The new name is free, so the refusal comes from the lock alone.
        clinic::addOrUpdateBigItem("新名", 0, locked);
        EXPECT_EQ(r.texts(), (QStringList{"名称不可为空！", "加入失败，此项目已经存在！",
                                          "此项目为系统预定义的，不得更改！"}));
        EXPECT_EQ(r.icons(), (QList<Icon>{Icon::Question, Icon::Information, Icon::None}));
        EXPECT_EQ(r.messages[0].title, QString("提示"));
        EXPECT_EQ(r.messages[1].title, QString("提示"));
    }
    // Still just the seeded row: none of the three refused calls stored anything.
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyBigItemTab"), 1);

    ScriptedResponder r;
    clinic::addOrUpdateBigItem("Eye", 1, -1);
    clinic::addOrUpdateBigItem("eye", 0, -1);  // differs only in case: allowed
    EXPECT_TRUE(r.texts().isEmpty());
    const int eye = bigId("Eye");
    ASSERT_GT(eye, 0);
    ASSERT_GT(bigId("eye"), 0);
    EXPECT_NE(eye, bigId("eye"));
    EXPECT_EQ(st().healthItems.size(), 3);  // catalogue reloaded

    clinic::addOrUpdateBigItem("eye", 1, eye);  // another item's name
    EXPECT_EQ(r.texts(), QStringList{"更新失败，此项目已经存在！"});
    EXPECT_EQ(r.icons(), QList<Icon>{Icon::Information});
    // The duplicate check has to leave out the row being updated, or an item could not be saved
    // under its unchanged name. What changes here is iTeacher, from 1 to 0.
    clinic::addOrUpdateBigItem("Eye", 0, eye);  // own name, other group
    clinic::addOrUpdateBigItem("Eyes", 0, eye);
    // The count stays at the one refusal above, so both updates went through without a message.
    EXPECT_EQ(r.texts().size(), 1);
    EXPECT_EQ(scalar("SELECT sName FROM checkBodyBigItemTab WHERE id=?", {eye}), "Eyes");
    EXPECT_EQ(scalar("SELECT iTeacher FROM checkBodyBigItemTab WHERE id=?", {eye}), "0");
}

TEST_F(ItemPages, BigItemDeleteAsksAndRemovesEverythingUnderIt) {
    const int locked = addBig("锁定", 1);
    const int big = addBig("眼科");
    const int other = addBig("其他");
    const int s1 = addSmall(big, "视力");
    const int s2 = addSmall(big, "沙眼");
    const int keep = addSmall(other, "身高");
    for (int s : {s1, s2, keep})
        addRelated(s);
    clinic::loadHealthItems();

    ScriptedResponder r;
    // A locked item is refused before any question is asked, so no answer is scripted for it.
    clinic::deleteBigItem(locked);
    EXPECT_EQ(r.texts(), QStringList{"此项目为系统预定义的，不得删除！"});
    r.answer(Answer::No);
    clinic::deleteBigItem(big);
    EXPECT_EQ(r.texts().last(),
              "大项目及其下的小项目及有关此项目的体检数据都会被删除，且不能恢复，你确定要删除吗？");
    // After No, the small item still has its own row and its four related ones.
    EXPECT_EQ(related(s1), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyBigItemTab"), 3);

    r.answer(Answer::Yes);
    clinic::deleteBigItem(big);
    EXPECT_EQ(related(s1), 0);
    EXPECT_EQ(related(s2), 0);
    EXPECT_EQ(related(keep), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyBigItemTab WHERE id=?", {big}), 0);
    // -1 shows that the catalogue in memory was brought up to date too, not just the tables.
    EXPECT_EQ(clinic::findBigItemIndex(big), -1);
    EXPECT_EQ(st().pageHtml, clinic::healthItemRoot());
}

TEST_F(ItemPages, SmallItemAddUpdateAndRefusals) {
    const int big = addBig("眼科");
    const int big2 = addBig("口腔");
    const int hiddenItem = addSmall(big, "Hidden", 3, 0, 1);
    const int locked = addSmall(big, "锁", 1, 1);
    clinic::loadHealthItems();
    ScriptedResponder r;
    // Works in both directions: -1 asks for a new item, and a successful add writes the new row's
    // id back here. An existing id names the item to update.
    int id = -1;
    clinic::addOrUpdateSmallItem("", "", 3, 0, big, 0, id);
    // A type 1 item needs at least one grade. The same count of 0 is accepted further down for
    // types 3 and 0.
    clinic::addOrUpdateSmallItem("视力", "", 1, 0, big, 0, id);
    clinic::addOrUpdateSmallItem("Hidden", "", 3, 0, big2, 0, id);  // hidden still blocks, across big items
    id = locked;
    clinic::addOrUpdateSmallItem("锁2", "", 1, 3, big, 0, id);
    EXPECT_EQ(r.texts(), (QStringList{"名称不可为空！", "分几个等级的数量不能小于1。", "加入失败，此项目已经存在！",
                                      "此项目为系统预定义的，不得更改！"}));
    EXPECT_EQ(r.icons(), (QList<Icon>{Icon::Question, Icon::None, Icon::Information, Icon::None}));
    // The two seeded rows only; the refused calls added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodySmallItemTab"), 2);

    id = -1;
    clinic::addOrUpdateSmallItem("hidden", "次", 3, 0, big, 7, id);  // other case: allowed; free text takes 0
    EXPECT_EQ(r.texts().size(), 4);
    EXPECT_EQ(id, smallId("hidden"));
    EXPECT_NE(id, hiddenItem);
    EXPECT_EQ(st().pageHtml, clinic::editSmallItemRoot(big));

    // A graded item goes on to the grade page, reached by name.
    int gradeCalledWith = 0;
    // Registers a small page under the name that is looked up after a graded item is saved. It
    // records its first argument, which has to be the id of the new item.
    st().pageProcedures.add("editSmallGrade", [&](const QVariantList& a) {
        gradeCalledWith = a.value(0).toInt();
        return QString("grade page");
    });
    int graded = -1;
    clinic::addOrUpdateSmallItem("视力", "", 1, 3, big, 0, graded);
    EXPECT_GT(graded, id);
    EXPECT_EQ(gradeCalledWith, graded);
    EXPECT_EQ(st().pageHtml, "grade page");

    // An update meets the same rule as an add: the hidden item keeps its name reserved, and only
    // the wording of the message differs.
    clinic::addOrUpdateSmallItem("Hidden", "", 1, 3, big, 0, graded);
    EXPECT_EQ(r.texts().last(), "更新失败，此项目已经存在！");
    EXPECT_EQ(r.messages.last().icon, Icon::Information);
    // Own name kept, moved to another big item.
    clinic::addOrUpdateSmallItem("hidden", "次", 0, 0, big2, 5, id);
    EXPECT_EQ(scalar("SELECT iBigID FROM checkBodySmallItemTab WHERE id=?", {id}), QString::number(big2));
    // The first half of the result is the big item's index, so this checks that the catalogue now
    // files the item under big2.
    EXPECT_EQ(clinic::findSmallItem(id).first, clinic::findBigItemIndex(big2));
    EXPECT_EQ(st().pageHtml, clinic::editSmallItemRoot(big2));
}

TEST_F(ItemPages, SmallItemDeleteAsksAndRemovesRelatedRows) {
    const int big = addBig("眼科");
    const int locked = addSmall(big, "锁", 3, 1);
    const int s = addSmall(big, "视力");
    const int keep = addSmall(big, "沙眼");
    addRelated(s);
    addRelated(keep);
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::deleteSmallItem(locked);
    EXPECT_EQ(r.texts(), QStringList{"此项目为系统预定义的，不得删除！"});
    r.answer(Answer::No);
    clinic::deleteSmallItem(s);
    EXPECT_EQ(r.texts().last(), "小项及有关此项目的体检数据都会被删除，且不能恢复，你确定要删除此小项吗？");
    EXPECT_EQ(related(s), 5);
    r.answer(Answer::Yes);
    clinic::deleteSmallItem(s);
    EXPECT_EQ(related(s), 0);
    // The neighbour under the same big item keeps its five rows, so the delete goes by the small
    // item's id and not by its group.
    EXPECT_EQ(related(keep), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodySmallItemTab WHERE id=?", {locked}), 1);
    EXPECT_EQ(st().pageHtml, clinic::editSmallItemRoot(big));
}

// An action is done once its statements ran; a next page that fails to build
// has been reported by its builder, and the window keeps the page it had.
TEST_F(ItemPages, ANextPageThatFailsToBuildLeavesThePageShown) {
    const int big = addBig("眼科");
    addSmall(big, "怪", 7);  // a stored type the list cannot show
    const int s = addSmall(big, "视力");
    clinic::loadHealthItems();
    ScriptedResponder r;
    QStringList reports;
    // Keeps the first line of an error report, the part before the first CRLF, which names the
    // routine that failed. Dialogs of another type are ignored.
    auto report = [&](QDialog* d) {
        if (auto* e = qobject_cast<common::frmErr*>(d))
            reports << e->reportText.section("\r\n", 0, 0);
    };
    // A marker that no page builder returns, so replacing the page with anything, even an empty
    // text, would be noticed.
    st().pageHtml = "kept";
    r.onDialog(report);
    clinic::deleteSmallItem(s);
    // No answer was scripted, yet the rows are gone: without one, the responder lets the question
    // through.
    EXPECT_EQ(related(s), 0);
    EXPECT_EQ(st().pageHtml, QString("kept"));

    // the grade page of a new graded item fails to build
    st().pageProcedures.add("editSmallGrade", [](const QVariantList&) { return QString(); });
    int id = -1;
    clinic::addOrUpdateSmallItem("身高", "cm", 1, 3, big, 0, id);
    // An empty page counts as a failed build, but the insert had already run and its id was handed
    // back.
    EXPECT_GT(id, 0);
    EXPECT_EQ(smallId("身高"), id);
    EXPECT_EQ(st().pageHtml, QString("kept"));
    // ... and so does the list page after a change of a free-text item
    r.onDialog(report);
    // With type 3 the next page is the list instead of the grade page, and that list still
    // contains the type 7 item, so it cannot be built.
    clinic::addOrUpdateSmallItem("备注", "", 3, 0, big, 0, id);
    EXPECT_EQ(scalar("SELECT sName FROM checkBodySmallItemTab WHERE id=?", {id}), QString("备注"));
    EXPECT_EQ(st().pageHtml, QString("kept"));

    // One report comes from the delete and one from the last update. The lambda for the grade page
    // returns an empty string without reporting, so it adds none.
    EXPECT_EQ(reports, (QStringList(2, QStringLiteral("在modSheZhi 的 editSmallItemRoot()中发生如下错误："))));
    EXPECT_EQ(r.texts(), QStringList{"小项及有关此项目的体检数据都会被删除，且不能恢复，你确定要删除此小项吗？"});
}

TEST_F(ItemPages, PagesEscapeStoredTexts) {
    // Combines characters that could end an attribute or open markup with one that must pass
    // unchanged. The single quote matters because the pages use it around attributes, as in
    // value='...'.
    const QString nasty = "A\"'<b>&喆";
    const QString escaped = "A&quot;&#39;&lt;b&gt;&amp;喆";
    const int big = addBig(nasty, 0, 1);
    const int s = addSmall(big, nasty, 1);
    addSmall(big, "不见", 3, 0, 1);
    // Two rows for the same item, which the list page must show as the count (2个).
    exec("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (?, 'x'), (?, 'y')", {s, s});
    clinic::loadHealthItems();

    const QString root = clinic::healthItemRoot();
    EXPECT_TRUE(root.contains("<title>所有体检项目大类</title>"));
    // Both checks are needed: the raw name must appear nowhere, and the escaped one must stand
    // where the name belongs.
    EXPECT_FALSE(root.contains(nasty));
    EXPECT_TRUE(root.contains("老师体检：" + escaped));
    EXPECT_TRUE(root.contains("id='editID" + QString::number(big) + "'"));
    EXPECT_TRUE(root.contains("action=listHealthBigItemDelete&id=" + QString::number(big)));
    EXPECT_TRUE(root.contains("name='addBigItemOK' ID=addBigItemOKID"));

    const QString edit = clinic::editBigItem(big);
    EXPECT_FALSE(edit.contains(nasty));
    EXPECT_TRUE(edit.contains("value='" + escaped + "'")) << edit.toStdString();

    const QString list = clinic::editSmallItemRoot(big);
    EXPECT_FALSE(list.contains(nasty));
    EXPECT_TRUE(list.contains(escaped + "下所有小项目"));
    EXPECT_TRUE(list.contains("id='editSmallGrade" + QString::number(s) + "'>修改各等级数值</a>"));
    EXPECT_TRUE(list.contains("常用建议设置</a>(2个)"));
    EXPECT_TRUE(list.contains("数值型"));
    EXPECT_FALSE(list.contains("不见"));  // hidden items are not listed
    EXPECT_TRUE(list.contains("function showGradeNum"));

    const QString item = clinic::editSmallItem(s);
    EXPECT_FALSE(item.contains(nasty));
    EXPECT_TRUE(item.contains("修改体检小项目" + escaped));
    EXPECT_TRUE(item.contains("name='updateSmallItemOK' ID=updateSmallItemOKID"));
}

}  // namespace
