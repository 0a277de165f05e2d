#pragma once
// A check-up save cut short by the server's death (kill -9, as a crash or a
// power cut) before each of its statements in turn, for the programs whose
// entry window saves check-ups: the fixture, its program's start and the
// rows its save stores.
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/frmSJ.h"
#include "common/childrecords/childchange.h"
#include "clinic/checkup/tests/entryactions.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/testing/ownserver.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/responder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <iostream>
#include <string>

namespace savecrashtest {

using testsupport::ScriptedResponder;

inline const QString kChild = QStringLiteral("C2001");
inline const QDate kFirstDate(2021, 3, 20);
inline const QDate kMovedDate(2021, 3, 27);
inline const QString kReplacedNotSaved =
    QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，原来保存的体检记录会恢复原样。请重新保存。");
inline const QString kNewNotSaved = QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，已写入的部分会被撤销。请重新保存。");
inline const QString kSavedWhole = QStringLiteral("\r\n体检数据和预防接种情况都已保存。");

// A press of the left button on the widget, sent to its window as the mouse
// does it: at the middle of the part of it that is drawn on top (a tab bar
// may lie over its lower part).
inline void clickThroughWindow(QWidget* widget) {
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

// The name of a test of a kind.
inline std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::New ? "New" : info.param == Kind::Replaced ? "Replaced" : "Moved";
}

struct Outcome {
    QString said;       // the line the error window adds, or "" for none
    QString report;     // the error window's whole report
    QStringList rows;   // the check-up rows of both dates, "date item=value"
    QString vaccinations;
    QStringList history;  // the history's lines, "card|date"
};

// A measurement the user types: its item and the value of the first save
// and of the second.
struct Typed {
    int item;
    QString first, second;
};

// The fixture is pelmora's: its start, its items and the rows its save
// stores. A program whose save differs (pelrico's) overrides the virtual
// steps.
class SaveCrash : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        loadDemoWithChild(kChild);
        platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
        ASSERT_NO_FATAL_FAILURE(prepareDatabase());
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    void TearDown() override {
        clinic::state().childChangeHook = {};
        closeProgram();
        OwnServerTest::TearDown();
    }

    // What the program's own install holds beyond the demo data.
    virtual void prepareDatabase() {}
    // The program's start-up as its main runs it, up to the first page:
    // connection, user, layout upgrade with the putting back of saves cut
    // short, catalogue. pelmora's shows nothing.
    virtual void runStart() {
        clinic::registerCatalogue();
        clinic::registerCheckupEntry();
        clinic::Main();
    }
    // Closes what the start opened.
    virtual void closeProgram() {}
    // What the user types: height and weight.
    virtual QList<Typed> measures() const { return {{1, "70", "76"}, {2, "9", "10"}}; }
    // The rows a save stores for them, "date item=value" for a measurement
    // and "date item" for the others, in the order stored.
    virtual QStringList savedRows(const QString& day, bool second) const {
        return {day + (second ? " 1=76" : " 1=70"), day + (second ? " 2=10" : " 2=9"), day + " 9999", day + " 3",
                day + " 4", day + " 5"};
    }

    // Runs action with at() called before statement n of the changes of a
    // child's records (and their putting back) that it makes.
    static void atStatement(int n, const std::function<void()>& at, const std::function<void()>& action) {
        int ran = 0;
        clinic::state().childChangeHook = [&](const QString&) {
            if (++ran == n)
                at();
        };
        action();
        clinic::state().childChangeHook = {};
    }

    // hook: the statement hook of the start's changes and their putting back.
    void startProgram(std::function<void(const QString&)> hook = {}) {
        ScriptedResponder r;
        stopProgram();
        clinic::state().childChangeHook = std::move(hook);
        runStart();
        clinic::state().childChangeHook = {};
        ASSERT_TRUE(clinic::state().dbConnection.isOpen());
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
    }
    // The program ends (its windows, its connection and its state).
    void stopProgram() {
        closeProgram();
        common::closeDatabase();
        clinic::resetState();
    }
    // The power goes: program and server end at once.
    void powerCut() {
        ASSERT_NO_FATAL_FAILURE(killServer());
        stopProgram();
    }

