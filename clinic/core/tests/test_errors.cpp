#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/testing/connectedtest.h"
#include "common/connect.h"
#include "common/errors.h"
#include "common/frmErr.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "testsupport/errorwindow.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/reconnectcause.h"
#include "testsupport/responder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>

using testsupport::ScriptedResponder;

namespace {

class ErrorReport : public clinic::testing::ConnectedTest {};

TEST_F(ErrorReport, ReportTextIsBuiltLineByLine) {
    EXPECT_EQ(common::errorReportText("modMain", "mainSub1()", "bad thing", "select 1"),
              QString("在modMain 的 mainSub1()中发生如下错误：\r\n"
                      "[错误描述]bad thing\r\n"
                      "\r\n"
                      "[排除方法] 首先建议点上面的“点击修复数据库”，然后再测试一下。\r\n"
                      "\r\n"
                      "[如果仍出现问题] 则把这段信息以及你们的数据库(在服务器端-〉数据库设置-〉导出数据库（仅数据库，不含儿歌...）)发给我们排除。\r\n"
                      "\r\n"
                      "[相关sql]select 1\r\n"));
    EXPECT_TRUE(common::errorReportText("m", "p()", "d", "").endsWith("\r\n[相关sql]\r\n"));
}

TEST_F(ErrorReport, ReportShowsTheWindowAndClosesTheSharedResultSets) {
    auto& st = clinic::state();
    st.lastSql = "select * from appParamTab";
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    st.dbRecordset2.open(st.lastSql, st.dbConnection);
    ScriptedResponder r;
    QString shown;
    bool topMost = false;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        shown = w->reportText;
        EXPECT_EQ(w->txtErr->toPlainText(), QString(w->reportText).replace("\r\n", "\n"));
        topMost = w->windowFlags() & Qt::WindowStaysOnTopHint;
        w->cmdOK->click();
    });
    common::reportError("it failed", "src", "doIt()", "modPub");
    EXPECT_EQ(shown, common::errorReportText("modPub", "doIt()", "it failed", "select * from appParamTab"));
    EXPECT_TRUE(topMost);
    EXPECT_FALSE(st.dbRecordset.isOpen());
    EXPECT_FALSE(st.dbRecordset2.isOpen());
    st.dbRecordset.open("select 1 as x", st.dbConnection);  // opens normally again
    EXPECT_EQ(st.dbRecordset.field("x").toString(), QString("1"));

    common::reportError("in a box", "src", "p()", "m", false);
    EXPECT_EQ(r.texts(), QStringList{"in a box"});
}

TEST_F(ErrorReport, RepairButtonRepairsEveryTableOnTheServer) {
    exec("INSERT INTO appParamTab VALUES ('a','b')");
    ScriptedResponder r;
    bool closedByRepair = false;
    r.onDialog([&](QDialog* d) {
        qobject_cast<common::frmErr*>(d)->cmdDBR->click();
        closedByRepair = !d->isVisible();
    });
    common::reportError("x", "s", "p()", "m");
    EXPECT_TRUE(closedByRepair);
    EXPECT_EQ(r.texts(), (QStringList{"点“确定”开始修复！", "修复数据库成功，您可以继续使用了！"}));
    EXPECT_TRUE(clinic::state().lastSql.startsWith("repair table"));
    // the tables are still there and readable
    EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab"), QString("b"));
}

TEST_F(ErrorReport, RepairWithoutConnectionSaysSoAndKeepsTheWindow) {
    common::closeDatabase();
    ScriptedResponder r;
    bool stillOpen = false;
    r.onDialog([&](QDialog* d) {
        qobject_cast<common::frmErr*>(d)->cmdDBR->click();
        stillOpen = d->isVisible();
    });
    common::reportError("x", "s", "p()", "m");
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(r.texts().size(), 2);
    EXPECT_TRUE(r.texts()[1].startsWith("修复数据库失败："));
}

