// The catalogue pages as the user meets them: shown in the settings page
// window, typed into, submitted by their buttons and links, and dispatched by
// the page window's own dispatcher to the procedures.
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/gradepages.h"
#include "clinic/catalogue/itempages.h"
#include "clinic/testing/pagewindowtest.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <functional>

#include <gtest/gtest.h>

using platform::ui::Answer;
using testsupport::ScriptedResponder;
using browsertest::waitUntil;

namespace {

const QString kTricky = QString::fromUtf8("甲\"乙'<丙&丁>喆");

class CatalogueWindow : public clinic::testing::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        clinic::registerCatalogue();
        clinic::registerItemPages();
        clinic::registerGradePages();
    }
    clinic::frmWEB* start() {
        clinic::frmWEB* w = PageWindowTest::start();
        if (w)
            st().webFormSlots[1].windowKey = "jk_sz";
        return w;
    }
    int bigId(const QString& name) {
        return count("SELECT id FROM checkBodyBigItemTab WHERE BINARY sName=?", {name});
    }
    int smallId(const QString& name) {
        return count("SELECT id FROM checkBodySmallItemTab WHERE BINARY sName=?", {name});
    }
};

// The server would cut a longer name without a word: a name at the column's
// length is stored whole, one character more is refused with its message.
TEST_F(CatalogueWindow, ANameLongerThanItsColumnIsRefusedFromThePage) {
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    const QString fits = QString(49, QChar(0x5803)) + "喆";  // 50, the length of checkBodyBigItemTab.sName
    show(w, clinic::healthItemRoot());
    type(w, "sName", fits + "x");
    ASSERT_TRUE(clickAndWait(w, "addBigItemOKID", [&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"“名称”最多50个字，请改短后再保存！"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyBigItemTab"), 0);

    show(w, clinic::healthItemRoot());
    type(w, "sName", fits);
    ASSERT_TRUE(clickAndWait(w, "addBigItemOKID", [&] { return bigId(fits) > 0; }));
    EXPECT_EQ(r.messages.size(), 1);
}

// The number of grades sizes the catalogue each program builds at start: a
// count past what the pages show is refused with its message when the form
// is sent, typed with real keys, and no item is stored; no key typed is cut
// off by the box's length (10), which once made 13 digits into 1234567890.
TEST_F(CatalogueWindow, AGradeCountBeyondItsBoundIsRefusedAndNothingStored) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (7, '五官')");
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    const QString longNumber(300, u'7');
    struct Case {
        QString typed;
        QString told;  // empty: stored
    };
    const Case cases[] = {
        {"１２３４５６７８９０１２３", "分几个等级：“1234567890123”太大了，没有填入。这里最多填20。"},
        {"1234567890123", "分几个等级：“1234567890123”太大了，没有填入。这里最多填20。"},
        {longNumber, "分几个等级：“" + longNumber + "”太大了，没有填入。这里最多填20。"},
        {"1234567890", "分几个等级：“1234567890”太大了，没有填入。这里最多填20。"},
        {"21", "分几个等级：“21”太大了，没有填入。这里最多填20。"},
        {"2,0", "分几个等级：“2,0”不是整数，没有填入。这里只能填一个整数。"},
        // A graded item has one grade at least: each refusal below it says so.
        {"-1", "分几个等级：“-1”是负数，没有填入。这里只能填1或更大的数。"},
        {"0", "分几个等级：“0”太小了，没有填入。这里最少填1。"},
        {"", "分几个等级的数量不能小于1。"},
        {"＋２０", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        r.messages.clear();
        show(w, clinic::editSmallItemRoot(7));
        type(w, "sName", "听力");
        type(w, "iGradeType", "1");
        ASSERT_EQ(browsertest::keysInto(*w->WebEdit, "iGradeNum", c.typed), c.typed) << "a key was dropped";
        if (c.told.isEmpty()) {
            ASSERT_TRUE(clickAndWait(w, "addSmallItemOKID", [&] { return smallId("听力") > 0; }));
            EXPECT_EQ(count("SELECT iGradeNum FROM checkBodySmallItemTab WHERE id=?", {smallId("听力")}), 20);
        } else {
            ASSERT_TRUE(clickAndWait(w, "addSmallItemOKID", [&] { return r.messages.size() == 1; }));
            EXPECT_EQ(r.texts(), QStringList{c.told});
            EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodySmallItemTab"), 0);
        }
    }
    // The catalogue is loaded again from what was stored.
    clinic::loadHealthItems();
    const auto [b, s] = clinic::findSmallItem(smallId("听力"));
    EXPECT_EQ(st().healthItems[b].smallItems[s].grades.size(), 20);
}

// An item without grades takes any count from 0 (the box is hidden, and an
// empty one is stored as 0): a negative one is refused naming 0.
TEST_F(CatalogueWindow, AnUngradedItemsCountStartsAtZero) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (7, '五官')");
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    // The form of a free-text item sent with the count typed; done when it
    // was told or stored.
    const auto send = [&](const QString& typed, const std::function<bool()>& done) {
        show(w, clinic::editSmallItemRoot(7));
        type(w, "sName", "备注");
        type(w, "iGradeType", "3");
        EXPECT_EQ(browsertest::keysInto(*w->WebEdit, "iGradeNum", typed), typed);
        return clickAndWait(w, "addSmallItemOKID", done);
    };
    ASSERT_TRUE(send("-1", [&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"分几个等级：“-1”是负数，没有填入。这里只能填0或更大的数。"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodySmallItemTab"), 0);
    ASSERT_TRUE(send("0", [&] { return smallId("备注") > 0; }));
    EXPECT_EQ(r.messages.size(), 1);
}

// A name typed past the page box's length (10) is kept whole, as its column
// (50) holds it, not cut at the box's length.
TEST_F(CatalogueWindow, ANameTypedPastTheBoxLengthIsStoredWhole) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (7, '五官')");
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);
    show(w, clinic::editSmallItemRoot(7));
    const QString name = QString::fromUtf8("一二三四五六七八九十一");
    ASSERT_EQ(browsertest::keysInto(*w->WebEdit, "sName", name), name);
    type(w, "iGradeType", "3");
    ASSERT_TRUE(clickAndWait(w, "addSmallItemOKID", [&] { return smallId(name) > 0; }));
    EXPECT_TRUE(r.messages.isEmpty()) << r.texts().join('|').toStdString();
}

TEST_F(CatalogueWindow, BigItemsAreAddedRenamedRefusedAndDeleted) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName, iLocked) VALUES (1, '身体', 1)");
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);

    show(w, clinic::healthItemRoot());
    type(w, "sName", kTricky);
    ASSERT_TRUE(clickAndWait(w, "addBigItemOKID", [&] { return bigId(kTricky) > 0; }));
    const int id = bigId(kTricky);
    // the catalogue and the tree know the new item at once
    EXPECT_GE(clinic::findBigItemIndex(id), 0);
    ASSERT_TRUE(waitUntil([&] { return w->WebEdit->snapshot().bodyText.contains(kTricky); }));

    // a taken name is refused, and so is a change of the predefined item
    show(w, clinic::healthItemRoot());
    type(w, "sName", "身体");
    ASSERT_TRUE(clickAndWait(w, "addBigItemOKID", [&] { return r.messages.size() == 1; }));
    show(w, clinic::editBigItem(1));
    type(w, "sName", "改名");
    ASSERT_TRUE(clickAndWait(w, "updateBigItemOKID", [&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.texts(), (QStringList{"加入失败，此项目已经存在！", "此项目为系统预定义的，不得更改！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyBigItemTab"), 2);
    EXPECT_EQ(bigId("身体"), 1);

    // rename through the edit page
    show(w, clinic::editBigItem(id));
    EXPECT_EQ(w->WebEdit->snapshot().find("sName")->value, kTricky);
    type(w, "sName", kTricky + "2");
    ASSERT_TRUE(clickAndWait(w, "updateBigItemOKID", [&] { return bigId(kTricky + "2") == id; }));

    // delete: the predefined one is refused, the new one asks first
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum) VALUES (50, ?, 's', 1, 1)",
         {id});
    exec("INSERT INTO checkBodyGradeTab (iSmallID, sEveryGradeName) VALUES (50, 'g')");
    exec("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (50, 'advice')");
    exec("INSERT INTO checkbodysjtab (sNo, iSmallItemID, sValue) VALUES ('c1', 50, 'v')");
    clinic::loadHealthItems();
    r.messages.clear();
    show(w, clinic::healthItemRoot());
    ASSERT_TRUE(clickAndWait(w, "deleteID1", [&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"此项目为系统预定义的，不得删除！"});
    r.answer(Answer::No);
    show(w, clinic::healthItemRoot());
    ASSERT_TRUE(clickAndWait(w, "deleteID" + QString::number(id), [&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.messages.last().title, QString("重要提示"));
    EXPECT_EQ(bigId(kTricky + "2"), id);
    r.answer(Answer::Yes);
    show(w, clinic::healthItemRoot());
    ASSERT_TRUE(clickAndWait(w, "deleteID" + QString::number(id), [&] { return bigId(kTricky + "2") == 0; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodySmallItemTab WHERE id=50"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID=50"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=50"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID=50"), 0);
    EXPECT_LT(clinic::findBigItemIndex(id), 0);
}

TEST_F(CatalogueWindow, SmallItemsGradesAndAdviceThroughTheirPages) {
    exec("INSERT INTO checkBodyBigItemTab (id, sName) VALUES (7, '五官')");
    exec("INSERT INTO checkBodySmallItemTab (id, iBigID, sName, iGradeType, iGradeNum, iLocked) "
         "VALUES (1, 7, '身高', 0, 0, 1)");
    clinic::loadHealthItems();
    ScriptedResponder r;
    clinic::frmWEB* w = start();
    ASSERT_TRUE(w);

    // add a numeric item with three bands
    show(w, clinic::editSmallItemRoot(7));
    type(w, "sName", kTricky);
    type(w, "sDanWei", "g/L");
    type(w, "iGradeType", "1");
    type(w, "iGradeNum", "3");
    ASSERT_TRUE(clickAndWait(w, "addSmallItemOKID", [&] { return smallId(kTricky) > 0; }));
    const int id = smallId(kTricky);
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', iBigID, sDanWei, iGradeType, iGradeNum) FROM checkBodySmallItemTab "
                     "WHERE id=?",
                     {id}),
              QString("7|g/L|1|3"));
    EXPECT_NE(clinic::findSmallItem(id), std::make_pair(0, 0));

    // a taken name and the predefined item are refused
    show(w, clinic::editSmallItemRoot(7));
    type(w, "sName", "身高");
    type(w, "iGradeType", "3");
    ASSERT_TRUE(clickAndWait(w, "addSmallItemOKID", [&] { return r.messages.size() == 1; }));
    show(w, clinic::editSmallItem(1));
    type(w, "sName", "身长");
    ASSERT_TRUE(clickAndWait(w, "updateSmallItemOKID", [&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.texts(), (QStringList{"加入失败，此项目已经存在！", "此项目为系统预定义的，不得更改！"}));
    r.messages.clear();

    // grade bands: a bound that is not a number is refused, then replaced
    show(w, clinic::editSmallGrade(id));
    type(w, "fEveryGradeEndNum0", "9");
    type(w, "fEveryGradeStartNum1", "9");
    type(w, "fEveryGradeEndNum1", "x12");
    type(w, "fEveryGradeStartNum2", "12");
    ASSERT_TRUE(clickAndWait(w, "addSmallGradeOKID", [&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.texts(), QStringList{"各等级数值未填写真确!“x12”不是一个数字，没有填入。请只用数字和小数点“.”。"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID=?", {id}), 0);
    type(w, "fEveryGradeEndNum1", "12");
    type(w, "sEveryGradeName0", "低<&>");
    type(w, "sEveryGradeName1", "正常");
    type(w, "sEveryGradeName2", "高");
    ASSERT_TRUE(clickAndWait(w, "addSmallGradeOKID",
                             [&] { return count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID=?", {id}) == 3; }));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName) "
                     "ORDER BY fEveryGradeStartNum SEPARATOR ';') FROM checkBodyGradeTab WHERE iSmallID=?",
                     {id}),
              QString("0|9|低<&>;9|12|正常;12|999999999|高"));
    const auto [b, s] = clinic::findSmallItem(id);
    EXPECT_EQ(st().healthItems[b].smallItems[s].grades.value(0).sEveryGradeName, QString("低<&>"));
    // shown back unchanged
    show(w, clinic::editSmallGrade(id));
    EXPECT_EQ(w->WebEdit->snapshot().find("sEveryGradeName0")->value, QString("低<&>"));

    // advice phrases: add, edit, delete
    show(w, clinic::editSmallInfo(id));
    type(w, "sInfo", kTricky);
    ASSERT_TRUE(clickAndWait(w, "updateSmallInfoOKID", [&] {
        return count("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=? AND BINARY sInfo=?",
                     {id, kTricky}) == 1;
    }));
    const int phrase = count("SELECT id FROM checkbodysmalliteminfotab WHERE iSmallId=?", {id});
    ASSERT_TRUE(waitUntil([&] { return w->WebEdit->snapshot().bodyText.contains(kTricky); }));
    show(w, clinic::editSmallInfo(id));
    ASSERT_TRUE(clickAndWait(w, "editID" + QString::number(phrase), [&] {
        const auto* f = w->WebEdit->snapshot().find("sInfo");
        return f && f->value == kTricky;
    }));
    type(w, "sInfo", "多喝水");
    const int shown = r.messages.size();
    ASSERT_TRUE(clickAndWait(w, "updateSmallInfoOKID", [&] {
        return scalar("SELECT sInfo FROM checkbodysmalliteminfotab WHERE id=?", {phrase}) == "多喝水";
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysmalliteminfotab"), 1);
    r.answer(Answer::Yes);
    show(w, clinic::editSmallInfo(id));
    ASSERT_TRUE(clickAndWait(w, "deleteID" + QString::number(phrase), [&] {
        return count("SELECT COUNT(*) FROM checkbodysmalliteminfotab") == 0;
    }));
    EXPECT_GT(r.messages.size(), shown);

    // deleting the small item asks and removes what hangs off it
    exec("INSERT INTO checkbodysjtab (sNo, iSmallItemID, sValue) VALUES ('c1', ?, '5')", {id});
    r.answer(Answer::Yes);
    show(w, clinic::editSmallItemRoot(7));
    ASSERT_TRUE(clickAndWait(w, "deleteID" + QString::number(id), [&] { return smallId(kTricky) == 0; }));
    EXPECT_EQ(r.messages.last().title, QString("重要提示"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkBodyGradeTab WHERE iSmallID=?", {id}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID=?", {id}), 0);
    EXPECT_EQ(clinic::findSmallItem(id), std::make_pair(0, 0));
}

}  // namespace