    // The child's rows in the check-ups, the vaccinations and the register:
    // "checkups/vaccinations/register".
    QString records(const QString& no) {
        QStringList n;
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
            n << scalar(QString("SELECT COUNT(*) FROM ") + table + " WHERE sNo = ?", {no});
        return n.join('/');
    }
    // The check-up of the card number on a date, item ids in order with the
    // values of height and weight: "1=65 2=7.5 3 4 5 9999".
    QString rowsOn(const QString& no, const QDate& date) {
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT iSmallItemID, sValue FROM checkbodysjtab WHERE sNo=? AND DATE(dCheckTime)=? "
                "ORDER BY iSmallItemID, id",
                admin, {no, date});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const QString item = rs.field(0).toString();
            out << (item == "1" || item == "2" ? item + "=" + rs.field(1).toString() : item);
        }
        return out.join(' ');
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
    // The value of an item, typed into its row of the growth grid.
    static void typeItem(clinic::frmSJ& w, int item, const QString& value) {
        for (int r = 1; r < w.gridSZFY->rows(); ++r)
            if (w.gridSZFY->cellText(r, 6) == QString::number(item)) {
                checkuptest::type(w.gridSZFY, r, 2, value);
                return;
            }
        FAIL() << "no row of item " << item;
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
    // 76, weight 10 with a new advice phrase and the first two vaccines. A
    // replaced one is saved again from the window that stored it; a moved one
    // is opened from the history and saved under another date.
    QString oldVaccinations, newVaccinations;
    void prepare(ScriptedResponder& r, clinic::frmSJ& w, Kind kind) {
        if (kind == Kind::Moved) {
            clinic::frmSJ first;
            ASSERT_NO_FATAL_FAILURE(storeFirst(r, first));
            w.sOldNo = kChild;
            w.dOldCheckDate = kFirstDate;
            w.Form_Load();
            w.show();
            w.dtCheckDate->setDate(kMovedDate);
        } else {
            ASSERT_NO_FATAL_FAILURE(openNew(r, w));
            if (kind == Kind::Replaced)
                ASSERT_NO_FATAL_FAILURE(storeFirst(r, w, false));
        }
        const QList<QPoint> cells = vaccineCells(w);
        if (kind == Kind::New)
            toggleVaccine(w, cells[0]);
        for (const Typed& m : measures())
            ASSERT_NO_FATAL_FAILURE(typeItem(w, m.item, m.second));
        ASSERT_NO_FATAL_FAILURE(typeAdvice(w, 2, "多喝牛奶"));
        toggleVaccine(w, cells[1]);
    }
    // A new check-up of the child on the first date.
    void openNew(ScriptedResponder& r, clinic::frmSJ& w) {
        w.Form_Load();
        w.show();
        w.dtCheckDate->setDate(kFirstDate);
        checkuptest::pick(r, w, kChild);
        const QList<QPoint> cells = vaccineCells(w);
        ASSERT_GE(cells.size(), 2);
        oldVaccinations = w.gridYFJZ->cellTag(cells[0].y(), cells[0].x());
        newVaccinations = oldVaccinations + "," + w.gridYFJZ->cellTag(cells[1].y(), cells[1].x());
    }
    // The check-up stored once, from a new window (opened here unless
    // opened already).
    void storeFirst(ScriptedResponder& r, clinic::frmSJ& w, bool open = true) {
        if (open)
            ASSERT_NO_FATAL_FAILURE(openNew(r, w));
        toggleVaccine(w, vaccineCells(w)[0]);
        for (const Typed& m : measures())
            ASSERT_NO_FATAL_FAILURE(typeItem(w, m.item, m.first));
        clickThroughWindow(w.cmdSaveAll);
        ASSERT_EQ(r.texts(), QStringList{"保存成功！"});
        r.messages.clear();
    }

    // The stored check-up rows of both dates, as "date item=value" for the
    // measurements typed and "date item" for the others, in the order stored.
    QStringList storedRows() {
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT DATE_FORMAT(dCheckTime, '%m-%d'), iSmallItemID, sValue FROM checkbodysjtab WHERE sNo=? "
                "ORDER BY dCheckTime, id",
                admin, {kChild});
        QStringList typed;
        for (const Typed& m : measures())
            typed << QString::number(m.item);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const QString item = rs.field(1).toString();
            out << rs.field(0).toString() + " " + item +
                       (typed.contains(item) ? "=" + rs.field(2).toString() : QString());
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
        clinic::state().childChangeHook = [&](const QString& sql) { statements << sql; };
        clickThroughWindow(w.cmdSaveAll);
        clinic::state().childChangeHook = {};
        EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
        return statements;
    }

    // The save, with the server killed before its statement n: the error
    // window's added line (or "" for none), and its whole report into
    // report. The program goes on.
    QString crashSave(Kind kind, int n, QString* report = nullptr, bool completes = false) {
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
        atStatement(n, [this] { killServer(); }, [&] { clickThroughWindow(w.cmdSaveAll); });
        EXPECT_EQ(r.texts().contains("保存成功！"), completes);
        EXPECT_EQ(reports.size(), completes ? 0 : 1) << reports.join("\n").toStdString();
        for (const QString& line : {kReplacedNotSaved, kNewNotSaved, kSavedWhole})
            if (reports.value(0).contains(line))
                said = line.mid(2);
        if (report)
            *report = reports.value(0);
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
    Outcome saveKilledBefore(Kind kind, int n, bool completes = false) {
        Outcome o;
        o.said = crashSave(kind, n, &o.report, completes);
        stopProgram();
        startServer();
        startProgram();
        readOutcome(o);
        return o;
    }

    // A stored check-up opened again and changed, ready for its save, with
    // the reports of the error windows the program shows (each closed).
    struct ReadyToSave {
        QStringList reports;
        ScriptedResponder r;
        clinic::frmSJ w;
    };
    void readyToSave(ReadyToSave& s) {
        clearCheckups();
        prepare(s.r, s.w, Kind::Replaced);
        s.r.onAnyErrorWindow([&reports = s.reports](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                reports << e->reportText;
            d->reject();
        });
    }

    // Kills every connection of the program (KILL CONNECTION, as a server's
    // administrator or a network does it), through admin.
    static void killProgramsConnections(platform::Connection& admin) {
        platform::Recordset rs;
        rs.open("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = 'vanto'", admin);
        QStringList ids;
        for (; !rs.eof(); rs.moveNext())
            ids << rs.field(0).toString();
        rs.close();
        for (const QString& id : ids)
            admin.execute("KILL CONNECTION " + QString::number(id.toLongLong()));
    }

    // Waits until the server has let the lock go (a bounded wait).
    void waitUntilLockIsFree(const QString& name) {
        platform::Connection admin;
        admin.open(adminConnectionString());
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            platform::Recordset free;
            free.open("SELECT IS_FREE_LOCK(?)", admin, {name});
            if (free.field(0).toString() == "1")
                return;
            ASSERT_LT(waited.elapsed(), 10000) << "the server still holds the lock " << name.toStdString()
                                               << " 10 s after the connection that took it was closed";
            QThread::msleep(10);
        }
    }

    static int indexOf(const QStringList& statements, const char* start, int from = 0) {
        for (int i = from; i < statements.size(); ++i)
            if (statements[i].startsWith(QString::fromLatin1(start)))
                return i + 1;
        return 0;
    }

    // The number of the statement of the save (run once whole) that writes
    // the first row of the new check-up; 0 when none does.
    int firstNewRowOfSave(Kind kind) {
        const QStringList statements = statementsOfSave(kind);
        return indexOf(statements, "insert into checkbodysjtab", indexOf(statements, "delete from checkbodysjtab"));
    }

    // What a program leaves whose machine lost power in the middle of a save
    // of a stored check-up while the server ran on: the journal row, the
    // half-written check-up, and the save's lock held by that program's
    // connection until the server lets it go. Made by a kill of the server
    // before the save's statement n and a connection of the test's own,
    // holder, that takes the lock once the server is back; saveId is the
    // journal row's.
    void cutShortWithItsLockHeld(int n, platform::Connection& holder, QString& saveId) {
        EXPECT_EQ(crashSave(Kind::Replaced, n), kReplacedNotSaved.mid(2));
        ASSERT_NO_FATAL_FAILURE(startServer());
        saveId = scalar("SELECT sSaveId FROM checkbodysjsavetab");
        ASSERT_FALSE(saveId.isEmpty());
        holder.open(adminConnectionString());
        // The child's lock, and beside it the one by which a save says what
        // it does.
        const QString child = common::childLockName(kChild);
        platform::Recordset lock;
        lock.open("SELECT GET_LOCK(?, 0), GET_LOCK(?, 0)", holder,
                  {child, common::childguard::actionLockName(child, common::ChildAction::CheckupSave)});
        ASSERT_EQ(lock.field(0).toString(), "1");
        ASSERT_EQ(lock.field(1).toString(), "1");
    }

    // The save killed before each of its statements in turn, each followed
    // by the restart of server and program: what the program said, what is
    // stored and what the history lists, each printed as a table.
    void killBeforeEveryStatement(Kind kind) {
        const QStringList statements = statementsOfSave(kind);
        // The journal row's insert opens the save, its delete makes the new
        // check-up stand.
        const int opens = indexOf(statements, "insert into checkbodysjsavetab");
        const int commits = indexOf(statements, "delete from checkbodysjsavetab");
        ASSERT_GT(opens, 0);
        ASSERT_GT(commits, opens);

        const QString d1 = kFirstDate.toString("MM-dd"), d2 = kMovedDate.toString("MM-dd");
        const QString newDay = kind == Kind::Moved ? d2 : d1;
        const QStringList before = kind == Kind::New ? QStringList{} : savedRows(d1, false);
        const QStringList after = savedRows(newDay, true);
        const QStringList listedBefore =
            kind == Kind::New ? QStringList{} : QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")};
        const QStringList listedAfter = {kChild + "|" +
                                         (kind == Kind::Moved ? kMovedDate : kFirstDate).toString("yyyy-MM-dd")};

        const int releases = indexOf(statements, "select release_lock", commits);
        ASSERT_GT(releases, commits);
        for (int n = 1; n <= statements.size(); ++n) {
            const std::string at = std::to_string(n) + ": " + statements[n - 1].left(90).toStdString();
            SCOPED_TRACE(at);
            // The child's lock goes with the connection: a save killed
            // before it lets the lock go, or after (the session's own
            // limits given back), has done all of its work.
            const bool completes = n >= releases;
            const Outcome o = saveKilledBefore(kind, n, completes);
            const bool open = n > opens && n <= commits, whole = n > commits;
            const QString said = completes ? QString()
                                 : !open && !whole ? QString()
                                 : whole         ? kSavedWhole.mid(2)
                                 : kind == Kind::New ? kNewNotSaved.mid(2)
                                                     : kReplacedNotSaved.mid(2);
            EXPECT_EQ(o.said, said);
            EXPECT_EQ(o.rows, whole ? after : before);
            EXPECT_EQ(o.vaccinations, whole ? newVaccinations : kind == Kind::New ? QString() : oldVaccinations);
            EXPECT_EQ(o.history, whole ? listedAfter : listedBefore);
            QString report = o.report;
            report.replace("\r\n", " / ");
            std::cout << at << "\n    said: " << (report.isEmpty() ? "-" : report.toStdString())
                      << "\n    stored: " << o.rows.join(", ").toStdString() << " / vaccinations "
                      << o.vaccinations.toStdString() << "\n    history: " << o.history.join(", ").toStdString()
                      << "\n";
        }
    }

};
}  // namespace savecrashtest
