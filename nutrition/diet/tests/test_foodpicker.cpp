#include "common/frmErr.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/grid/grid.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"

#include "platform/db/recordset.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

class FoodPickerTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        connect();
    }
    void TearDown() override {
        window.reset();
        NutraneTest::TearDown();
    }
    frmSelOnlyFood& open(bool management) {
        window = std::make_unique<frmSelOnlyFood>();
        window->bShowCY = management;
        window->comeFrom = management ? QString() : QStringLiteral("addFactNutritionFood_jy");
        window->onPick = [this](const QString& name, int id) { picked << name + "#" + QString::number(id); };
        window->show();
        return *window;
    }
    // The ids the grid lists, in order.
    QStringList listed() {
        QStringList ids;
        for (int r = 1; r < window->gridFood->rows(); ++r)
            ids << window->gridFood->cellText(r, 0);
        return ids;
    }
    // The ids a statement gives, in order.
    QStringList ids(const QString& sql, const platform::Params& params = {}) {
        platform::Recordset rs;
        rs.open(sql, admin(), params);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }
    QStringList sorted(QStringList list) {
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return list;
    }
    // The listed rows are the wanted foods, by calcium from the smallest up
    // (foods of equal calcium in any order).
    void expectOrderedByCalcium(const QStringList& want) {
        EXPECT_EQ(sorted(listed()), sorted(want));
        for (int r = 2; r < window->gridFood->rows(); ++r)
            EXPECT_LE(window->gridFood->cellText(r - 1, 14).toDouble(), window->gridFood->cellText(r, 14).toDouble());
    }
    void chooseSort(const QString& title) {
        const int i = window->cmbOrder->findText(title);
        ASSERT_GE(i, 0);
        window->cmbOrder->setCurrentIndex(i);
        emit window->cmbOrder->activated(i);
    }
    int rowOf(int id) {
        for (int r = 1; r < window->gridFood->rows(); ++r)
            if (window->gridFood->cellTag(r, 0) == QString::number(id))
                return r;
        return -1;
    }
    // A user food in class 101, its id returned.
    int addUserFood(const QString& name, const QString& pinyin, const QString& extra = {}) {
        exec("INSERT INTO foodtab_new (iFoodClass,sFoodName,sPinYin" + QString(extra.isEmpty() ? "" : ",fCa,fZn") +
                 ") VALUES (101,?,?" + (extra.isEmpty() ? "" : "," + extra) + ")",
             {name, pinyin});
        return scalar("SELECT max(id) FROM foodtab_new").toInt();
    }
    std::unique_ptr<frmSelOnlyFood> window;
    QStringList picked;
};

TEST_F(FoodPickerTest, OpeningBuildsTheTreeAndAnEmptyGridForTheMode) {
    frmSelOnlyFood& w = open(false);
    EXPECT_EQ(w.windowTitle(), "选择食物原料");
    EXPECT_EQ(w.gridFood->rows(), 1);
    EXPECT_EQ(w.gridFood->cols(), 28);
    EXPECT_EQ(w.gridFood->cellText(0, 6), "食物名称");
    EXPECT_EQ(w.gridFood->columnWidth(1), 0);
    EXPECT_FALSE(w.cmdOk->isHidden());
    // Tree: the groups in code order, each with its sub-categories; a node's
    // text is its name followed directly by its code.
    const QStringList tops = ids("SELECT concat(sFoodClassName,iFoodClass) FROM foodsorttab_new WHERE iFId=0 "
                                 "ORDER BY iFoodClass");
    ASSERT_EQ(w.treeSort->topLevelItemCount(), tops.size());
    for (int i = 0; i < tops.size(); ++i)
        EXPECT_EQ(w.treeSort->topLevelItem(i)->text(0), tops[i]);
    EXPECT_EQ(w.treeSort->topLevelItem(0)->childCount(),
              scalar("SELECT count(*) FROM foodsorttab_new WHERE iFId=1").toInt());
    // A sort chosen first still lists nothing.
    chooseSort("钙");
    EXPECT_EQ(w.gridFood->rows(), 1);

    window.reset();
    frmSelOnlyFood& m = open(true);
    EXPECT_EQ(m.gridFood->columnWidth(1), 40);
    EXPECT_TRUE(m.cmdOk->isHidden());
}

