// pelrico on a database server of the test's own that comes back from a
// restore the program is not told of: a new child's registration, clicked as
// the nurse clicks it, when the server refuses the program's new connection
// and when it is not running at all.
#include "clinic/app/program.h"
#include "clinic/core/state.h"
#include "clinic/register/register.h"
#include "clinic/testing/ownserver.h"
#include "common/frmUser.h"
#include "registration/variants.h"
#include "testsupport/errorwindow.h"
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
const QString kFirstRead = QStringLiteral("SELECT sName, dBirthday FROM childsjtab WHERE sNo = ?");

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
    const struct Case {
        const char* what;
        std::function<void()> cause, mend;
        common::ConnectionGone gone;
        const char* state;
        long number;
        const char* words;
        const char* no;
        const char* name;
    } cases[] = {
        {"another password",
         [&] {
             ASSERT_NO_FATAL_FAILURE(restartServer());
             ASSERT_NO_FATAL_FAILURE(setVantoPassword("another1"));
         },
         [&] { ASSERT_NO_FATAL_FAILURE(setVantoPassword(vantoPassword())); }, common::ConnectionGone::LogOnRefused,
         "28000", 1045, "Access denied for user 'vanto'@", "2024010001", "张喆"},
        {"vanto not restored", [&] { ASSERT_NO_FATAL_FAILURE(takeVantoAway()); },
         [&] { ASSERT_NO_FATAL_FAILURE(bringVantoBack()); }, common::ConnectionGone::DatabaseMissing, "42000", 1049,
         "Unknown database 'vanto'", "2024010002", "李玥"},
        {"server stopped", [&] { ASSERT_NO_FATAL_FAILURE(stopServer()); },
         [&] { ASSERT_NO_FATAL_FAILURE(startServer()); }, common::ConnectionGone::NoServer, "", 0, "", "2024010003",
         "王堃"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScriptedResponder r;
        auto w = registrationWindow(k.no, k.name);
        ASSERT_NO_FATAL_FAILURE(k.cause());
        for (int store = 0; store < 2; ++store) {
            SCOPED_TRACE(store);
            const testsupport::ErrorWindowSeen seen =
                testsupport::errorWindowOf(r, [&] { testsupport::clickOn(w->cmdOK); });
            if (k.gone == common::ConnectionGone::NoServer)
                testsupport::expectConnectionGone(seen, kWhere, store == 1, kFirstRead);
            else
                testsupport::expectConnectionRefused(seen, kWhere, k.gone, k.state, k.number, k.words, kFirstRead);
        }
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();

        ASSERT_NO_FATAL_FAILURE(k.mend());
        const qsizetype windows = r.dialogTitles.size();
        testsupport::clickOn(w->cmdOK);
        EXPECT_EQ(r.texts(), QStringList{kSaved});
        EXPECT_EQ(r.dialogTitles.size(), windows);
        EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo=?", {QString(k.no)}), k.name);
    }
}

}  // namespace
