// The database server dies in the middle of a save: the error window, no
// success text, the rows written before it whole; the program goes on, says
// that the connection is gone while the server is away, and once the server
// is back the next save connects again and stores. A server restarted
// while the program is idle costs a look-up nothing.
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/gradepages.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/core/state.h"
#include "clinic/register/register.h"
#include "common/childrecords/childchange.h"
#include "common/frmUser.h"
#include "clinic/testing/ownserver.h"
#include "common/frmErr.h"
#include "testsupport/errorwindow.h"
#include "platform/db/recordset.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

using testsupport::ScriptedResponder;

const QString kChild = QStringLiteral("C2001");
const QDate kCheckDate(2021, 3, 20);
const QString kLost = QStringLiteral("与数据库服务器的连接已断开（SQLSTATE ");
const QString kStillLost = QStringLiteral("与数据库服务器的连接已断开，重新连接没有成功（SQLSTATE ");
// A save begins with the read of its child's sex and birthday, by which it
// asks about a measurement no child can have before it takes the child's lock.
const QString kFirstStatementOfASave = QStringLiteral("select iSex,dBirthday from childsjtab where sNo=?");

class ServerLoss : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        loadDemoWithChild(kChild);
        clinic::AppState& st = clinic::state();
        st.whModel = 1;
        st.yingYangModel = 1;
        clinic::loadHealthItems();
    }

    // Every error window is answered "确定"; its first line and the
    // description's two lines are kept.
    void catchReports(ScriptedResponder& r, int windows) {
        for (int i = 0; i < windows; ++i)
            r.onDialog([this](QDialog* d) {
                if (auto* w = qobject_cast<common::frmErr*>(d))
                    reports << w->reportText.section("\r\n", 0, 2);
                d->reject();
            });
    }
    QStringList reports;

    // The child's check-up typed into the entry window: height 76, weight 10.
    void enterCheckup(ScriptedResponder& r, clinic::frmSJ& w) {
        w.Form_Load();
        w.show();
        w.dtCheckDate->setDate(kCheckDate);
        checkuptest::pick(r, w, kChild);
        checkuptest::type(w.gridSZFY, 1, 2, "76");
        checkuptest::type(w.gridSZFY, 2, 2, "10");
    }

    // The check-up's rows as stored: item=value for height and weight, the
    // other items by id.
    QStringList stored() {
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT iSmallItemID, sValue FROM checkbodysjtab WHERE sNo=? AND dCheckTime=? ORDER BY id", admin,
                {kChild, kCheckDate});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const QString item = rs.field(0).toString();
            out << (item == "1" || item == "2" ? item + "=" + rs.field(1).toString() : item);
        }
        return out;
    }
};

TEST_F(ServerLoss, ACheckupSaveThatLosesTheServerIsReportedAndTheNextSaveStores) {
    ScriptedResponder r;
    clinic::frmSJ w;
    ASSERT_NO_FATAL_FAILURE(enterCheckup(r, w));
    w.gridYFJZ->setCurrentCell(2, 1);
    w.gridYFJZ_DblClick();
    const QString given = w.gridYFJZ->cellTag(2, 1);
    ASSERT_FALSE(given.isEmpty());

    // The vaccinations are stored last: the server dies while the save waits
    // to write them (the copy of the child's row, a read, has passed).
    catchReports(r, 2);
    killDuring("jk_yfjz_tab", [&] { w.cmdSaveAll->click(); }, Lock::Read);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("在frmSJ 的 cmdSaveAll_Click()中发生如下错误：\r\n[错误描述]" + kLost))
        << reports[0].toStdString();
    EXPECT_FALSE(r.texts().contains("保存成功！"));

    // The window still answers; while the server is away a save says that
    // the connection is gone.
    EXPECT_TRUE(w.isVisible());
    w.cmdSaveAll->click();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains(kStillLost)) << reports[1].toStdString();
    EXPECT_FALSE(r.texts().contains("保存成功！"));

    ASSERT_NO_FATAL_FAILURE(startServer());
    // The save's journal row is left with the rows it wrote, to be undone as
    // the report said.
    EXPECT_TRUE(reports[0].endsWith("\r\n这次体检没有保存；数据库服务器恢复后，已写入的部分会被撤销。请重新保存。"))
        << reports[0].toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab WHERE sNo=?", {kChild}), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM jk_yfjz_tab WHERE sNo=?", {kChild}), "0");

    // The next save undoes them first, then stores the check-up whole.
    w.cmdSaveAll->click();
    EXPECT_TRUE(r.texts().contains("保存成功！")) << r.texts().join("|").toStdString();
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(stored(), (QStringList{"1=76", "2=10", "9999", "3", "4", "5"}));
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo=?", {kChild}), given);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjundotab"), "0");
}