TEST_F(FoodPickerTest, SearchByNameOrInitials) {
    const QString join = "SELECT a.id FROM foodtab_new a JOIN foodsorttab_new b ON b.iFoodClass=a.iFoodClass ";
    // A library with more than 100 foods whose initials begin with z.
    for (int i = 0; i < 101; ++i)
        addUserFood(QString("测试食物%1").arg(i), QString("zz%1").arg(i));
    addUserFood("饼干", "bg");
    addUserFood("夹心饼", "BGjx");
    addUserFood("面包", "mb");
    frmSelOnlyFood& w = open(false);
    struct Case {
        const char* typed;
        const char* like;  // "" keeps the list before
        bool byName;
    } cases[] = {
        {"饼", "%饼%", true},
        {"bg", "bg%", false},
        {"BG", "bg%", false},
        {"b g", "bg%", false},
        {"   ", "", false},
        {"z", "", false},
        {"Z", "", false},
    };
    QStringList before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.txtSearchFood->setText(c.typed);
        if (*c.like == '\0') {
            EXPECT_EQ(listed(), before);
            continue;
        }
        const QStringList want = c.byName ? ids(join + "WHERE a.sFoodName LIKE BINARY ?", {c.like})
                                          : ids(join + "WHERE a.sPinYin LIKE ? OR a.sFoodName LIKE BINARY ?",
                                                {c.like, QString("%") + c.typed + "%"});
        ASSERT_FALSE(want.isEmpty());
        EXPECT_EQ(sorted(listed()), sorted(want));
        before = listed();
    }
    // The letter that matched too many left the bg list; a sort lists it.
    chooseSort("钙");
    expectOrderedByCalcium(ids(join + "WHERE a.sPinYin LIKE 'bg%'"));
    // A few foods under one letter are listed; the search text is bound.
    w.txtSearchFood->setText("x");
    EXPECT_EQ(sorted(listed()), sorted(ids(join + "WHERE a.sPinYin LIKE 'x%' OR a.sFoodName LIKE BINARY '%x%'")));
    w.txtSearchFood->setText("'");
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(FoodPickerTest, TreeClicksListAGroupOrAClassAndTheSortStays) {
    exec("INSERT INTO foodtab_new (iFoodClass,sFoodName,sPinYin) VALUES (9999,'无类别','wlb')");
    frmSelOnlyFood& w = open(false);
    chooseSort("钙");
    const QTreeWidgetItem* group = w.treeSort->topLevelItem(0);
    w.treeSort_NodeClick(const_cast<QTreeWidgetItem*>(group));
    const QString join = "SELECT a.id FROM foodtab_new a JOIN foodsorttab_new b ON b.iFoodClass=a.iFoodClass ";
    const QStringList groupIds = ids(join + "WHERE b.iFId=1");
    ASSERT_FALSE(groupIds.isEmpty());
    expectOrderedByCalcium(groupIds);
    // Numeric columns keep the full value and show two decimals.
    const QString full = scalar("SELECT fCa FROM foodtab_new WHERE id=?", {listed().last()});
    EXPECT_EQ(w.gridFood->cellText(int(listed().size()), 14), full);

    QTreeWidgetItem* child = w.treeSort->topLevelItem(0)->child(0);
    const int code = scalar("SELECT iFoodClass FROM foodsorttab_new WHERE iFId=1 ORDER BY iFoodClass LIMIT 1").toInt();
    w.treeSort_NodeClick(child);
    expectOrderedByCalcium(ids(join + "WHERE a.iFoodClass=?", {code}));
    EXPECT_LT(listed().size(), groupIds.size());
    // A food whose class has no category row is listed nowhere, and the grid
    // has no blank rows.
    w.txtSearchFood->setText("无类别");
    EXPECT_TRUE(listed().isEmpty());
    w.txtSearchFood->setText("wlb");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(w.gridFood->rows(), 1);
}

