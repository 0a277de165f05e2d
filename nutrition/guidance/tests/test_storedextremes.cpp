// nutrane on databases whose food library, settings and register columns
// (vanto's and its local file's) hold the extremes of their types: it
// starts with a child picked, and every window its buttons open (the
// analysis, the report, the histories, the child picker, the food library
// and its new food, the infant feeding guide, the settings) opens, with at
// most the error window naming a value it cannot use.
#include "nutrition/core/frmSJ.h"
#include "nutrition/testing/nutranetest.h"
#include "common/connect.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/core/state.h"
#include "platform/db/connection.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/extremes.h"
#include "testsupport/openedwindows.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::Extreme;

class NutraneStoredExtremes : public nutrition::testing::NutraneTest, public ::testing::WithParamInterface<Extreme> {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        nutrition::registerFoodLibrary();
        nutrition::registerDietSurvey();
        nutrition::registerGuidance();
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', "
             "'城东幼儿园')");
    }
};

TEST_P(NutraneStoredExtremes, StartsAndOpensEveryWindow) {
    const Extreme e = GetParam();
    // A sort keeps its parent and a food its sort: the library still lists
    // the rows whose values it reads.
    QStringList set = testsupport::setExtremes(admin(),
                                               {"childsjtab", "appParamTab", "foodtab_new", "foodsorttab_new"}, e,
                                               {"appParamTab.sParamValue"},
                                               {"foodsorttab_new.iFId", "foodtab_new.iFoodClass"});
    EXPECT_FALSE(set.isEmpty());
    {
        platform::Connection local;
        common::openLocalDatabase(local, localFile());
        set += testsupport::setExtremesSqlite(local, {"appParamTab"}, e, {"appParamTab.sParamValue"});
    }
    testsupport::ScriptedResponder r;
    nutrition::frmSJ* w = nullptr;
    QList<testsupport::OpenedWindow> seen{testsupport::startNoting(r, [&] { w = startWithChild(r, "喆"); })};
    ASSERT_TRUE(w);
    // The offscreen screen is smaller than the window's design: at its size
    // the buttons of the pane lie beyond the frame's edge.
    w->showNormal();
    w->resize(1200, 800);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto showTab = [w](int tab) {
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->tabStrip1->mapTo(top, w->tabStrip1->tabRect(tab).center()));
    };
    const auto click = [&](int tab, const QString& name, QAbstractButton* b) {
        seen << testsupport::openNoting(r, name, [&] {
            showTab(tab);
            ASSERT_EQ(w->tabStrip1->currentIndex(), tab) << name.toStdString();
            testsupport::clickOn(b);
        });
    };
    // The diet survey: a food with its grams, analysed; its history.
    showTab(0);
    w->SWGrid->setCellText(1, 1, "早餐");
    w->SWGrid->setCellText(1, 2, "米饭");
    w->SWGrid->setCellTag(1, 2, scalar("SELECT id FROM foodtab_new WHERE sFoodName='米饭'"));
    w->SWGrid->setCellText(1, 3, "100");
    click(0, "frmSJ 1、膳食调查 分析", w->cmdSPFX);
    click(0, "frmH 膳食调查", w->cmdH1);
    click(0, "frmSelUser", w->cmdSearchNo);
    // The guidance: a height and a weight, the report; its history, the
    // food library, the infant feeding guide and the settings.
    showTab(1);
    w->txtHeight->setText("106");
    w->txtWeight->setText("20.5");
    click(1, "frmSJ 2、营养指导 生成", w->cmdSP);
    click(1, "frmH 营养指导", w->cmdH);
    click(1, "frmWEB_C 0岁进餐标准", w->cmdSZ);
    click(1, "frmSJ 设置", w->cmdSetup);
    // The food library, and the new food's page from it (a modal window the
    // library opens, taken as the one this step opened).
    seen << testsupport::openNoting(r, "frmSelOnlyFood 常用食物管理, frmWEB_C 新增食物", [&] {
        showTab(1);
        testsupport::clickOn(w->cmdCYFood);
        auto* library = qobject_cast<nutrition::frmSelOnlyFood*>(st().foodLibraryWindow.data());
        ASSERT_TRUE(library);
        testsupport::clickOn(library->cmdAdd);
    });
    testsupport::expectOnlyUnusableValuesNamed(seen, testsupport::extremeName(e), set);
}

INSTANTIATE_TEST_SUITE_P(Extremes, NutraneStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