// The server dies half-way through the check-up's rows, as a stored
// check-up is replaced: the rows cannot be put back at once, and the report
// says that the stored check-up comes back once the server is back.
TEST_F(ServerLoss, ACheckupSaveCutShortSaysTheStoredOneComesBack) {
    ScriptedResponder r;
    clinic::frmSJ w;
    ASSERT_NO_FATAL_FAILURE(enterCheckup(r, w));
    w.cmdSaveAll->click();
    ASSERT_TRUE(r.texts().contains("保存成功！"));
    const QStringList whole = stored();
    ASSERT_EQ(whole, (QStringList{"1=76", "2=10", "9999", "3", "4", "5"}));

    // Saved again over the stored one (the overwrite question answered yes);
    // the weight's advice is a new phrase, and the server dies as the save
    // learns it, after the height's row.
    checkuptest::type(w.gridSZFY, 2, 2, "11");
    w.gridSZFY->setCurrentCell(2, 5);
    ASSERT_TRUE(w.gridSZFY->editCell(2, 5));
    auto* advice = qobject_cast<QComboBox*>(w.gridSZFY->editor());
    ASSERT_NE(advice, nullptr);
    advice->setEditText("多喝牛奶");
    w.gridSZFY->commitEditor();
    catchReports(r, 1);
    killDuring("checkbodysmalliteminfotab", [&] { w.cmdSaveAll->click(); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("在frmSJ 的 cmdSaveAll_Click()中发生如下错误：\r\n[错误描述]" + kLost))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].endsWith("\r\n这次体检没有保存；数据库服务器恢复后，原来保存的体检记录会恢复原样。请重新保存。"))
        << reports[0].toStdString();
    EXPECT_EQ(r.texts().count("保存成功！"), 1);

    // Half written, with the save's journal row and its copy of the whole.
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(stored(), QStringList{"1=76"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab WHERE sNo=?", {kChild}), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjundotab WHERE sNo=?", {kChild}), "6");
    w.cmdSaveAll->click();
    EXPECT_EQ(r.texts().count("保存成功！"), 2) << r.texts().join("|").toStdString();
    EXPECT_EQ(stored(), (QStringList{"1=76", "2=11", "9999", "3", "4", "5"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=2 AND sInfo='多喝牛奶'"), "1");
}

// The register row is the one statement of the store: the server dies while
// the insert waits, after the checks of the card number and name have read.
TEST_F(ServerLoss, AChildsStoreThatLosesTheServerIsReportedAndTheNextStoreStores) {
    const QString saved = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");
    ScriptedResponder r;
    common::frmUser w(clinic::childFormVariant());
    w.txtNo->setText("2024010001");
    w.txtName->setText("张喆");
    w.dtBirthday->setDate(QDate(2023, 5, 6));
    catchReports(r, 2);
    killDuring("childsjtab", [&] { w.cmdOK->click(); }, Lock::Read);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("在frmUser 的 cmdOK_Click中发生如下错误：\r\n[错误描述]" + kLost))
        << reports[0].toStdString();
    EXPECT_FALSE(r.texts().contains(saved));
    EXPECT_NE(w.result(), QDialog::Accepted);

    w.cmdOK->click();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains(kStillLost)) << reports[1].toStdString();

    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab WHERE sNo='2024010001'"), "0");
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{saved});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo='2024010001'"), "张喆");
}

