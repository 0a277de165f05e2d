// Enter and Tab in nutrane's windows, the program started from Main and each
// window opened by its button, the keys sent to the window as the keyboard
// sends them: Enter in the food library's search box no longer picks (or
// says "你还没有选中一样食物/家常菜！"), Tab stops at the controls in the
// order each window draws them, and a meal row made by 插入行 takes the
// keys typed after the click.
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

class NutraneKeys : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        registerFoodLibrary();
        registerDietSurvey();
        ASSERT_FALSE(runMain());
        main = waitForMainWindow();
        ASSERT_TRUE(main);
    }
    frmSJ* main = nullptr;
};

TEST_F(NutraneKeys, EveryWindowTabsInTheDrawnOrderAndEnterPressesNoButton) {
    ScriptedResponder r;
    testsupport::expectTabAndEnterWhereShown(main);
    const auto walk = [](QDialog* d) { testsupport::expectTabAndEnterWhereShown(d); };
    r.onDialog(walk);
    main->cmdSearchNo_Click();  // the child picker
    r.onDialog(walk);
    main->cmdH->click();  // the guidance reports' history
    r.onDialog(walk);
    main->cmdH1->click();  // the diet surveys' history
    // The food library, kept open beside the main window.
    main->cmdCYFood->click();
    auto* library = qobject_cast<frmSelOnlyFood*>(st().foodLibraryWindow.data());
    ASSERT_TRUE(library);
    testsupport::expectTabAndEnterWhereShown(library);
    library->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !st().foodLibraryWindow; }));
    // The food library picking into the meal grid, from the button in a
    // food cell.
    main->SWGrid->setCurrentCell(1, 2);
    QToolButton* pick = foodPickButton(*main);
    ASSERT_TRUE(pick);
    r.onDialog(walk);
    pick->click();
    // 0岁进餐设置, a page in the report window.
    st().age0Guide = "guide";
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmWEB_C*>(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(browsertest::waitUntil(
            [&] { return w->boundIds().contains("updateAge0OKID") && w->WebEdit->isIdle(); }));
        walk(d);
    });
    main->cmdSZ->click();
    EXPECT_EQ(r.dialogTitles.size(), 5) << r.dialogTitles.join("|").toStdString();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// In the food library opened to pick a meal's food: a search typed and Enter
// lists the foods and picks nothing, also with a food clicked; 选用 picks.
TEST_F(NutraneKeys, EnterInTheFoodSearchPicksNothing) {
    ScriptedResponder r;
    testsupport::SeenTable seen("选择食物原料 opened from a meal's food cell: typed into the search box, then Enter",
                                {"typed", "food clicked", "said", "window", "meal cell"});
    r.onDialog([&](QDialog* d) {
        auto* picker = qobject_cast<frmSelOnlyFood*>(d);
        ASSERT_TRUE(picker);
        EXPECT_FALSE(picker->bShowCY);
        testsupport::typeInto(picker->txtSearchFood, QStringLiteral("牛奶"));
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        ASSERT_GT(picker->gridFood->rows(), 1);
        seen.add({"牛奶", "", r.texts().join("|"), d->isVisible() ? "open" : "closed", main->SWGrid->cellText(1, 2)});
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
        EXPECT_TRUE(d->isVisible());
        // A food clicked, then Enter in the search box.
        testsupport::clickCellInWindow(*picker->gridFood, 1, 6);
        const QString food = picker->txtSelectFood->text();
        EXPECT_FALSE(food.isEmpty());
        picker->txtSearchFood->setFocus();
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        seen.add({"牛奶", food, r.texts().join("|"), d->isVisible() ? "open" : "closed", main->SWGrid->cellText(1, 2)});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(main->SWGrid->cellText(1, 2), "");
        // 选用 picks it.
        testsupport::clickOn(picker->cmdOk);
        seen.add({"", food, r.texts().join("|"), d->isVisible() ? "open" : "closed (选用 clicked)",
                  main->SWGrid->cellText(1, 2)});
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(main->SWGrid->cellText(1, 2), food);
    });
    main->SWGrid->setCurrentCell(1, 2);
    QToolButton* pick = foodPickButton(*main);
    ASSERT_TRUE(pick);
    pick->click();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(r.fileRequests.isEmpty());
}

// 插入行 clicked where it is drawn with a meal's 数量 cell current: the new
// empty row above it is current and takes the grams typed at once; the row
// moved down keeps its own.
TEST_F(NutraneKeys, AMealRowMadeBy插入行TakesTheKeysTypedAfterTheClick) {
    ScriptedResponder r;
    platform::Grid* g = main->SWGrid;
    g->setCellText(1, 3, "250");
    g->setCellText(2, 3, "50");
    g->setCurrentCell(2, 3);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    testsupport::clickOn(main->cmdAddRow);
    for (const char ch : std::string("120"))
        QTest::keyClick(main->windowHandle(), ch);
    QTest::keyClick(main->windowHandle(), Qt::Key_Return);
    testsupport::SeenTable seen("膳食调查: the second row's 数量 current, 插入行 clicked, 120 typed at once, Enter",
                                {"row", "数量"});
    for (int row = 1; row <= 3; ++row)
        seen.add({QString::number(row), g->cellText(row, 3)});
    EXPECT_EQ(g->cellText(1, 3), "250");
    EXPECT_EQ(g->cellText(2, 3), "120");
    EXPECT_EQ(g->cellText(3, 3), "50");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

}  // namespace
