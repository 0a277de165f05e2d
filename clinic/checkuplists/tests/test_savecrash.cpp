// A check-up save cut short by the server's death (kill -9, as a crash or a
// power cut) before each of its statements in turn: after a restart of the
// server and of the program, the check-up and the vaccinations are the ones
// stored before or the new ones whole, and the history lists nothing half
// written. Also the putting back itself cut short at each of its statements,
// and a program that was not restarted.
#include "clinic/checkuplists/tests/savecrash.h"

#include "clinic/checkuplists/frmTJGZ.h"
#include "platform/base/apperror.h"
#include "testsupport/errorwindow.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"

#include <thread>

namespace {

using namespace savecrashtest;

class EveryStatement : public SaveCrash, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryStatement, AKillBeforeAnyStatementLeavesTheStoredCheckupOrTheNewOneWhole) {
    killBeforeEveryStatement(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Checkups, EveryStatement, ::testing::Values(Kind::New, Kind::Replaced, Kind::Moved), kindName);

// The putting back of a save cut short is cut short itself, at each of its
// statements in turn, at the start after the crash: the next start finishes
// it. The save had moved a stored check-up to another date and changed its
// vaccinations, and was cut short just before its end.
TEST_F(SaveCrash, APuttingBackCutShortAtAnyStatementIsFinishedByTheNextStart) {
    const int commits = indexOf(statementsOfSave(Kind::Moved), "delete from checkbodysjsavetab");
    ASSERT_GT(commits, 0);
    const QString d1 = kFirstDate.toString("MM-dd");
    const QStringList before = {d1 + " 1=70", d1 + " 2=9", d1 + " 9999", d1 + " 3", d1 + " 4", d1 + " 5"};
    const QStringList listed = {kChild + "|" + kFirstDate.toString("yyyy-MM-dd")};

    // The statements of the putting back, as a start runs them.
    QStringList statements;
    EXPECT_EQ(crashSave(Kind::Moved, commits), kReplacedNotSaved.mid(2));
    common::closeDatabase();
    clinic::resetState();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(startProgram([&](const QString& sql) { statements << sql; }));
    ASSERT_GT(indexOf(statements, "insert into checkbodysjtab"), 0);
    ASSERT_GT(indexOf(statements, "insert into jk_yfjz_tab"), 0);

    // Once the putting back has let its lock go, what follows (the
    // session's own limits given back) cuts nothing short.
    int finished = 0;
    for (int at = indexOf(statements, "select release_lock"); at > 0; at = indexOf(statements, "select release_lock", at))
        finished = at;
    ASSERT_GT(finished, 0);
    for (int m = 1; m <= statements.size(); ++m) {
        const std::string at = std::to_string(m) + ": " + statements[m - 1].left(90).toStdString();
        SCOPED_TRACE(at);
        EXPECT_EQ(crashSave(Kind::Moved, commits), kReplacedNotSaved.mid(2));
        common::closeDatabase();
        clinic::resetState();
        ASSERT_NO_FATAL_FAILURE(startServer());
        {
            // The start whose putting back is cut short: each of its error
            // windows says that the connection is gone.
            ScriptedResponder r;
            r.onAnyErrorWindow([](QDialog* d) {
                auto* w = qobject_cast<common::frmErr*>(d);
                ASSERT_TRUE(w);
                EXPECT_TRUE(w->reportText.section("\r\n", 1, 1).startsWith("[错误描述]与数据库服务器的连接已断开"))
                    << w->reportText.toStdString();
                EXPECT_EQ(w->cmdDBR, nullptr);
            });
            atStatement(m, [this] { killServer(); }, [] {
                clinic::registerCatalogue();
                clinic::registerCheckupEntry();
                clinic::Main();
            });
            if (m <= finished)
                EXPECT_TRUE(r.dialogTitles.contains("错误报告")) << r.dialogTitles.join("|").toStdString();
        }
        common::closeDatabase();
        clinic::resetState();
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        Outcome o;
        readOutcome(o);
        EXPECT_EQ(o.rows, before);
        EXPECT_EQ(o.vaccinations, oldVaccinations);
        EXPECT_EQ(o.history, listed);
    }
}

// The server is back and the program was not restarted. While the save is
// open (a program holds its lock, as while it runs), the history, the
// follow-up list and the report leave the half-written check-up out; once
// nobody runs it, each of them puts the stored check-up back first.
TEST_F(SaveCrash, AProgramNotRestartedNeverShowsAHalfSavedCheckup) {
    exec("DELETE FROM jk_month_tj");
    exec("INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES (14, '14个月', 1)");
    const int firstRow = firstNewRowOfSave(Kind::Replaced);
    ASSERT_GT(firstRow, 0);
    const QString d1 = kFirstDate.toString("MM-dd");
    const QStringList before = {d1 + " 1=70", d1 + " 2=9", d1 + " 9999", d1 + " 3", d1 + " 4", d1 + " 5"};
    const auto followUp = [] {
        clinic::frmTJGZ f(nullptr, kFirstDate);
        f.show();
        clickThroughWindow(f.cmdSearch);
        QStringList due;
        for (int r = 1; r < f.gridChild->rows(); ++r)
            due << f.gridChild->cellText(r, 1) + "|" + f.gridChild->cellText(r, 8) + "|" + f.gridChild->cellText(r, 9);
        return due;
    };

    // Killed after the first row of the new check-up.
    QString saveId;
    {
        platform::Connection other;
        ASSERT_NO_FATAL_FAILURE(cutShortWithItsLockHeld(firstRow + 1, other, saveId));

        ScriptedResponder r;
        EXPECT_EQ(historyLines(), QStringList{});
        EXPECT_EQ(followUp(), QStringList{kChild + "||2021-03"});
        EXPECT_EQ(clinic::studentOneReport_SJ1(kFirstDate, kChild), QString());
        // The two lists say whose check-up they left out, the report why it
        // made none.
        const QString leftOut = "编(卡)号为" + kChild +
                                "的儿童的记录正在别处修改，还没有完成，这次没有列出正在修改的体检记录。请稍后再查询。";
        EXPECT_EQ(r.texts(),
                  QStringList({leftOut, leftOut, "这次体检正在别处保存，数据还不完整，没有生成报告。请稍后再试。"}));
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
        EXPECT_EQ(storedRows(), QStringList{d1 + " 1=76"});
    }
    // Nobody runs the save any more: its lock went with the connection. The
    // server lets it go as it handles the closed connection's quit, a moment
    // after the close returned; until then the check-up is still left out.
    ASSERT_NO_FATAL_FAILURE(waitUntilLockIsFree(common::childLockName(kChild)));
    ScriptedResponder r;
    EXPECT_EQ(followUp(), QStringList{});
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo=?", {kChild}), oldVaccinations);
    EXPECT_EQ(historyLines(), QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")});
    EXPECT_TRUE(clinic::studentOneReport_SJ1(kFirstDate, kChild).contains("身长：</b>70cm"));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
}

// A save cut short whose lock is still held (the program that ran it hangs,
// or its machine lost power and the server has not yet let its connection
// go) is put back once the lock is let go: the check-up rows of its dates and
// the child's vaccinations become what it had copied. A save of that child
// meanwhile, on the same date or another, would be undone by that putting
// back after it was told as saved: it is refused, says why and stores
// nothing. Once the lock is free the save stores the check-up, and it stays.
TEST_F(SaveCrash, ASaveOfAChildWhoseSaveIsStillHeldElsewhereIsRefusedAndStoresNothing) {
    const int firstRow = firstNewRowOfSave(Kind::Replaced);
    ASSERT_GT(firstRow, 0);
    const QString d1 = kFirstDate.toString("MM-dd"), d2 = kMovedDate.toString("MM-dd");
    const QStringList before = {d1 + " 1=70", d1 + " 2=9", d1 + " 9999", d1 + " 3", d1 + " 4", d1 + " 5"};
    const QString kStillHeld = "该儿童的体检正在别处保存，还没有完成，这次没有保存。请稍后再试。";
    // A check-up of height 80 and weight 11 with the first two vaccines
    // given, saved from a new entry window: what the program said.
    const auto saveAnother = [this](const QDate& date) {
        ScriptedResponder r;
        clinic::frmSJ w;
        w.Form_Load();
        w.show();
        w.dtCheckDate->setDate(date);
        checkuptest::pick(r, w, kChild);
        QStringList reports;
        r.onDialog([&reports](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                reports << e->reportText;
            d->reject();
        });
        checkuptest::type(w.gridSZFY, 1, 2, "80");
        checkuptest::type(w.gridSZFY, 2, 2, "11");
        const QList<QPoint> cells = vaccineCells(w);
        for (int i = 0; i < 2 && i < cells.size(); ++i)
            if (w.gridYFJZ->cellBackColor(cells[i].y(), cells[i].x()) != QColor(0, 0, 255))
                toggleVaccine(w, cells[i]);
        clickThroughWindow(w.cmdSaveAll);
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
        return r.texts();
    };

    // A save cut short whose lock is held for the program that lost power;
    // this program starts after that.
    QString saveId;
    {
        platform::Connection other;
        ASSERT_NO_FATAL_FAILURE(cutShortWithItsLockHeld(firstRow + 1, other, saveId));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        // Each save waits a second for the lock, then gives up.
        clinic::state().childLockWaitSeconds = 1;
        for (const QDate& date : {kFirstDate, kMovedDate}) {
            SCOPED_TRACE(date.toString("yyyy-MM-dd").toStdString());
            EXPECT_EQ(saveAnother(date), QStringList{kStillHeld});
            EXPECT_EQ(storedRows(), QStringList{d1 + " 1=76"});
            EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo=?", {kChild}), oldVaccinations);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "1");
        }
    }
    ASSERT_NO_FATAL_FAILURE(waitUntilLockIsFree(common::childLockName(kChild)));
    // The save once nobody holds the other one: the other is put back first,
    // and this one stays whole through every list read after it.
    EXPECT_EQ(saveAnother(kMovedDate), QStringList{"保存成功！"});
    const QStringList after = before + QStringList{d2 + " 1=80", d2 + " 2=11", d2 + " 9999", d2 + " 3", d2 + " 4",
                                                   d2 + " 5"};
    Outcome o;
    readOutcome(o);
    EXPECT_EQ(o.rows, after);
    EXPECT_EQ(o.vaccinations, newVaccinations);
    EXPECT_EQ(o.history, (QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd"),
                                      kChild + "|" + kMovedDate.toString("yyyy-MM-dd")}));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_EQ(storedRows(), after);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo=?", {kChild}), newVaccinations);
}

// The history listed a check-up before a save of it began elsewhere, and
// that save is cut short with its lock still held (its machine lost power;
// the server has not yet let its connection go). Putting the save back once
// the lock is free would bring the check-up back after a delete told as
// done: the delete is refused and deletes nothing. Once the lock is free the
// delete takes the check-up that was put back, and it stays gone.
TEST_F(SaveCrash, ADeleteOfACheckupWhoseSaveIsStillHeldElsewhereIsRefused) {
    const int firstRow = firstNewRowOfSave(Kind::Replaced);
    ASSERT_GT(firstRow, 0);
    const QString d1 = kFirstDate.toString("MM-dd");
    const QString kAsk = "确认要删除此次体检数据吗？删除后无法恢复。";
    clinic::frmTJH h;
    h.show();
    clickThroughWindow(h.cmdSearch);
    ASSERT_EQ(h.gridChild->rows(), 2);
    const auto pressDelete = [&h] {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::Yes);
        testsupport::clickCellInWindow(*h.gridChild, 1, 2);
        clickThroughWindow(h.cmdDel);
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
        return r.texts();
    };