TEST_F(FoodPickerTest, PickingAFood) {
    const int id = addUserFood("妈妈's 饼", "mmb");
    frmSelOnlyFood& w = open(false);
    ScriptedResponder r;
    w.cmdOk_Click();
    EXPECT_EQ(r.texts(), QStringList{"你还没有选中一样食物/家常菜！"});
    EXPECT_EQ(r.messages[0].title, "提示");
    EXPECT_EQ(r.messages[0].icon, platform::ui::Icon::Warning);

    w.txtSearchFood->setText("mmb");
    ASSERT_EQ(listed(), QStringList{QString::number(id)});
    w.gridFood_Click(0);  // the title row picks nothing
    EXPECT_EQ(w.txtSelectFood->text(), "");
    w.gridFood_Click(1);
    EXPECT_EQ(w.txtSelectFood->text(), "妈妈's 饼");
    exec("DELETE FROM foodtab_new WHERE id=?", {id});
    w.cmdOk_Click();
    EXPECT_EQ(r.texts().last(), "未找到此食物！");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(picked.isEmpty());

    w.txtSearchFood->setText("牛奶");
    const int milk = rowOf(1035);
    ASSERT_GT(milk, 0);
    w.gridFood_DblClick(milk);
    EXPECT_EQ(picked, QStringList{w.gridFood->cellText(milk, 6) + "#1035"});
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FoodPickerTest, ManagementModeShowsTheFlagsAndPicksNothing) {
    exec("UPDATE foodtab_new SET iCY1=2, iCY2=NULL, iCY3=1 WHERE id=1035");
    frmSelOnlyFood& w = open(true);
    w.txtSearchFood->setText("牛奶");
    const int row = rowOf(1035);
    ASSERT_GT(row, 0);
    EXPECT_TRUE(w.gridFood->isCellChecked(row, 1));
    EXPECT_FALSE(w.gridFood->isCellChecked(row, 2));
    EXPECT_TRUE(w.gridFood->isCellChecked(row, 3));
    w.gridFood_Click(row);
    w.gridFood_DblClick(row);
    EXPECT_EQ(w.txtSelectFood->text(), "");
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_TRUE(w.isVisible());

    // Ticking 调理 writes that flag; the stored 2 of the untouched box stays.
    ASSERT_TRUE(w.gridFood->toggleCheck(row, 4));
    ScriptedResponder r;
    w.cmdEdit_Click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(scalar("SELECT concat_ws(',',iCY1,ifnull(iCY2,'-'),iCY3,iFS) FROM foodtab_new WHERE id=1035"),
              "2,-,1,1");
}

