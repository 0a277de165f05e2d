// nutrane on a database server of the test's own, stopped while the child
// picker is open: the program is not told.
#include "common/connect.h"
#include "common/frmSelUser.h"
#include "nutrition/core/state.h"
#include "platform/grid/grid.h"
#include "testsupport/errorwindow.h"
#include "testsupport/ownserver.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedResponder;

class NutraneServerLoss : public testsupport::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        nutrition::resetState();
        common::connectDatabase(QStringLiteral("vanto"));
        ASSERT_TRUE(nutrition::state().dbConnection.isOpen());
        exec("INSERT INTO childsjtab (sNo, sName, dBirthday, iSex) VALUES ('N1', '李玥', '2020-02-03', 0)");
    }
    void TearDown() override {
        common::closeDatabase();
        nutrition::resetState();
        OwnServerTest::TearDown();
    }
};

// Each search while the server is away says that the connection is gone,
// in the error window without the repair; the first one once it is back
// finds the child.
TEST_F(NutraneServerLoss, WhileTheServerIsStoppedASearchSaysTheConnectionIsGoneWithoutRepair) {
    ScriptedResponder r;
    common::frmSelUser picker(nullptr);
    picker.txtName->setText("李");
    ASSERT_NO_FATAL_FAILURE(stopServer());
    for (const bool reconnectFailed : {false, true}) {
        SCOPED_TRACE(reconnectFailed);
        testsupport::expectConnectionGone(
            testsupport::errorWindowOf(r, [&] { picker.cmdSearch_Click(); }),
            "在frmSelUser 的 cmdSearch_Click中发生如下错误：", reconnectFailed,
            "SELECT id, sNo, sName, iSex, dBirthday, sTel FROM childsjtab WHERE id <> 0 AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|' ORDER BY sName, dBirthday");
        EXPECT_EQ(picker.gridChild->rows(), 1);
    }

    ASSERT_NO_FATAL_FAILURE(startServer());
    const qsizetype windows = r.dialogTitles.size();
    picker.cmdSearch_Click();
    EXPECT_EQ(r.dialogTitles.size(), windows);
    ASSERT_EQ(picker.gridChild->rows(), 2);
    EXPECT_EQ(picker.gridChild->cellText(1, 2), "李玥");
}

// The server came back from a restore that brought another password for the
// database user, and from one that did not bring the database vanto: each
// search, clicked in the picker, says in the error window without the
// repair what the server said and what to do for that cause, not to start
// the server; once the cause is mended, the first search finds the child.
TEST_F(NutraneServerLoss, AReconnectTheServerRefusesIsToldAsWhatTheServerSaidUntilTheCauseIsMended) {
    ScriptedResponder r;
    common::frmSelUser picker(nullptr);
    picker.txtName->setText("李");
    picker.show();
    const QString search =
        "SELECT id, sNo, sName, iSex, dBirthday, sTel FROM childsjtab WHERE id <> 0 AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|' ORDER BY sName, dBirthday";

    ASSERT_NO_FATAL_FAILURE(restartServer());
    ASSERT_NO_FATAL_FAILURE(setVantoPassword("another1"));
    for (int searches = 0; searches < 2; ++searches)
        testsupport::expectConnectionRefused(
            testsupport::errorWindowOf(r, [&] { testsupport::clickOn(picker.cmdSearch); }),
            "在frmSelUser 的 cmdSearch_Click中发生如下错误：", common::ConnectionGone::LogOnRefused, "28000", 1045,
            "Access denied for user 'vanto'@", search);
    EXPECT_EQ(picker.gridChild->rows(), 1);
    ASSERT_NO_FATAL_FAILURE(setVantoPassword(vantoPassword()));
    qsizetype windows = r.dialogTitles.size();
    testsupport::clickOn(picker.cmdSearch);
    EXPECT_EQ(r.dialogTitles.size(), windows);
    ASSERT_EQ(picker.gridChild->rows(), 2);
    EXPECT_EQ(picker.gridChild->cellText(1, 2), "李玥");

    ASSERT_NO_FATAL_FAILURE(takeVantoAway());
    for (int searches = 0; searches < 2; ++searches)
        testsupport::expectConnectionRefused(
            testsupport::errorWindowOf(r, [&] { testsupport::clickOn(picker.cmdSearch); }),
            "在frmSelUser 的 cmdSearch_Click中发生如下错误：", common::ConnectionGone::DatabaseMissing, "42000", 1049,
            "Unknown database 'vanto'", search);
    ASSERT_NO_FATAL_FAILURE(bringVantoBack());
    windows = r.dialogTitles.size();
    testsupport::clickOn(picker.cmdSearch);
    EXPECT_EQ(r.dialogTitles.size(), windows);
    ASSERT_EQ(picker.gridChild->rows(), 2);
    EXPECT_EQ(picker.gridChild->cellText(1, 2), "李玥");
}

}  // namespace