TEST_F(ErrorReport, RepairOfADatabaseWithoutTables) {
    exec(QString("DROP DATABASE `%1`").arg(dbName()));
    exec(QString("CREATE DATABASE `%1`").arg(dbName()));
    common::connectDatabase("vanto");
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) { qobject_cast<common::frmErr*>(d)->cmdDBR->click(); });
    common::reportError("x", "s", "p()", "m");
    EXPECT_EQ(r.texts(), (QStringList{"点“确定”开始修复！", "修复数据库成功，您可以继续使用了！"}));
}

// The program's connection is lost, and the server answers the new one and
// refuses it: the error window says what the server said and what to do for
// that cause (a log-on, a database missing or not allowed, a reason of the
// server's own), without the repair; once the cause is mended the next
// statement goes through.
TEST_F(ErrorReport, ARefusedReconnectIsToldWithWhatToDoForItsCause) {
    const QString user = dbName() + "_u";
    const QString db = dbName() + "_kg";
    const QString account = QString("'%1'@'127.0.0.1'").arg(user);
    const auto dropBoth = qScopeGuard([&] {
        try {
            exec("DROP USER IF EXISTS " + account);
            exec(QString("DROP DATABASE IF EXISTS `%1`").arg(db));
        } catch (const platform::AppError&) {
        }
    });
    const auto grant = [&] { exec(QString("GRANT ALL PRIVILEGES ON `%1`.* TO %2").arg(db, account)); };
    const auto makeDatabase = [&] {
        exec(QString("CREATE DATABASE `%1`").arg(db));
        exec(QString("CREATE TABLE `%1`.people (sName VARCHAR(50))").arg(db));
        exec(QString("INSERT INTO `%1`.people VALUES ('王小明')").arg(db));
    };
    exec(QString("CREATE USER %1 IDENTIFIED BY 'pw1'").arg(account));
    grant();
    makeDatabase();
    QSettings s(qEnvironmentVariable("VANTO_TESTDB_APP") + "/config/program.ini", QSettings::IniFormat);
    const QString connection = QString("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;"
                                       "pwd=pw1;CHARSET=utf8mb4")
                                   .arg(s.value("database/port").toString(), db, user);
    const testsupport::ReconnectCause cases[] = {
        {"password changed", [&] { exec(QString("ALTER USER %1 IDENTIFIED BY 'pw2'").arg(account)); },
         [&] { exec(QString("ALTER USER %1 IDENTIFIED BY 'pw1'").arg(account)); }, common::ConnectionGone::LogOnRefused,
         "28000", 1045, "Access denied for user"},
        {"database dropped", [&] { exec(QString("DROP DATABASE `%1`").arg(db)); }, makeDatabase,
         common::ConnectionGone::DatabaseMissing, "42000", 1049, "Unknown database"},
        {"database no longer granted",
         [&] { exec(QString("REVOKE ALL PRIVILEGES ON `%1`.* FROM %2").arg(db, account)); }, grant,
         common::ConnectionGone::DatabaseRefused, "42000", 1044, "Access denied for user"},
        {"account locked", [&] { exec(QString("ALTER USER %1 ACCOUNT LOCK").arg(account)); },
         [&] { exec(QString("ALTER USER %1 ACCOUNT UNLOCK").arg(account)); }, common::ConnectionGone::Refused, "HY000",
         4151, "this account is locked"},
    };
    auto& st = clinic::state();
    st.dbConnection.open(connection);
    ScriptedResponder r;
    for (const testsupport::ReconnectCause& k : cases) {
        SCOPED_TRACE(k.what);
        platform::Recordset id;
        id.open("SELECT CONNECTION_ID()", st.dbConnection);
        const QString killed = QString::number(id.field(0).toString().toLongLong());
        id.close();
        k.cause();
        exec("KILL CONNECTION " + killed);

        // What a routine's handler does with the failure of its read.
        const auto readPeople = [&] {
            try {
                st.lastSql = "SELECT sName FROM people";
                st.dbRecordset.open(st.lastSql, st.dbConnection);
                const QString name = st.dbRecordset.field("sName").toString();
                st.dbRecordset.close();
                return name;
            } catch (const platform::AppError& e) {
                common::reportError(e, "readPeople()", "modPub");
                return QString();
            }
        };
        testsupport::expectEachTimeTold(r, k, "在modPub 的 readPeople()中发生如下错误：", "SELECT sName FROM people",
                                        [&] { readPeople(); });
        EXPECT_FALSE(st.dbRecordset.isOpen());

        k.mend();
        const qsizetype windows = r.dialogTitles.size();
        EXPECT_EQ(readPeople(), "王小明");
        EXPECT_EQ(r.dialogTitles.size(), windows);
    }
}

