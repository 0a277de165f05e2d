// pelrico on a database server of the test's own that comes back from a
// restore the program is not told of: a new child's registration, clicked as
// the nurse clicks it, when the server refuses the program's new connection
// and when it is not running at all.
#include "clinic/app/program.h"
#include "clinic/core/state.h"
#include "clinic/register/register.h"
#include "clinic/testing/ownserver.h"
#include "common/childrecords/locks.h"
#include "common/frmUser.h"
#include "registration/variants.h"
#include "testsupport/reconnectcause.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

using testsupport::ScriptedResponder;

const QString kSaved = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");
const QString kWhere = QStringLiteral("在frmUser 的 cmdOK_Click中发生如下错误：");
// A registration begins with the name of the child's lock.
const QString kFirstRead = common::childLockNameStatement();

class PelricoServerLoss : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        registration::installPelricoVariants();
    }
    void TearDown() override {
        clinic::installPelmoraVariants();
        OwnServerTest::TearDown();
    }

    // The registration window with a new child typed in and shown.
    std::unique_ptr<common::frmUser> registrationWindow(const QString& no, const QString& name) {
        auto w = std::make_unique<common::frmUser>(clinic::childFormVariant());
        w->txtNo->setText(no);
        w->txtName->setText(name);
        w->dtBirthday->setDate(QDate(2023, 5, 6));
        w->show();
        return w;
    }
};

// Another password for the database user, the database vanto not restored,
// the server not running: each registration says in the error window
// without the repair what the server said and what to do for that cause,
// or for no server that it is to be started; once the cause is mended, the
// first registration stores the child.
TEST_F(PelricoServerLoss, EachCauseOfAFailedReconnectIsToldAndTheFirstStoreAfterTheMendStores) {
    const QList<testsupport::ReconnectCause> restore = restoreCauses();
    ASSERT_EQ(restore.size(), 2);
    // Each cause with the new child whose registration meets it.
    const struct Case {
        testsupport::ReconnectCause k;
        QString no, name;
    } cases[] = {
        {restore[0], "2024010001", "张喆"},
        {restore[1], "2024010002", "李玥"},
        {{"server stopped", [&] { ASSERT_NO_FATAL_FAILURE(stopServer()); },
          [&] { ASSERT_NO_FATAL_FAILURE(startServer()); }, common::ConnectionGone::NoServer, "", 0, ""},
         "2024010003",
         "王堃"},
    };
    for (const auto& [k, no, name] : cases) {
        SCOPED_TRACE(k.what);
        ScriptedResponder r;
        auto w = registrationWindow(no, name);
        ASSERT_NO_FATAL_FAILURE(k.cause());
        testsupport::expectEachTimeTold(r, k, kWhere, kFirstRead, [&] { testsupport::clickOn(w->cmdOK); });
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();

        ASSERT_NO_FATAL_FAILURE(k.mend());
        const qsizetype windows = r.dialogTitles.size();
        testsupport::clickOn(w->cmdOK);
        EXPECT_EQ(r.texts(), QStringList{kSaved});
        EXPECT_EQ(r.dialogTitles.size(), windows);
        EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo=?", {no}), name);
    }
}

}  // namespace