TEST_F(ServerLoss, ACatalogueChangeThatLosesTheServerIsReportedAndTheNextChangeStores) {
    ScriptedResponder r;
    catchReports(r, 1);
    killDuring("checkbodysmalliteminfotab", [] { clinic::addOrUpdateSmallInfo("多喝水", 13, 0); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("addOrUpdateSmallInfo()中发生如下错误：\r\n[错误描述]" + kLost))
        << reports[0].toStdString();
    EXPECT_FALSE(r.texts().contains("加入成功！"));

    ASSERT_NO_FATAL_FAILURE(startServer());
    clinic::addOrUpdateSmallInfo("多喝水", 13, 0);
    EXPECT_EQ(r.texts(), QStringList{"加入成功！"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=13 AND sInfo='多喝水'"), "1");
}

// The server stopped while the program runs: each check-up save says that
// the connection is gone, in the error window without the repair and with
// the advice for a server away; the first save once it is back stores.
TEST_F(ServerLoss, WhileTheServerIsStoppedASaveSaysTheConnectionIsGoneWithoutRepair) {
    ScriptedResponder r;
    clinic::frmSJ w;
    ASSERT_NO_FATAL_FAILURE(enterCheckup(r, w));
    ASSERT_NO_FATAL_FAILURE(stopServer());
    for (const bool reconnectFailed : {false, true}) {
        SCOPED_TRACE(reconnectFailed);
        testsupport::expectConnectionGone(testsupport::errorWindowOf(r, [&] { w.cmdSaveAll->click(); }),
                                          "在frmSJ 的 cmdSaveAll_Click()中发生如下错误：", reconnectFailed,
                                          kFirstStatementOfASave);
        EXPECT_FALSE(r.texts().contains("保存成功！"));
    }

    ASSERT_NO_FATAL_FAILURE(startServer());
    const qsizetype windows = r.dialogTitles.size();
    w.cmdSaveAll->click();
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(r.dialogTitles.size(), windows);
    EXPECT_EQ(stored(), (QStringList{"1=76", "2=10", "9999", "3", "4", "5"}));
}

// The server came back from a restore that brought another password for the
// database user, and then from one that did not bring the database vanto:
// each save, clicked as the nurse clicks it, says in the error window
// without the repair what the server said and what to do for that cause,
// not to start the server; once the cause is mended, the first save stores.
TEST_F(ServerLoss, AReconnectTheServerRefusesIsToldAsWhatTheServerSaidUntilTheCauseIsMended) {
    ScriptedResponder r;
    clinic::frmSJ w;
    ASSERT_NO_FATAL_FAILURE(enterCheckup(r, w));
    const QString where = "在frmSJ 的 cmdSaveAll_Click()中发生如下错误：";
    const QString firstRead = kFirstStatementOfASave;
    const auto expectRefusedSaves = [&](common::ConnectionGone cause, const QString& state, long number,
                                        const QString& words) {
        // The save whose first statement finds the connection gone, and the
        // next one, which connects again first.
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            testsupport::expectConnectionRefused(
                testsupport::errorWindowOf(r, [&] { testsupport::clickOn(w.cmdSaveAll); }), where, cause, state,
                number, words, firstRead);
        }
        EXPECT_FALSE(r.texts().contains("保存成功！"));
    };

    ASSERT_NO_FATAL_FAILURE(restartServer());
    ASSERT_NO_FATAL_FAILURE(setVantoPassword("another1"));
    expectRefusedSaves(common::ConnectionGone::LogOnRefused, "28000", 1045, "Access denied for user 'vanto'@");
    ASSERT_NO_FATAL_FAILURE(setVantoPassword(vantoPassword()));
    const qsizetype windows = r.dialogTitles.size();
    testsupport::clickOn(w.cmdSaveAll);
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(r.dialogTitles.size(), windows);
    EXPECT_EQ(stored(), (QStringList{"1=76", "2=10", "9999", "3", "4", "5"}));

    r.messages.clear();
    ASSERT_NO_FATAL_FAILURE(takeVantoAway());
    // The weight typed is rated at once: the rating's reads meet the missing
    // database first, and each says so.
    testsupport::expectErrorWindows(r, {"在mod_jk_tj 的 getWeightRate()中发生如下错误：",
                                        "在modSJET 的 getWHInfo_SJ()中发生如下错误："});
    checkuptest::type(w.gridSZFY, 2, 2, "11");
    expectRefusedSaves(common::ConnectionGone::DatabaseMissing, "42000", 1049, "Unknown database 'vanto'");
    ASSERT_NO_FATAL_FAILURE(bringVantoBack());
    testsupport::clickOn(w.cmdSaveAll);
    EXPECT_TRUE(r.texts().contains("保存成功！")) << r.texts().join("|").toStdString();
    EXPECT_EQ(stored(), (QStringList{"1=76", "2=11", "9999", "3", "4", "5"}));
}

// The server was restarted while the program sat idle, holding a
// connection the server no longer knows. The first look-up, the child
// picker's search, runs once more on a new connection and finds the child
// without an error window; a store whose first statement meets the dropped
// connection is reported as before and not run again, and the next one
// stores.
TEST_F(ServerLoss, AfterARestartALookUpFindsTheChildAndAStoreIsReportedNotRepeated) {
    ScriptedResponder r;
    clinic::frmSJ w;
    w.Form_Load();
    w.show();
    ASSERT_NO_FATAL_FAILURE(restartServer());
    checkuptest::pick(r, w, kChild);
    EXPECT_EQ(w.txtName->text(), "王小明");
    EXPECT_EQ(w.txtNo->text(), kChild);
    EXPECT_EQ(r.dialogTitles.size(), 1);  // the picker only
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();

    ASSERT_NO_FATAL_FAILURE(restartServer());
    catchReports(r, 1);
    clinic::addOrUpdateSmallInfo("多喝水", 13, 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("addOrUpdateSmallInfo()中发生如下错误：\r\n[错误描述]" + kLost))
        << reports[0].toStdString();
    EXPECT_FALSE(r.texts().contains("加入成功！"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=13 AND sInfo='多喝水'"), "0");

    clinic::addOrUpdateSmallInfo("多喝水", 13, 0);
    EXPECT_EQ(r.texts(), QStringList{"加入成功！"});
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=13 AND sInfo='多喝水'"), "1");
}

}  // namespace