// A connection found lost after the program said nothing on it for a
// while: told as the server letting a silent program go only when that
// silence was longer than the session's bound and the server, reached anew,
// has run since before it; else as today, a server to start or wait for.
TEST_F(ErrorReport, ALostConnectionAfterALongSilenceIsToldAsTheProgramsOwnPause) {
    auto& st = clinic::state();
    const auto uptime = [&] {
        platform::Recordset rs;
        rs.open("SHOW GLOBAL STATUS LIKE 'Uptime'", st.dbConnection);
        return rs.field(1).toString().toLongLong();
    };
    while (uptime() < 3)
        QThread::msleep(200);
    const qint64 upMs = uptime() * 1000;
    const auto lost = [](qint64 silentMs, int bound, long number = 2006, const char* state = "HY000") {
        platform::AppError e(number, "Connection.Execute", "与数据库服务器的连接已断开（SQLSTATE HY000，错误号 2006）：gone",
                             state);
        e.setSilenceBefore(silentMs, bound);
        return e;
    };
    const struct {
        const char* what;
        platform::AppError error;
        int seconds;
    } cases[] = {
        {"silent longer than the session's bound", lost(2400, 2), 2},
        {"silent exactly the bound", lost(2000, 2), 2},
        {"silent a moment less than the bound, the answer heard late", lost(1500, 2), 2},
        {"silent less than the bound", lost(900, 2), 0},
        {"silence not known", lost(-1, 2), 0},
        {"the server started since", lost(upMs + 60000, 2), 0},
        {"no bound of the program's, less than the server's wait_timeout", lost(20000, 0), 0},
        {"refused on the new connection", lost(2400, 2, 1045, "08004"), 0},
        {"no lost connection", lost(2400, 2, 1064, "42000"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::droppedSilentSeconds(c.error), c.seconds);
    }

    // The window: the seconds named, no server to start, no repair.
    ScriptedResponder r;
    st.lastSql = "select release_lock(?) as iReleased";
    const testsupport::ErrorWindowSeen seen =
        testsupport::errorWindowOf(r, [&] { common::reportError(lost(2400, 2), "cmdSaveAll_Click()", "frmSJ"); });
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_EQ(seen.note, "与数据库服务器的连接断开了：这个程序停顿了2秒没有回答（例如电脑卡住了），"
                         "数据库服务器就像对待不说话的程序那样断开了它的连接。数据库服务器一直在运行，"
                         "这不是数据库里的数据出了问题。请按下面的方法处理，然后再试一次。");
    EXPECT_EQ(seen.report,
              "在frmSJ 的 cmdSaveAll_Click()中发生如下错误：\r\n"
              "[错误描述]与数据库服务器的连接已断开（SQLSTATE HY000，错误号 2006）：gone\r\n\r\n"
              "[排除方法] 这个程序停顿了2秒，其间没有和数据库服务器联系，数据库服务器就断开了它的连接"
              "（服务器对很久不说话的程序都这样做）。数据库服务器一直在运行，不用启动它。"
              "请先看上面说的这次操作的结果，然后再做一次刚才的操作：程序会自己重新连接，不用重新启动程序。\r\n\r\n"
              "[相关sql]select release_lock(?) as iReleased\r\n");
    // A server that started since: today's window.
    testsupport::expectConnectionGone(
        testsupport::errorWindowOf(r, [&] { common::reportError(lost(upMs + 60000, 2), "cmdSaveAll_Click()", "frmSJ"); }),
        "在frmSJ 的 cmdSaveAll_Click()中发生如下错误：", false, "select release_lock(?) as iReleased");
}

// The error window that a statement on a closed connection brings: its
// note has the 18 blanks after "请先" that the design gives it, and the
// repair button stands in them, over no character of the note.
TEST_F(ErrorReport, TheRepairButtonStandsInTheNotesEighteenBlanks) {
    platform::setProgramSetting("support/email", "help@example.org");
    common::closeDatabase();
    ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    QStringList cut;
    QRect button;
    testsupport::onErrorWindow(r, seen, [&](common::frmErr* w) {
        w->show();
        cut = testsupport::cutTexts(w);
        button = w->cmdDBR->geometry();
    });
    try {
        clinic::state().dbConnection.execute("select 1");
        ADD_FAILURE() << "a statement ran on a closed connection";
    } catch (const platform::AppError& e) {
        common::reportError(e, "readPeople()", "modPub");
    }
    ASSERT_TRUE(seen.repairOffered);
    EXPECT_EQ(seen.note, "发生一个小错误，请先" + QString(18, ' ') +
                             "，如果还是出现同样问题，请把下面的错误信息以及数据库（在服务器端--数据库设置，点第二个导出的文件）"
                             "发给我们，我们将帮您排除，我们的电子邮件：help@example.org");
    EXPECT_EQ(cut, QStringList());
    EXPECT_EQ(button.size(), QSize(1575 / 15, 300 / 15));
}

}  // namespace

