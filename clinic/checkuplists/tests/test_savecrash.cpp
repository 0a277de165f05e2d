// A check-up save cut short by the server's death (kill -9, as a crash or a
// power cut) before each of its statements in turn: after a restart of the
// server and of the program, the check-up and the vaccinations are the ones
// stored before or the new ones whole, and the history lists nothing half
// written. Also the putting back itself cut short at each of its statements,
// and a program that was not restarted.
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkup/savejournal.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/testing/ownserver.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "platform/db/recordset.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <QThread>

#include <iostream>
#include <thread>

namespace {

using testsupport::ScriptedResponder;

const QString kChild = QStringLiteral("C2001");
const QDate kFirstDate(2021, 3, 20);
const QDate kMovedDate(2021, 3, 27);
const QString kReplacedNotSaved =
    QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，原来保存的体检记录会恢复原样。请重新保存。");
const QString kNewNotSaved = QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，已写入的部分会被撤销。请重新保存。");
const QString kSavedWhole = QStringLiteral("\r\n体检数据和预防接种情况都已保存。");

// A press of the left button on the widget, sent to its window as the mouse
// does it: at the middle of the part of it that is drawn on top (a tab bar
// may lie over its lower part).
void clickThroughWindow(QWidget* widget) {
    QWidget* top = widget->window();
    QList<QPoint> reached;
    for (int y = 0; y < widget->height(); ++y)
        for (int x = 0; x < widget->width(); x += 4) {
            const QPoint at = widget->mapTo(top, QPoint(x, y));
            if (top->childAt(at) == widget)
                reached << at;
        }
    ASSERT_FALSE(reached.isEmpty()) << "no part of it is drawn on top";
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, reached[reached.size() / 2]);
}

// What the user does to the check-up: new, a stored one changed and saved
// again, a stored one moved to another date.
enum class Kind { New, Replaced, Moved };

struct Outcome {
    QString said;       // the line the error window adds, or "" for none
    QStringList rows;   // the check-up rows of both dates, "date item=value"
    QString vaccinations;
    QStringList history;  // the history's lines, "card|date"
};

