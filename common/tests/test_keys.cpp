// Enter and Tab in the windows every program shares, the keys sent to the
// window as the keyboard sends them: the error window names 确定 its
// default, so Enter presses it (as the window opens, and from any box of one
// line); no other shared window names one, and Enter in their boxes presses
// no button (in the child picker's number box it searches). Tab stops at the
// controls in the order each window draws them.
#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "common/frmWEB_C.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AReportWindow : public common::frmWEB_C {
public:
    AReportWindow() : common::frmWEB_C(Kind{}) {}

protected:
    void dispatch(const QString&) override {}
};

TEST(SharedWindows, TabInTheDrawnOrderAndEnterOnlyOnANamedDefault) {
    browsertest::prepareEngineEnvironment();
    testsupport::ScriptedResponder r;
    // Enter in the picker's number box searches, and the child form reads its
    // value lists as it opens, with no database here: their error windows
    // say so.
    testsupport::expectErrorWindows(r, {QStringLiteral("在frmSelUser 的 cmdSearch_Click中发生如下错误："),
                                        QStringLiteral("在frmUser 的 Form_Load中发生如下错误：")});
    for (auto repair : {common::frmErr::Repair::Offered, common::frmErr::Repair::NotOffered}) {
        common::frmErr error(nullptr, repair);
        error.setReport(QStringLiteral("在frmSJ 的 cmdSaveAll_Click()中发生如下错误："));
        testsupport::expectTabAndEnterWhereShown(&error, error.cmdOK);
    }
    common::frmSelUser picker;
    testsupport::expectTabAndEnterWhereShown(&picker);
    common::frmUser form(common::ChildFormVariant::forPicker());
    testsupport::expectTabAndEnterWhereShown(&form);
    common::frmCam camera;
    testsupport::expectTabAndEnterWhereShown(&camera);
    AReportWindow report;
    testsupport::expectTabAndEnterWhereShown(&report);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// The error window opens with the focus on 确定, and Enter closes it, the
// report as it was.
TEST(SharedWindows, EnterAsTheErrorWindowOpensPressesOk) {
    testsupport::ScriptedResponder r;
    for (auto repair : {common::frmErr::Repair::Offered, common::frmErr::Repair::NotOffered}) {
        common::frmErr error(nullptr, repair);
        error.setReport(QStringLiteral("在frmSJ 的 cmdSaveAll_Click()中发生如下错误："));
        error.show();
        error.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&error));
        EXPECT_EQ(QApplication::focusWidget(), error.cmdOK);
        QTest::keyClick(error.windowHandle(), Qt::Key_Return);
        EXPECT_FALSE(error.isVisible());
        EXPECT_EQ(error.result(), QDialog::Accepted);
        EXPECT_EQ(error.txtErr->toPlainText(), QStringLiteral("在frmSJ 的 cmdSaveAll_Click()中发生如下错误："));
    }
}

}  // namespace
