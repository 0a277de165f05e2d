#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/frmSelUser.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

using FromMain = nutrition::testing::NutraneTest;

// A child picked, the height, weight and trace elements typed, the report
// built on the shipped growth tables and food library, shown, stored and
// listed; the print settings build and store another.
TEST_F(FromMain, AGuidanceReportOfAPickedChild) {
    browsertest::prepareEngineEnvironment();
    registerFoodLibrary();
    registerGuidance();
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', "
         "'城东幼儿园')");
    ScriptedResponder r;
    ASSERT_FALSE(runMain());
    frmSJ* w = waitForMainWindow();
    ASSERT_TRUE(w);
    pickChild(w, r, "喆");
    ASSERT_EQ(w->txtName->text(), "刘喆");
    w->tabStrip1->setCurrentIndex(1);
    w->dtCheckDate->setDate(QDate(2024, 3, 10));
    w->txtHeight->setText("１０５");
    w->txtWeight->setText("17.5");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->txtHeight, &out);
    w->GridTJ->setCellText(2, 2, "7.5");
    w->GridTJ->setCellText(2, 3, "11.8");
    ASSERT_TRUE(w->GridTJ->editCell(2, 4));
    qobject_cast<QLineEdit*>(w->GridTJ->editor())->setText("6");
    ASSERT_TRUE(w->GridTJ->commitEditor());
    ASSERT_EQ(w->GridTJ->cellText(2, 6), "↓");
    w->optSP[2]->setChecked(true);

    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->cmdSP->click();
    ASSERT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    ASSERT_TRUE(w->WebEdit->refreshSnapshot());
    EXPECT_TRUE(w->panePage().contains("饮食健康管理计划"));
    EXPECT_TRUE(w->panePage().contains("食谱二"));
    EXPECT_TRUE(w->panePage().contains("<b>铁</b>"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab WHERE iType=0"), "1");
    EXPECT_EQ(localScalar("SELECT lHeight FROM checkTab").toDouble(), 105);
    EXPECT_EQ(localScalar("SELECT iS_Id FROM checkTab"), w->txtNo->property("tag").toString());
    EXPECT_EQ(localScalar("SELECT sWeb FROM checkTab"), w->panePage());

    r.onDialog([&](QDialog* d) {
        auto* h = qobject_cast<frmH*>(d);
        ASSERT_TRUE(h);
        ASSERT_EQ(h->gridH->rows(), 2);
        EXPECT_EQ(h->gridH->cellText(1, 3), "刘喆");
    });
    w->cmdH->click();
    EXPECT_EQ(r.dialogTitles.size(), 2);

    loaded = false;
    w->cmdSetup->click();
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab WHERE iType=0"), "2");
}

}  // namespace
