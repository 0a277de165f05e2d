#include "nutrition/core/frmSJ.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

class FromNutraneMain : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        registerFoodLibrary();
    }
};

// From the start-up: the main window's "常用食物管理" opens the food library,
// a flag ticked there is stored by "更新", and "新增" shows the food editor
// page in the report window, whose submit stores a food and lists it.
TEST_F(FromNutraneMain, CommonFoodsAndANewFoodThroughTheRealBrowser) {
    ASSERT_FALSE(runMain());
    frmSJ* main = waitForMainWindow();
    ASSERT_TRUE(main);
    main->cmdCYFood->click();
    auto* w = qobject_cast<frmSelOnlyFood*>(st().foodLibraryWindow.data());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->bShowCY);
    w->txtSearchFood->setText("牛奶");
    int row = -1;
    for (int r = 1; r < w->gridFood->rows(); ++r)
        if (w->gridFood->cellTag(r, 0) == "1035")
            row = r;
    ASSERT_GT(row, 0);
    ASSERT_TRUE(w->gridFood->toggleCheck(row, 2));
    ScriptedResponder r;
    w->cmdEdit->click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(scalar("SELECT iCY2 FROM foodtab_new WHERE id=1035"), "1");

    w->txtSearchFood->setText("自制");
    ASSERT_EQ(w->gridFood->rows(), 1);
    r.answer(platform::ui::Answer::No);
    r.onDialog([&](QDialog* d) {
        auto* page = qobject_cast<frmWEB_C*>(d);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->comeFrom, "yy_sw");
        ASSERT_TRUE(browsertest::waitUntil(
            [&] { return page->boundIds().contains("addFoodOKID") && page->WebEdit->isIdle(); }));
        browsertest::runInPage(*page->WebEdit,
                               "document.getElementById('sFoodNameId').value='自制饼';"
                               "document.getElementById('sPinYinId').value='zzb';"
                               "document.getElementById('fCaId').value='12.50';"
                               "document.getElementsByName('iFoodClass')[0].selectedIndex=1;");
        browsertest::ClickRecorder clicks(*page->WebEdit);
        browsertest::userClick(*page->WebEdit, "addFoodOKID");
        ASSERT_TRUE(clicks.waitForClicks(1));
        ASSERT_TRUE(browsertest::waitUntil([&] { return !page->isVisible(); }));
    });
    w->cmdAdd->click();
    EXPECT_EQ(r.texts().last(), "加入成功！是否继续添加新的？");
    EXPECT_EQ(scalar("SELECT concat_ws(',',sFoodName,sPinYin,fCa,iFoodClass) FROM foodtab_new WHERE id=1963"),
              "自制饼,zzb,12.5," + scalar("SELECT iFoodClass FROM foodsorttab_new WHERE iFId<>0 "
                                          "ORDER BY iFoodClass LIMIT 1,1"));
    // The list of the current search was reloaded and shows the new food.
    ASSERT_EQ(w->gridFood->rows(), 2);
    EXPECT_EQ(w->gridFood->cellTag(1, 0), "1963");
    w->close();
}

// "常用食物管理" gives the keyboard to the food library's search box: what
// is typed next searches there and never lands in the main window. Coming
// back to the library puts the focus there again.
TEST_F(FromNutraneMain, TheFoodLibraryTakesTheKeyboardInItsSearchBox) {
    ASSERT_FALSE(runMain());
    frmSJ* main = waitForMainWindow();
    ASSERT_TRUE(main);
    main->activateWindow();
    main->txtName->setFocus();
    ASSERT_TRUE(browsertest::waitUntil([&] { return QApplication::focusWidget() == main->txtName; }));
    main->cmdCYFood->click();
    auto* w = qobject_cast<frmSelOnlyFood*>(st().foodLibraryWindow.data());
    ASSERT_TRUE(w);
    ASSERT_TRUE(browsertest::waitUntil([&] { return QApplication::focusWidget() == w->txtSearchFood; }));
    EXPECT_EQ(QApplication::activeWindow(), w);
    QTest::keyClicks(QApplication::focusWidget(), "bg");
    EXPECT_EQ(w->txtSearchFood->text(), "bg");
    EXPECT_TRUE(main->txtName->text().isEmpty());

    w->cmbOrder->setFocus();
    main->activateWindow();
    ASSERT_TRUE(browsertest::waitUntil([&] { return QApplication::activeWindow() == main; }));
    w->activateWindow();
    ASSERT_TRUE(browsertest::waitUntil([&] { return QApplication::activeWindow() == w; }));
    EXPECT_EQ(QApplication::focusWidget(), w->txtSearchFood);
    w->close();
}

}  // namespace