class SaveCrash : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        platform::Connection admin;
        admin.open(adminConnectionString());
        testsupport::runSqlScript(admin, testsupport::sourceRoot() + "/db/vanto/demo.sql");
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, '王小明', 1, '2020-01-15', '')",
             {kChild});
        platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    void TearDown() override {
        clinic::setCheckupStatementHook({});
        OwnServerTest::TearDown();
    }

    // The program's start-up as its main runs it, up to the first page:
    // connection, user, layout upgrade with the putting back of saves cut
    // short, catalogue. It shows nothing.
    void startProgram() {
        ScriptedResponder r;
        common::closeDatabase();
        clinic::resetState();
        clinic::registerCatalogue();
        clinic::registerCheckupEntry();
        clinic::Main();
        ASSERT_TRUE(clinic::state().dbConnection.isOpen());
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    }
    // The power goes: program and server end at once.
    void powerCut() {
        ASSERT_NO_FATAL_FAILURE(killServer());
        common::closeDatabase();
        clinic::resetState();
    }

    void clearCheckups() {
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "checkbodysmalliteminfotab", "checkbodysjsavetab",
                                  "checkbodysjundotab", "jk_yfjz_undotab"})
            exec(QString("DELETE FROM ") + table);
    }

    // The vaccine cells of the immunisation grid, in the order the save walks
    // them.
    static QList<QPoint> vaccineCells(clinic::frmSJ& w) {
        QList<QPoint> cells;
        for (int c = 1; c < w.gridYFJZ->cols(); ++c)
            for (int r = 1; r < w.gridYFJZ->rows(); ++r)
                if (!w.gridYFJZ->cellTag(r, c).isEmpty())
                    cells << QPoint(c, r);
        return cells;
    }
    static void toggleVaccine(clinic::frmSJ& w, QPoint cell) {
        w.gridYFJZ->setCurrentCell(cell.y(), cell.x());
        w.gridYFJZ_DblClick();
    }
    static void typeAdvice(clinic::frmSJ& w, int row, const QString& text) {
        w.gridSZFY->setCurrentCell(row, 5);
        ASSERT_TRUE(w.gridSZFY->editCell(row, 5));
        auto* advice = qobject_cast<QComboBox*>(w.gridSZFY->editor());
        ASSERT_NE(advice, nullptr);
        advice->setEditText(text);
        w.gridSZFY->commitEditor();
    }

    // The check-up as the user enters it and what the window holds before
    // the save that is cut short: for a stored one, it was saved once
    // (height 70, weight 9, the first vaccine); the save then stores height
    // 76, weight 10 with a new advice phrase and the first two vaccines.
    QString oldVaccinations, newVaccinations;
    void prepare(ScriptedResponder& r, clinic::frmSJ& w, Kind kind) {
        w.Form_Load();
        w.show();
        w.dtCheckDate->setDate(kFirstDate);
        checkuptest::pick(r, w, kChild);
        const QList<QPoint> cells = vaccineCells(w);
        ASSERT_GE(cells.size(), 2);
        oldVaccinations = w.gridYFJZ->cellTag(cells[0].y(), cells[0].x());
        newVaccinations = oldVaccinations + "," + w.gridYFJZ->cellTag(cells[1].y(), cells[1].x());
        toggleVaccine(w, cells[0]);
        if (kind != Kind::New) {
            checkuptest::type(w.gridSZFY, 1, 2, "70");
            checkuptest::type(w.gridSZFY, 2, 2, "9");
            clickThroughWindow(w.cmdSaveAll);
            ASSERT_EQ(r.texts(), QStringList{"保存成功！"});
            r.messages.clear();
        }
        if (kind == Kind::Moved)
            w.dtCheckDate->setDate(kMovedDate);
        checkuptest::type(w.gridSZFY, 1, 2, "76");
        checkuptest::type(w.gridSZFY, 2, 2, "10");
        ASSERT_NO_FATAL_FAILURE(typeAdvice(w, 2, "多喝牛奶"));
        toggleVaccine(w, cells[1]);
    }

    // The stored check-up rows of both dates, as "date item=value" for the
    // height and weight and "date item" for the others, in the order stored.
    QStringList storedRows() {
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT DATE_FORMAT(dCheckTime, '%m-%d'), iSmallItemID, sValue FROM checkbodysjtab WHERE sNo=? "
                "ORDER BY dCheckTime, id",
                admin, {kChild});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const QString item = rs.field(1).toString();
            out << rs.field(0).toString() + " " + item +
                       (item == "1" || item == "2" ? "=" + rs.field(2).toString() : QString());
        }
        return out;
    }

    // The history's lines after a search of all check-ups, pressed through
    // the window.
    QStringList historyLines() {
        clinic::frmTJH h;
        h.show();
        clickThroughWindow(h.cmdSearch);
        QStringList lines;
        for (int r = 1; r < h.gridChild->rows(); ++r)
            lines << h.gridChild->cellText(r, 1) + "|" + h.gridChild->cellText(r, 5);
        return lines;
    }

    // The statements of the save, run once whole.
    QStringList statementsOfSave(Kind kind) {
        clearCheckups();
        QStringList statements;
        ScriptedResponder r;
        clinic::frmSJ w;
        prepare(r, w, kind);
        clinic::setCheckupStatementHook([&](const QString& sql) { statements << sql; });
        clickThroughWindow(w.cmdSaveAll);
        clinic::setCheckupStatementHook({});
        EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
        return statements;
    }

    // The save, with the server killed before its statement n: the error
    // window's added line (or "" for none). The program goes on.
    QString crashSave(Kind kind, int n) {
        clearCheckups();
        QString said;
        QStringList reports;
        ScriptedResponder r;
        clinic::frmSJ w;
        prepare(r, w, kind);
        for (int i = 0; i < 3; ++i)
            r.onDialog([&reports](QDialog* d) {
                if (auto* e = qobject_cast<common::frmErr*>(d))
                    reports << e->reportText;
                d->reject();
            });
        int ran = 0;
        clinic::setCheckupStatementHook([&](const QString&) {
            if (++ran == n)
                killServer();
        });
        clickThroughWindow(w.cmdSaveAll);
        clinic::setCheckupStatementHook({});
        EXPECT_FALSE(r.texts().contains("保存成功！"));
        EXPECT_EQ(reports.size(), 1) << reports.join("\n").toStdString();
        for (const QString& line : {kReplacedNotSaved, kNewNotSaved, kSavedWhole})
            if (reports.value(0).contains(line))
                said = line.mid(2);
        return said;
    }

    // What is stored and what the history lists, with the journal empty.
    void readOutcome(Outcome& o) {
        o.rows = storedRows();
        o.vaccinations = scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo=?", {kChild});
        for (const char* table : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
            EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + table), "0") << table;
        o.history = historyLines();
    }

    // The save killed before its statement n, then the restart of server and
    // program.
    Outcome saveKilledBefore(Kind kind, int n) {
        Outcome o;
        o.said = crashSave(kind, n);
        common::closeDatabase();
        clinic::resetState();
        startServer();
        startProgram();
        readOutcome(o);
        return o;
    }

    static int indexOf(const QStringList& statements, const char* start, int from = 0) {
        for (int i = from; i < statements.size(); ++i)
            if (statements[i].startsWith(QString::fromLatin1(start)))
                return i + 1;
        return 0;
    }
};

