// nutrane on databases whose food library, settings and register columns
// (vanto's and its local file's) hold the extremes of their types: it
// starts with a child picked, both tabs open and the guidance report and the
// diet survey can be asked for, with at most the error window naming a value
// it cannot use.
#include "nutrition/core/frmSJ.h"
#include "nutrition/testing/nutranetest.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/core/state.h"
#include "platform/db/connection.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/extremes.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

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

// Held back: its clicks do not yet find the buttons it drives in the window
// as the offscreen screen lays it out ("nothing of it is in sight").
TEST_P(NutraneStoredExtremes, DISABLED_StartsAndOpensItsWindows) {
    const Extreme e = GetParam();
    QStringList set = testsupport::setExtremes(admin(), "vanto",
                                               {"childsjtab", "appParamTab", "foodtab_new", "foodsorttab_new"}, e,
                                               {"appParamTab.sParamValue"});
    {
        platform::Connection local;
        common::openLocalDatabase(local, localFile());
        set += testsupport::setExtremesSqlite(local, {"appParamTab"}, e, {"appParamTab.sParamValue"});
    }
    testsupport::ScriptedResponder r;
    QStringList reports;
    r.onAnyErrorWindow([&](QDialog* d) {
        if (auto* w = qobject_cast<common::frmErr*>(d))
            reports << w->reportText;
        d->reject();
    });
    nutrition::frmSJ* w = startWithChild(r, "喆");
    ASSERT_TRUE(w);
    for (int tab : {1, 0}) {
        w->tabStrip1->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    w->txtHeight->setText("106");
    w->txtWeight->setText("20.5");
    testsupport::clickOn(w->cmdSP);
    QTest::qWait(20);
    for (const QString& report : reports)
        EXPECT_TRUE(report.contains("数据库中保存的下列数值程序不能使用，已略去")) << report.toStdString();
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT")) {
        std::cout << testsupport::extremeName(e).toStdString() << ": " << set.join(", ").toStdString() << "\n";
        for (const QString& report : reports)
            std::cout << "  error window: " << report.simplified().toStdString() << "\n";
        std::cout << "  messages: " << r.texts().join(" | ").toStdString() << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, NutraneStoredExtremes,
                         ::testing::Values(Extreme::Highest, Extreme::Lowest, Extreme::Zero, Extreme::MinusOne,
                                           Extreme::LongText));

}  // namespace