// "更新" writes what the user changed in every listed row, a built-in
// food's nutrients, area and remarks as much as its name; what was not
// changed keeps its stored value, NULL included.
TEST_F(FoodPickerTest, UpdateWritesTheChangedCellsOfBuiltInAndUserFoods) {
    exec("UPDATE foodtab_new SET iCY1=1, iCY2=NULL WHERE id=1035");
    const QString milkBefore = "1130,100,null";  // fCa, fPrec, fI: not changed below
    ASSERT_EQ(scalar("SELECT concat_ws(',',fCa,fPrec,ifnull(fI,'null')) FROM foodtab_new WHERE id=1035"), milkBefore);
    frmSelOnlyFood& w = open(true);
    w.txtSearchFood->setText("牛奶");
    const int milk = rowOf(1035);
    ASSERT_GT(milk, 0);
    // Energy typed key by key, as the user does; a decimal keeps its point.
    w.gridFood->setCurrentCell(milk, 10);
    testsupport::typeOnCell(*w.gridFood, "612.5");
    testsupport::pressEnter(*w.gridFood);
    ASSERT_EQ(w.gridFood->cellText(milk, 10), "612.5");
    w.gridFood->setCellText(milk, 8, "北京");
    emit w.gridFood->cellChanged(milk, 8);
    w.gridFood->setCellText(milk, 27, "it's 全脂");
    emit w.gridFood->cellChanged(milk, 27);
    // Unticked, and ticked then unticked: both stored 0, never NULL.
    ASSERT_TRUE(w.gridFood->toggleCheck(milk, 1));
    ASSERT_TRUE(w.gridFood->toggleCheck(milk, 2));
    ASSERT_TRUE(w.gridFood->toggleCheck(milk, 2));
    ScriptedResponder r;
    w.cmdEdit_Click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    const QString milkStored =
        "SELECT concat_ws('|',fEnergy,sArea,sInfo,ifnull(iCY1,'null'),ifnull(iCY2,'null')) FROM foodtab_new WHERE id=1035";
    EXPECT_EQ(scalar(milkStored), "612.5|北京|it's 全脂|0|0");
    EXPECT_EQ(scalar("SELECT concat_ws(',',fCa,fPrec,ifnull(fI,'null')) FROM foodtab_new WHERE id=1035"), milkBefore);
    // 类别 and 食部%, which "更新" never stores, take no edit that it would drop.
    EXPECT_FALSE(w.gridFood->isCellEditable(milk, 5));
    EXPECT_FALSE(w.gridFood->isCellEditable(milk, 9));
    EXPECT_TRUE(w.gridFood->isCellEditable(milk, 6));
    // A new listing shows what was stored.
    w.txtSearchFood->clear();
    w.txtSearchFood->setText("牛奶");
    const int again = rowOf(1035);
    ASSERT_GT(again, 0);
    EXPECT_EQ(w.gridFood->cellText(again, 10), "612.5");
    EXPECT_EQ(w.gridFood->displayText(again, 10), "612.50");
    EXPECT_EQ(w.gridFood->cellText(again, 8), "北京");
    EXPECT_FALSE(w.gridFood->isCellChecked(again, 1));

    // A user food: the emptied cell is stored as 0, 1.444 and the NULL of
    // untouched cells stay.
    const int user = addUserFood("自制饼", "zzb", "1.444,NULL");
    w.txtSearchFood->setText("zzb");
    ASSERT_EQ(listed(), QStringList{QString::number(user)});
    w.gridFood->setCellText(1, 11, "");
    emit w.gridFood->cellChanged(1, 11);
    w.cmdEdit_Click();
    EXPECT_EQ(scalar("SELECT concat_ws(',',fProtein,fCa,ifnull(fZn,'null')) FROM foodtab_new WHERE id=?", {user}),
              "0,1.444,null");
    EXPECT_EQ(r.texts().size(), 2);
}

// A change that cannot be stored whole is not reported stored.
TEST_F(FoodPickerTest, AnUpdateThatFailsOrDoesNotFitSaysNoSuccess) {
    const int user = addUserFood("自制饼", "zzb");
    frmSelOnlyFood& w = open(true);
    w.txtSearchFood->setText("zzb");
    ASSERT_EQ(listed(), QStringList{QString::number(user)});
    ScriptedResponder r;
    QStringList reports;
    r.onDialog([&](QDialog* d) {
        auto* e = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(e);
        reports << e->reportText;
    });

    // An area longer than its column: refused before anything is written.
    w.gridFood->setCellText(1, 6, "新名字");
    emit w.gridFood->cellChanged(1, 6);
    w.gridFood->setCellText(1, 8, QString(51, u'区'));
    emit w.gridFood->cellChanged(1, 8);
    w.cmdEdit_Click();
    EXPECT_EQ(r.texts(), QStringList{"“第1行的地区”最多50个字，请改短后再保存！"});
    EXPECT_EQ(scalar("SELECT concat_ws('|',sFoodName,ifnull(sArea,'null')) FROM foodtab_new WHERE id=?", {user}),
              "自制饼|null");

    // A failed statement: the error window, no success message.
    w.gridFood->setCellText(1, 8, "本地");
    exec("ALTER TABLE foodtab_new DROP COLUMN sArea");
    w.cmdEdit_Click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("cmdEdit_Click()"));
    EXPECT_EQ(r.texts().size(), 1);
    EXPECT_EQ(scalar("SELECT sFoodName FROM foodtab_new WHERE id=?", {user}), "自制饼");
}