class EveryStatement : public SaveCrash, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryStatement, AKillBeforeAnyStatementLeavesTheStoredCheckupOrTheNewOneWhole) {
    const Kind kind = GetParam();
    const QStringList statements = statementsOfSave(kind);
    // The journal row's insert opens the save, its delete makes the new
    // check-up stand.
    const int opens = indexOf(statements, "insert into checkbodysjsavetab");
    const int commits = indexOf(statements, "delete from checkbodysjsavetab");
    ASSERT_GT(opens, 0);
    ASSERT_GT(commits, opens);

    const QString d1 = kFirstDate.toString("MM-dd"), d2 = kMovedDate.toString("MM-dd");
    const QString newDay = kind == Kind::Moved ? d2 : d1;
    const QStringList before =
        kind == Kind::New ? QStringList{}
                          : QStringList{d1 + " 1=70", d1 + " 2=9", d1 + " 9999", d1 + " 3", d1 + " 4", d1 + " 5"};
    const QStringList after = {newDay + " 1=76", newDay + " 2=10", newDay + " 9999",
                               newDay + " 3",    newDay + " 4",    newDay + " 5"};
    const QStringList listedBefore =
        kind == Kind::New ? QStringList{} : QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")};
    const QStringList listedAfter = {kChild + "|" +
                                     (kind == Kind::Moved ? kMovedDate : kFirstDate).toString("yyyy-MM-dd")};

    for (int n = 1; n <= statements.size(); ++n) {
        const std::string at = std::to_string(n) + ": " + statements[n - 1].left(90).toStdString();
        SCOPED_TRACE(at);
        const Outcome o = saveKilledBefore(kind, n);
        const bool open = n > opens && n <= commits, whole = n > commits;
        const QString said = !open && !whole ? QString()
                             : whole         ? kSavedWhole.mid(2)
                             : kind == Kind::New ? kNewNotSaved.mid(2)
                                                 : kReplacedNotSaved.mid(2);
        EXPECT_EQ(o.said, said);
        EXPECT_EQ(o.rows, whole ? after : before);
        EXPECT_EQ(o.vaccinations, whole ? newVaccinations : kind == Kind::New ? QString() : oldVaccinations);
        EXPECT_EQ(o.history, whole ? listedAfter : listedBefore);
        std::cout << at << "\n    said: " << (o.said.isEmpty() ? "-" : o.said.toStdString())
                  << "\n    stored: " << o.rows.join(", ").toStdString() << " / vaccinations "
                  << o.vaccinations.toStdString() << "\n    history: " << o.history.join(", ").toStdString() << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Checkups, EveryStatement, ::testing::Values(Kind::New, Kind::Replaced, Kind::Moved),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::New        ? "New"
                                    : info.param == Kind::Replaced ? "Replaced"
                                                                   : "Moved";
                         });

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
    clinic::setCheckupStatementHook([&](const QString& sql) { statements << sql; });
    ASSERT_NO_FATAL_FAILURE(startProgram());
    clinic::setCheckupStatementHook({});
    ASSERT_GT(indexOf(statements, "insert into checkbodysjtab"), 0);
    ASSERT_GT(indexOf(statements, "insert into jk_yfjz_tab"), 0);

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
            int ran = 0;
            clinic::setCheckupStatementHook([&](const QString&) {
                if (++ran == m)
                    killServer();
            });
            clinic::registerCatalogue();
            clinic::registerCheckupEntry();
            clinic::Main();
            clinic::setCheckupStatementHook({});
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
    const QStringList statements = statementsOfSave(Kind::Replaced);
    const int firstRow =
        indexOf(statements, "insert into checkbodysjtab", indexOf(statements, "delete from checkbodysjtab"));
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
    EXPECT_EQ(crashSave(Kind::Replaced, firstRow + 1), kReplacedNotSaved.mid(2));
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString saveId = scalar("SELECT sSaveId FROM checkbodysjsavetab");
    ASSERT_FALSE(saveId.isEmpty());
    {
        platform::Connection other;
        other.open(adminConnectionString());
        platform::Recordset lock;
        lock.open("SELECT GET_LOCK(?, 0)", other, {clinic::saveLockName(saveId)});
        ASSERT_EQ(lock.field(0).toString(), "1");

        ScriptedResponder r;
        EXPECT_EQ(historyLines(), QStringList{});
        EXPECT_EQ(followUp(), QStringList{kChild + "||2021-03"});
        EXPECT_EQ(clinic::studentOneReport_SJ1(kFirstDate, kChild), QString());
        EXPECT_EQ(r.texts(), QStringList{"这次体检正在别处保存，数据还不完整，没有生成报告。请稍后再试。"});
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
        EXPECT_EQ(storedRows(), QStringList{d1 + " 1=76"});
    }
    // Nobody runs the save any more: its lock went with the connection.
    ScriptedResponder r;
    EXPECT_EQ(followUp(), QStringList{});
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo=?", {kChild}), oldVaccinations);
    EXPECT_EQ(historyLines(), QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")});
    EXPECT_TRUE(clinic::studentOneReport_SJ1(kFirstDate, kChild).contains("身长：</b>70cm"));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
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