    QString saveId;
    {
        platform::Connection other;
        ASSERT_NO_FATAL_FAILURE(cutShortWithItsLockHeld(firstRow + 1, other, saveId));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        // Each save waits a second for the lock, then gives up.
        clinic::state().childLockWaitSeconds = 1;
        EXPECT_EQ(pressDelete(), (QStringList{kAsk, "该儿童的体检正在别处保存，还没有完成，这次没有删除。请稍后再试。"}));
        EXPECT_EQ(h.gridChild->rows(), 2);
        EXPECT_EQ(storedRows(), QStringList{d1 + " 1=76"});
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "1");
    }
    ASSERT_NO_FATAL_FAILURE(waitUntilLockIsFree(common::childLockName(kChild)));
    // The check-up the cut-short save replaced was stored anew after the
    // list was read: the delete asks first (and is told yes).
    EXPECT_EQ(pressDelete(), (QStringList{kAsk, "该儿童的这次体检记录在本窗口读出以后，已在别处修改过，是否仍要删除？", "删除成功！"}));
    EXPECT_EQ(h.gridChild->rows(), 1);
    EXPECT_EQ(storedRows(), QStringList{});
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_EQ(storedRows(), QStringList{});
    EXPECT_EQ(historyLines(), QStringList{});
}

// The server is killed in the middle of a statement that deletes many rows,
// as a crash can come at any moment: at the next start the table reads as a
// whole (the server checks it in full as it opens it, and repairs it), and
// the program's start-up and history read it without an error.
TEST_F(SaveCrash, ATableCutShortInTheMiddleOfADeleteReadsWholeAtTheNextStart) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) "
         "SELECT '2021-03-20' - INTERVAL (seq MOD 50) DAY, CONCAT('K', seq MOD 300), seq MOD 7, '1', 1 "
         "FROM seq_1_to_3000");
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) SELECT CONCAT('K', seq), CONCAT('儿童', seq), 1, "
         "'2020-01-15' FROM seq_0_to_299");
    const QString cs = adminConnectionString();
    std::thread deleting([cs] {
        try {
            platform::Connection c;
            c.open(cs);
            c.execute("DELETE FROM checkbodysjtab WHERE SLEEP(0.002) = 0");
        } catch (const platform::AppError&) {
        }
    });
    // Killed once it has deleted rows for a second.
    for (int i = 0; i < 300; ++i) {
        if (scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'DELETE FROM checkbodysjtab%' "
                   "AND TIME_MS > 1000") == "1")
            break;
        QThread::msleep(20);
    }
    ASSERT_NO_FATAL_FAILURE(killServer());
    deleting.join();
    common::closeDatabase();
    clinic::resetState();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(startProgram());

    // Rows read through the keys are the rows there are.
    const QString rows = scalar("SELECT COUNT(*) FROM checkbodysjtab IGNORE INDEX (PRIMARY, idx_checkbodysjtab_sno, "
                                "idx_checkbodysjtab_time, idx_checkbodysjtab_item) WHERE sValue = '1'");
    EXPECT_GT(rows.toInt(), 0);
    EXPECT_LT(rows.toInt(), 3000);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab FORCE INDEX (idx_checkbodysjtab_sno) WHERE sNo > ''"), rows);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab"), rows);
    platform::Connection admin;
    admin.open(adminConnectionString());
    platform::Recordset check;
    check.open("CHECK TABLE checkbodysjtab EXTENDED", admin);
    for (; !check.eof(); check.moveNext())
        EXPECT_EQ(check.field(2).toString() + " " + check.field(3).toString(), "status OK");
    const QString lines = scalar("SELECT COUNT(*) FROM (SELECT 1 FROM checkbodysjtab c INNER JOIN childsjtab h "
                                 "ON c.sNo = h.sNo GROUP BY c.dCheckTime, h.sNo) s");
    ScriptedResponder r;
    EXPECT_EQ(historyLines().size(), lines.toInt());
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
}

}  // namespace