TEST_F(FoodPickerTest, DeleteRefusesBuiltInAndReferencedFoodsAndAsks) {
    const int free = addUserFood("自制甲", "zzj");
    const int inRecipe = addUserFood("自制乙", "zzy");
    const int inFact = addUserFood("自制丙", "zzbing");
    const int inDish = addUserFood("自制丁", "zzd");
    exec("INSERT INTO nutritionalltab (iFoodID) VALUES (?)", {inRecipe});
    exec("INSERT INTO nutritionfacttab (iFactFoodID) VALUES (?)", {inFact});
    exec("INSERT INTO nutritionallonecookfoodtab (iFoodID) VALUES (?)", {inDish});
    // A built-in food with the highest built-in id.
    exec("UPDATE foodtab_new SET id=1962 WHERE id=1035");
    EXPECT_EQ(free, 1963);
    frmSelOnlyFood& w = open(true);
    ScriptedResponder r;
    w.gridFood->setCurrentCell(0, 1);
    w.cmdDel_Click();
    w.txtSearchFood->setText("牛奶");
    w.gridFood->setCurrentCell(rowOf(1962), 6);
    w.cmdDel_Click();
    w.txtSearchFood->setText("zz");
    for (int id : {inRecipe, inFact, inDish}) {
        w.gridFood->setCurrentCell(rowOf(id), 6);
        w.cmdDel_Click();
    }
    EXPECT_EQ(r.texts(), QStringList({"请选中要删除的食物！", "系统自带食物，无权删除！",
                                      "此食物[自制乙]已经在食谱中被应用，不能删除！",
                                      "此食物[自制丙]已经在食谱中被应用，不能删除！",
                                      "此食物[自制丁]已经在【家常菜】谱中被应用，不能删除！"}));
    r.messages.clear();
    const qsizetype before = listed().size();
    r.answer(platform::ui::Answer::No);
    w.gridFood->setCurrentCell(rowOf(free), 6);
    w.cmdDel_Click();
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id=1963"), "1");
    EXPECT_GT(rowOf(free), 0);
    r.answer(platform::ui::Answer::Yes);
    w.cmdDel_Click();
    EXPECT_EQ(r.texts(), QStringList(2, "删除后不能恢复，你确定要删除此食物[自制甲]吗？"));
    EXPECT_EQ(r.messages[0].title, "重要提示");
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id=1963"), "0");
    EXPECT_EQ(rowOf(free), -1);
    EXPECT_EQ(listed().size(), before - 1);

    // A count that fails for another reason than a missing table refuses.
    QStringList reports;
    r.onDialog([&](QDialog* d) {
        auto* e = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(e);
        reports << e->reportText;
    });
    exec("DELETE FROM nutritionalltab");
    exec("ALTER TABLE nutritionalltab CHANGE iFoodID iFood INT NULL");
    w.gridFood->setCurrentCell(rowOf(inRecipe), 6);
    w.cmdDel_Click();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("cmdDelSW_Click()"));
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id=?", {inRecipe}), "1");
}

