// nutrane on a database server of the test's own, stopped while the child
// picker is open: the program is not told.
#include "common/connect.h"
#include "nutrition/core/frmSelUser.h"
#include "nutrition/core/state.h"
#include "platform/grid/grid.h"
#include "testsupport/errorwindow.h"
#include "testsupport/ownserver.h"
#include "testsupport/responder.h"

#include <QLineEdit>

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
    nutrition::frmSelUser picker(nullptr);
    picker.txtName->setText("李");
    ASSERT_NO_FATAL_FAILURE(stopServer());
    for (const bool reconnectFailed : {false, true}) {
        SCOPED_TRACE(reconnectFailed);
        testsupport::expectConnectionGone(
            testsupport::errorWindowOf(r, [&] { picker.cmdSearch_Click(); }),
            "在frmSelUser 的 cmdSearch_Click中发生如下错误：", reconnectFailed,
            "select * from childsjtab where id<>0 and sName like concat('%',?,'%') escape '|' order by sName,dBirthday");
        EXPECT_EQ(picker.gridChild->rows(), 1);
    }

    ASSERT_NO_FATAL_FAILURE(startServer());
    const qsizetype windows = r.dialogTitles.size();
    picker.cmdSearch_Click();
    EXPECT_EQ(r.dialogTitles.size(), windows);
    ASSERT_EQ(picker.gridChild->rows(), 2);
    EXPECT_EQ(picker.gridChild->cellText(1, 2), "李玥");
}

}  // namespace