namespace {

// The save's connection killed (KILL CONNECTION, as a server's administrator
// or a network does it) before each of the save's reads: before the child's
// lock is taken the read runs again on a new connection and the save goes on;
// once it is taken, the save ends there as cut short, never with a second try
// on a connection without the lock. What it was told, what is stored after
// the putting back, and the lock free for the next program.
TEST_F(SaveCrash, ASaveWhoseConnectionIsKilledBeforeAReadNeverGoesOnWithoutItsLock) {
    const QStringList statements = statementsOfSave(Kind::Replaced);
    const int locks = indexOf(statements, "select get_lock");
    ASSERT_GT(locks, 0);
    const QString d1 = kFirstDate.toString("MM-dd");
    const QStringList before = savedRows(d1, false), after = savedRows(d1, true);
    platform::Connection admin;
    admin.open(adminConnectionString());
    const auto killProgramsConnection = [&] { killProgramsConnections(admin); };
    for (int n = 1; n <= statements.size(); ++n) {
        if (!statements[n - 1].startsWith("select"))
            continue;
        const std::string at = std::to_string(n) + ": " + statements[n - 1].left(80).toStdString();
        SCOPED_TRACE(at);
        ReadyToSave s;
        ASSERT_NO_FATAL_FAILURE(readyToSave(s));
        const QStringList& reports = s.reports;
        atStatement(n, killProgramsConnection, [&] { clickThroughWindow(s.w.cmdSaveAll); });
        const bool saved = s.r.texts().contains("保存成功！");
        EXPECT_EQ(scalar("SELECT IS_FREE_LOCK(?)", {common::childLockName(kChild)}), "1");
        const QStringList stored = storedRows();
        Outcome o;
        ASSERT_NO_FATAL_FAILURE(startProgram());
        readOutcome(o);
        QStringList said;
        for (const QString& report : reports)
            said << report.section("\r\n", 1, 1);
        std::cout << at << "\n    said: " << (saved ? "保存成功！" : said.join(" / ").toStdString())
                  << "\n    stored after the putting back: " << o.rows.join(", ").toStdString() << "\n";
        // Before the lock, and at the lock's release after the last change,
        // the save is whole; anywhere between, it is put back.
        const bool goesOn = n < locks || statements[n - 1].startsWith("select release_lock");
        EXPECT_EQ(saved, goesOn);
        EXPECT_EQ(reports.size(), goesOn ? 0 : 1) << reports.join("\n").toStdString();
        EXPECT_EQ(o.rows, goesOn ? after : before);
        EXPECT_EQ(stored, goesOn ? after : before) << "put back at once";
    }
}

// The server lets a killed connection's locks go a moment after the program
// sees that connection lost, as it ends the connection's thread. A save cut
// short so, whose lock the server still holds when the putting back asks for
// it on a new connection, waits for it as a change does: the check-up is put
// back at once, and the program says so.
TEST_F(SaveCrash, ASaveCutShortIsPutBackOnceTheServerLetsItsLostLockGo) {
    const int firstRow = firstNewRowOfSave(Kind::Replaced);
    ASSERT_GT(firstRow, 0);
    const QString lock = common::childLockName(kChild);
    ReadyToSave s;
    ASSERT_NO_FATAL_FAILURE(readyToSave(s));
    const QStringList& reports = s.reports;
    platform::Connection admin, lateServer;
    admin.open(adminConnectionString());
    lateServer.open(adminConnectionString());
    // The connection killed once the first row of the new check-up is
    // written; the putting back's own lock then finds it held (for half a
    // second) by the test's connection, which stands for a server that has
    // not yet let the lost connection's lock go.
    std::thread lettingGo;
    int ran = 0;
    bool killed = false, held = false;
    clinic::state().childChangeHook = [&](const QString& sql) {
        if (++ran == firstRow + 1) {
            killProgramsConnections(admin);
            killed = true;
        } else if (killed && !held && sql.startsWith("select get_lock")) {
            platform::Recordset rs;
            rs.open("SELECT GET_LOCK(?, 10)", lateServer, {lock});
            held = rs.field(0).toString() == "1";
            lettingGo = std::thread([&lateServer, lock] {
                QThread::msleep(500);
                platform::Recordset released;
                released.open("SELECT RELEASE_LOCK(?)", lateServer, {lock});
            });
        }
    };
    clickThroughWindow(s.w.cmdSaveAll);
    clinic::state().childChangeHook = {};
    if (lettingGo.joinable())
        lettingGo.join();
    ASSERT_TRUE(held);
    ASSERT_EQ(reports.size(), 1) << s.r.texts().join("|").toStdString();
    EXPECT_TRUE(reports[0].contains("已写入的部分已经撤销，体检记录是保存前的样子。")) << reports[0].toStdString();
    EXPECT_EQ(storedRows(), savedRows(kFirstDate.toString("MM-dd"), false));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
    EXPECT_EQ(scalar("SELECT IS_FREE_LOCK(?)", {lock}), "1");
}

}  // namespace