TEST_F(FoodPickerTest, OneWindowInOneModeAtATime) {
    openFoodLibrary(nullptr);
    QPointer<QDialog> first = st().foodLibraryWindow;
    ASSERT_TRUE(first);
    openFoodLibrary(nullptr);
    EXPECT_EQ(st().foodLibraryWindow, first);
    ScriptedResponder r;
    bool called = false;
    pickFood(nullptr, [&](const QString&, int) { called = true; });
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(r.texts(), QStringList{"请先关闭“常用食物管理”窗口，再选择食物。"});
    EXPECT_FALSE(called);
    first->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(st().foodLibraryWindow);
    r.onDialog([](QDialog* d) { d->reject(); });
    pickFood(nullptr, [&](const QString&, int) { called = true; });
    EXPECT_EQ(r.dialogTitles, QStringList{"选择食物原料"});
}

}  // namespace

namespace {

TEST_F(FoodPickerTest, DoubleClickingATitleSortsTheListedRowsAndTheirEdits) {
    const int a = addUserFood("自制甲", "zzj", "3,NULL");
    const int b = addUserFood("自制乙", "zzy", "1.5,NULL");
    const int c = addUserFood("自制丙", "zzbing", "NULL,NULL");
    frmSelOnlyFood& w = open(true);
    w.txtSearchFood->setText("自制");
    ASSERT_EQ(listed().size(), 3);
    w.gridFood->setCellText(rowOf(a), 27, "甲的备注");
    emit w.gridFood->cellChanged(rowOf(a), 27);
    w.gridFood->sortByUser(14);  // 钙: empty first, then by value
    EXPECT_EQ(listed(), QStringList({QString::number(c), QString::number(b), QString::number(a)}));
    w.gridFood->sortByUser(14);
    EXPECT_EQ(listed(), QStringList({QString::number(a), QString::number(b), QString::number(c)}));
    // The edit moved with its row and is what "更新" stores.
    ScriptedResponder r;
    w.cmdEdit_Click();
    EXPECT_EQ(scalar("SELECT sInfo FROM foodtab_new WHERE id=?", {a}), "甲的备注");
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE sInfo IS NOT NULL AND id>1962"), "1");
}

}  // namespace

namespace {

// The frame, the tree and the grid follow the window's size, 20 pixels
// inside its edges; a window too small for them keeps what still fitted.
TEST_F(FoodPickerTest, ResizingFollowsTheWindowAndATooSmallOneKeepsTheLastFit) {
    frmSelOnlyFood& w = open(true);
    EXPECT_TRUE(w.gridFood->userSort());
    EXPECT_EQ(w.gridFood->gridColor(), QColor(192, 192, 192));
    ASSERT_GT(w.treeSort->topLevelItemCount(), 0);
    EXPECT_FALSE(w.treeSort->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(w.treeSort->topLevelItem(0)->child(0)->icon(0).isNull());

    w.resize(900, 600);
    const QRect frame = w.frameSW->geometry();
    EXPECT_EQ(frame.size(), QSize(900 - frame.x() - 20, 600 - frame.y() - 20));
    const int treeH = frame.height() - w.treeSort->y() - 20;
    EXPECT_EQ(w.treeSort->height(), treeH);
    EXPECT_EQ(w.gridFood->size(), QSize(frame.width() - w.gridFood->x() - 20, treeH));

    // Room for the frame but not for the tree: the frame alone changes.
    const int smallH = frame.y() + 20 + w.treeSort->y() / 2;
    w.resize(400, smallH);
    EXPECT_EQ(w.frameSW->size(), QSize(400 - frame.x() - 20, smallH - frame.y() - 20));
    EXPECT_EQ(w.treeSort->height(), treeH);
    EXPECT_EQ(w.gridFood->height(), treeH);
    // No room even for the frame: nothing changes.
    const QSize last = w.frameSW->size();
    w.resize(frame.x() + 10, frame.y() + 10);
    EXPECT_EQ(w.frameSW->size(), last);
}

}  // namespace
