// vistrel on a database server of the test's own, restarted while the
// screening window is open: the program is not told, and the connection it
// holds is one the server no longer knows.
#include "common/connect.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/ownserver.h"
#include "testsupport/reconnectcause.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"
#include "vision/core/frmMain.h"
#include "vision/core/modMain.h"
#include "vision/core/state.h"
#include "vision/reports/summaries.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/slmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class VistrelServerRestart : public testsupport::OwnServerTest {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        vision::resetState();
        vision::state().procedures.clear();
        platform::ensureAppFolder();
        exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('nurse','00001')");
        platform::settings::save("tolvan", "mcv", "nowlogon", "nurse");
        const QString local = common::localDatabasePath(vision::localFileName);
        QDir().mkpath(QFileInfo(local).absolutePath());
        {
            // Without NoCreat the driver makes the file.
            platform::Connection c;
            c.open("DRIVER={SQLite3};Database=" + local);
            testsupport::runSqlScript(c, testsupport::sourceRoot() + "/db/vistrel/schema.sql");
            testsupport::runSqlScript(c, testsupport::sourceRoot() + "/db/vistrel/catalogue.sql");
        }
        vision::registerHealthItems();
        vision::registerReports();
        vision::registerSLModel();
        vision::registerWalkIn();
        previousHook_ = platform::office::setOpenHook([](const QString&) { return true; });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousHook_);
        vision::destroyFrmSJ();
        vision::destroyStartWindow();
        vision::state().procedures.clear();
        vision::resetState();
        OwnServerTest::TearDown();
    }

    // The child R1 in the register, and the program started into its
    // screening window.
    vision::frmSJ* startWithChild(ScriptedResponder& r) {
        exec("INSERT INTO childsjtab (sNo, sName, dBirthday, iSex, sTel, sCMB2) VALUES "
             "('R1', '王小明', '2021-06-07', 1, '5551234', '红星幼儿园')");
        try {
            vision::Main();
        } catch (const platform::ui::ProgramEnded&) {
            ADD_FAILURE() << r.texts().join("|").toStdString();
        }
        vision::frmSJ* w = vision::frmSJIfAny();
        EXPECT_TRUE(w);
        return w;
    }

    // On an empty entry (the look-up fills only an empty name), the nurse
    // types the card number and leaves the box with Tab.
    static void lookUp(vision::frmSJ* w, const QString& no) {
        w->txtNo->clear();
        w->txtName->clear();
        testsupport::typeInto(w->txtNo, no);
        QTest::keyClick(w->txtNo->window()->windowHandle(), Qt::Key_Tab);
    }

private:
    platform::office::OpenHook previousHook_;
};

// The card number's look-up, the first statement after the restart, runs
// once more on a new connection: the child is found, and no error window
// opens.
TEST_F(VistrelServerRestart, TheFirstCardLookUpAfterARestartFindsTheChild) {
    ScriptedResponder r;
    vision::frmSJ* w = startWithChild(r);
    ASSERT_TRUE(w);
    const QStringList windowsBefore = r.dialogTitles;
    const QStringList textsBefore = r.texts();

    ASSERT_NO_FATAL_FAILURE(restartServer());
    w->txtNo->setText("R1");
    w->txtNo_LostFocus();
    EXPECT_EQ(w->txtName->text(), "王小明");
    EXPECT_EQ(w->txtTel->text(), "5551234");
    EXPECT_EQ(r.dialogTitles, windowsBefore);
    EXPECT_EQ(r.texts(), textsBefore);
    EXPECT_FALSE(vision::state().dbConnection.isLost());
}

// The server stopped while the screening window is open: each card-number
// look-up says that the connection is gone, in the error window without the
// repair; once the server is back the look-up finds the child again.
TEST_F(VistrelServerRestart, WhileTheServerIsStoppedALookUpSaysTheConnectionIsGoneWithoutRepair) {
    ScriptedResponder r;
    vision::frmSJ* w = startWithChild(r);
    ASSERT_TRUE(w);

    ASSERT_NO_FATAL_FAILURE(stopServer());
    w->txtNo->setText("R1");
    for (const bool reconnectFailed : {false, true}) {
        SCOPED_TRACE(reconnectFailed);
        testsupport::expectConnectionGone(testsupport::errorWindowOf(r, [&] { w->txtNo_LostFocus(); }),
                                          "在frmSJ 的 txtNo_LostFocus()中发生如下错误：", reconnectFailed,
                                          "select sName,iSex,sTel,dBirthday,sCMB2 from childsjtab where id<>0 and sNo=?");
        EXPECT_TRUE(w->txtName->text().isEmpty());
    }

    ASSERT_NO_FATAL_FAILURE(startServer());
    const qsizetype windows = r.dialogTitles.size();
    w->txtNo_LostFocus();
    EXPECT_EQ(w->txtName->text(), "王小明");
    EXPECT_EQ(r.dialogTitles.size(), windows);
    EXPECT_FALSE(vision::state().dbConnection.isLost());
}

// The server came back from a restore that brought another password for the
// database user, and from one that did not bring the database vanto: each
// card-number look-up says in the error window without the repair what the
// server said and what to do for that cause, not to start the server; once
// the cause is mended, the first look-up finds the child.
TEST_F(VistrelServerRestart, AReconnectTheServerRefusesIsToldAsWhatTheServerSaidUntilTheCauseIsMended) {
    ScriptedResponder r;
    vision::frmSJ* w = startWithChild(r);
    ASSERT_TRUE(w);
    for (const testsupport::ReconnectCause& k : restoreCauses()) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(k.cause());
        testsupport::expectEachTimeTold(r, k, "在frmSJ 的 txtNo_LostFocus()中发生如下错误：",
                                        "select sName,iSex,sTel,dBirthday,sCMB2 from childsjtab where id<>0 and sNo=?",
                                        [&] { lookUp(w, "R1"); });

        ASSERT_NO_FATAL_FAILURE(k.mend());
        const qsizetype windows = r.dialogTitles.size();
        lookUp(w, "R1");
        EXPECT_EQ(w->txtName->text(), "王小明");
        EXPECT_EQ(r.dialogTitles.size(), windows);
        EXPECT_FALSE(vision::state().dbConnection.isLost());
    }
}

}  // namespace