// The error window's controls where they were designed (twips / 15), but
// for what the forms' font needs: the repair button is 300 twips high rather
// than 255, and the note takes the lines its text needs (and no more), the
// report box and "确定" below it moving down and the window growing by as
// much. Both forms of the window, with and without the repair button.
TEST(ErrorWindow, ControlsSitWhereTheyWereDesigned) {
    const struct Case {
        common::frmErr::Repair repair;
        QSize window;
        QRect box;
        QPoint ok;
    } cases[] = {
        {common::frmErr::Repair::Offered, {6030, 4635}, {120, 840, 5655, 3255}, {4320, 4200}},
        {common::frmErr::Repair::NotOffered, {6810, 4695}, {120, 840, 6375, 3135}, {5160, 4200}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.repair == common::frmErr::Repair::Offered ? "with repair" : "without repair");
        common::frmErr w(nullptr, k.repair);
        const QRect note = w.Label1->geometry();
        EXPECT_EQ(note.topLeft(), QPoint(120 / 15, 120 / 15));
        EXPECT_EQ(note.width(), 5775 / 15);
        EXPECT_EQ(note.height(), w.Label1->heightForWidth(note.width()));
        // Two pixels between the note and the box at least; no more when the
        // note does not reach the box's designed place.
        const int grow = std::max(0, note.y() + note.height() + 2 - 840 / 15);
        EXPECT_EQ(w.size(), QSize(k.window.width() / 15, k.window.height() / 15 + grow));
        EXPECT_EQ(w.txtErr->geometry(), QRect(k.box.x() / 15, k.box.y() / 15 + grow, k.box.width() / 15,
                                              k.box.height() / 15));
        EXPECT_EQ(w.cmdOK->geometry(), QRect(k.ok.x() / 15, k.ok.y() / 15 + grow, 1500 / 15, 345 / 15));
        if (k.repair == common::frmErr::Repair::Offered) {
            EXPECT_EQ(w.cmdDBR->size(), QSize(1575 / 15, 300 / 15));
            EXPECT_EQ(w.cmdDBR->y(), 0);
        } else {
            EXPECT_EQ(w.cmdDBR, nullptr);
        }
    }
}
