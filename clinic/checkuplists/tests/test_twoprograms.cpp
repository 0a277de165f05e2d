// Two pelmoras on one database, each in a process of its own, saving the
// same child's check-up: at once, a few milliseconds apart, or while the
// other hangs (stopped) in the middle of its save and later dies. Whatever
// the timing, each check-up is stored whole, as one program saved it, and a
// save told "保存成功！" is never undone afterwards.
#include "clinic/checkuplists/tests/savecrash.h"
#include "clinic/checkuplists/tests/secondprogram.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "common/frmUser.h"

#include <QDateTime>
#include <QRegularExpression>

#include <iostream>
#include <map>

namespace {

using namespace savecrashtest;

const QString kSaved = QStringLiteral("保存成功！");
const QString kHeldElsewhere = QStringLiteral("该儿童的体检正在别处保存，还没有完成，这次没有保存。请稍后再试。");
const QString kOnTheDate = QStringLiteral("该儿童在此日期已有体检记录，是否覆盖？");
const QString kChangedElsewhere =
    QStringLiteral("该儿童的这次体检记录在本窗口读出或保存以后，已在别处修改过，是否覆盖？");

// What each program types.
const QStringList kValuesA = {"1=65", "2=7.5"};
const QStringList kValuesB = {"1=83", "2=13"};

class TwoPrograms : public SaveCrash {
protected:
    // The check-up rows of the child on a date, item ids in order, with the
    // typed values: "1=65 2=7.5 3 4 5 9999".
    QString rowsOn(const QDate& date) { return SaveCrash::rowsOn(kChild, date); }
    static QString whole(const QStringList& values) { return values.join(' ') + " 3 4 5 9999"; }
    // The error window of the program resumed after it hung holding the
    // lock: it says that this program was silent too long and the server,
    // running on, let its connection go; not that a server needs starting.
    static void expectToldItWasSilent(const QString& hungSaid) {
        static const QRegularExpression silent(
            QStringLiteral("\\[排除方法\\] 这个程序停顿了(\\d+)秒，其间没有和数据库服务器联系，数据库服务器就断开了它的连接"
                           "（服务器对很久不说话的程序都这样做）。数据库服务器一直在运行，不用启动它。"
                           "请先看上面说的这次操作的结果，然后再做一次刚才的操作"));
        const QRegularExpressionMatch m = silent.match(hungSaid);
        ASSERT_TRUE(m.hasMatch()) << hungSaid.toStdString();
        EXPECT_GE(m.captured(1).toInt(), 59) << hungSaid.toStdString();
        EXPECT_FALSE(hungSaid.contains("请先启动数据库服务器")) << hungSaid.toStdString();
    }

    // The entry window of this program for the date: a new check-up with the
    // child picked, or the stored one opened as the history opens it; the
    // values typed.
    std::unique_ptr<clinic::frmSJ> window(ScriptedResponder& r, const QDate& date, bool stored,
                                          const QStringList& values) {
        auto w = std::make_unique<clinic::frmSJ>();
        if (stored) {
            w->sOldNo = kChild;
            w->dOldCheckDate = date;
        }
        w->Form_Load();
        w->show();
        if (!stored) {
            w->dtCheckDate->setDate(date);
            checkuptest::pick(r, *w, kChild);
        }
        for (const QString& v : values)
            typeItem(*w, v.section('=', 0, 0).toInt(), v.section('=', 1));
        return w;
    }
    // A check-up stored on the date (height 50) for a program to replace.
    void storeBefore(const QDate& date) {
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
             "(?, ?, 1, '50', 1), (?, ?, 9999, NULL, 1)",
             {date, kChild, date, kChild});
    }
    // The statements of the save that base asks for, in order, as a program
    // that runs it whole ("--list") sends them; its save told as saved.
    static void listStatements(const QStringList& base, QStringList& statements) {
        SecondProgram listing;
        ASSERT_NO_FATAL_FAILURE(listing.start(base + QStringList{"--list"}));
        ASSERT_TRUE(listing.waitForEnd());
        for (const QString& line : listing.lines())
            if (line.startsWith("sql: "))
                statements << line.mid(5);
        ASSERT_EQ(listing.lines().filter("said: ").value(0), "said: " + kSaved);
    }
};

// ---- two saves at once -----------------------------------------------------

struct Timing {
    bool stored;  // both replace a stored check-up opened from the history; else both save a new one
    int offsetMs;  // this program presses "保  存" that long after the other
};

std::string timingName(const ::testing::TestParamInfo<Timing>& info) {
    return std::string(info.param.stored ? "Replaced" : "New") + "_" + std::to_string(info.param.offsetMs) + "ms";
}

class SavesAtOnce : public TwoPrograms, public ::testing::WithParamInterface<Timing> {};

// Twenty rounds, each on a date of its own: the other program presses its
// button at the round's time, this one offsetMs later. The save that comes
// second waits for the first to end, then asks before it replaces what its
// window did not read (the user says yes): the check-up is the one of the
// program that saved last, whole.
TEST_P(SavesAtOnce, OneSaveIsStoredWholeAndTheOtherWaitsAndAsks) {
    const Timing t = GetParam();
    constexpr int kRounds = 20;
    constexpr qint64 kPeriod = 600;
    if (t.stored)
        for (int i = 0; i < kRounds; ++i)
            storeBefore(kFirstDate.addDays(i));
    // The child's vaccinations, which both leave as they are: no round asks
    // about them.
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, '')", {kChild});

    SecondProgram other;
    QStringList args{"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--rounds",
                     QString::number(kRounds), "--at", "-", "--period", QString::number(kPeriod)};
    for (const QString& v : kValuesA)
        args << "--value" << v;
    if (t.stored)
        args << "--stored";
    ASSERT_NO_FATAL_FAILURE(other.start(args));

    // This program's windows, each reading what is stored before any round.
    ScriptedResponder r;
    std::vector<std::unique_ptr<clinic::frmSJ>> windows;
    for (int i = 0; i < kRounds; ++i)
        windows.push_back(window(r, kFirstDate.addDays(i), t.stored, kValuesB));
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch() + 500;
    other.send(QString::number(t0));
    QList<QStringList> saidHere;
    for (int i = 0; i < kRounds; ++i) {
        r.messages.clear();
        while (QDateTime::currentMSecsSinceEpoch() < t0 + i * kPeriod + t.offsetMs)
            QThread::usleep(200);
        clickThroughWindow(windows[i]->cmdSaveAll);
        saidHere << r.texts();
    }
    ASSERT_TRUE(other.waitForEnd());
    QStringList saidThere;
    for (const QString& line : other.lines())
        if (line.startsWith("said: "))
            saidThere << line.mid(6);
    ASSERT_EQ(saidThere.size(), kRounds) << other.lines().join("\n").toStdString();

    // Per round: who saved last, as the rows show, and what each was told.
    std::map<std::string, int> table;
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        const QString rows = rowsOn(kFirstDate.addDays(i));
        const bool theirs = rows == whole(kValuesA), ours = rows == whole(kValuesB);
        EXPECT_TRUE(theirs || ours) << "a mix: " << rows.toStdString();
        const QString here = saidHere[i].join(" | "), there = saidThere[i];
        // Each was told that it saved; the one that came second was asked
        // first, and it is the one whose check-up stands.
        EXPECT_TRUE(here.endsWith(kSaved)) << here.toStdString();
        EXPECT_TRUE(there.endsWith(kSaved)) << there.toStdString();
        const QString asked = t.stored ? kChangedElsewhere : kOnTheDate;
        EXPECT_NE(here.startsWith(asked), there.startsWith(asked)) << here.toStdString() << " / " << there.toStdString();
        EXPECT_EQ(ours, here.startsWith(asked)) << rows.toStdString();
        table[(ours ? "stored: this one's; " : "stored: the other's; ") + std::string("this one was told: ") +
              here.toStdString() + "; the other: " + there.toStdString()]++;
    }
    std::cout << (t.stored ? "replaced" : "new") << ", " << t.offsetMs << " ms apart, " << kRounds << " rounds:\n";
    for (const auto& [line, n] : table)
        std::cout << "  " << n << " x " << line << "\n";
    for (const char* journal : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
        EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + journal), "0") << journal;
}

INSTANTIATE_TEST_SUITE_P(Timings, SavesAtOnce,
                         ::testing::Values(Timing{false, 0}, Timing{false, 1}, Timing{false, 2}, Timing{false, 5},
                                           Timing{false, 20}, Timing{false, 100}, Timing{true, 0}, Timing{true, 1},
                                           Timing{true, 2}, Timing{true, 5}, Timing{true, 20}, Timing{true, 100}),
                         timingName);

// ---- a program that hangs in the middle of its save ------------------------

enum class Then { Killed, ResumedAndKilled };

class HangingProgram : public TwoPrograms, public ::testing::WithParamInterface<Then> {};

// The other program, replacing the stored check-up (height 50), stops
// (SIGSTOP) before each statement of its save in turn. This one saves the
// check-up meanwhile: told "保存成功！" when the other holds no lock yet,
// otherwise told that the child's save runs elsewhere after a wait. The
// other is then killed, or resumed and killed at its next statement. After
// the next start, the save told "保存成功！" stands; with none, the check-up
// of before, or the other's whole when it had done all its work.
TEST_P(HangingProgram, ASaveToldAsSavedStandsAfterTheOtherDies) {
    const Then then = GetParam();
    const QStringList base{"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--stored", "--value",
                           kValuesA[0], "--value", kValuesA[1]};
    QStringList statements;
    {
        storeBefore(kFirstDate);
        ASSERT_NO_FATAL_FAILURE(listStatements(base, statements));
        ASSERT_EQ(rowsOn(kFirstDate), whole(kValuesA));
    }
    ASSERT_GT(statements.size(), 10);
    const QString before = "1=50 9999";

    for (int n = 1; n <= statements.size(); ++n) {
        const std::string at = std::to_string(n) + ": " + statements[n - 1].left(80).toStdString();
        SCOPED_TRACE(at);
        clearCheckups();
        storeBefore(kFirstDate);
        SecondProgram other;
        QStringList args = base + QStringList{"--stop-before", QString::number(n)};
        if (then == Then::ResumedAndKilled)
            args << "--die-before" << QString::number(n + 1);
        ASSERT_NO_FATAL_FAILURE(other.start(args));
        ASSERT_FALSE(other.waitFor("stopped: ").isNull()) << other.lines().join("\n").toStdString();
        ASSERT_NO_FATAL_FAILURE(other.waitUntilStopped());

        QString said;
        {
            ScriptedResponder r;
            clinic::state().childLockWaitSeconds = 1;
            auto w = window(r, kFirstDate, true, kValuesB);
            r.messages.clear();
            clickThroughWindow(w->cmdSaveAll);
            said = r.texts().join(" | ");
        }
        if (then == Then::Killed) {
            other.kill();
        } else {
            other.signal(SIGCONT);
            ASSERT_TRUE(other.waitForEnd());
        }
        ASSERT_NO_FATAL_FAILURE(startProgram());
        const QString rows = rowsOn(kFirstDate);
        std::cout << at << "\n    this one was told: " << said.toStdString() << "\n    stored after the next start: "
                  << rows.toStdString() << "\n";
        if (said == kSaved) {
            EXPECT_EQ(rows, whole(kValuesB));
        } else {
            EXPECT_EQ(said, kHeldElsewhere);
            EXPECT_TRUE(rows == before || rows == whole(kValuesA)) << rows.toStdString();
        }
        for (const char* journal : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
            EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + journal), "0") << journal;
    }
}

// ---- a program that hangs holding the child's lock ------------------------

// The other program, replacing the stored check-up (height 50), stops
// (SIGSTOP) once its journal row is written, the child's lock held, as a
// frozen machine or one whose power went while the server runs on. The
// server drops its silent connection within the bound (one minute), and
// with it the lock: this program's save, pressed again and again meanwhile,
// is told the child's save runs elsewhere until then, then puts the other's
// change back and stores its own whole. The other, resumed, is told that its
// save was not stored, and takes nothing of this one's away.
TEST_F(TwoPrograms, AProgramThatHangsHoldingTheLockKeepsTheChildOutForAMinuteAtMost) {
    const QStringList base{"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--stored", "--value",
                           kValuesA[0], "--value", kValuesA[1]};
    QStringList statements;
    {
        storeBefore(kFirstDate);
        ASSERT_NO_FATAL_FAILURE(listStatements(base, statements));
    }
    const int opens = indexOf(statements, "insert into checkbodysjsavetab");
    ASSERT_GT(opens, 0);
    clearCheckups();
    storeBefore(kFirstDate);

    ScriptedResponder r;
    clinic::state().childLockWaitSeconds = 1;
    auto w = window(r, kFirstDate, true, kValuesB);
    r.messages.clear();
    SecondProgram other;
    ASSERT_NO_FATAL_FAILURE(other.start(base + QStringList{"--stop-before", QString::number(opens + 1)}));
    ASSERT_FALSE(other.waitFor("stopped: ").isNull()) << other.lines().join("\n").toStdString();
    ASSERT_NO_FATAL_FAILURE(other.waitUntilStopped());
    QElapsedTimer keptOut;
    keptOut.start();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "1");

    QString said;
    int refused = 0;
    while (keptOut.elapsed() < 150000) {
        r.messages.clear();
        clickThroughWindow(w->cmdSaveAll);
        said = r.texts().join(" | ");
        if (said != kHeldElsewhere)
            break;
        ++refused;
    }
    const qint64 ms = keptOut.elapsed();
    EXPECT_EQ(said, kSaved);
    EXPECT_GE(ms, 55000);
    EXPECT_LT(ms, 70000);
    EXPECT_EQ(rowsOn(kFirstDate), whole(kValuesB));

    other.signal(SIGCONT);
    ASSERT_TRUE(other.waitForEnd());
    const QString hungSaid = other.lines().filter("said: ").value(0);
    EXPECT_TRUE(hungSaid.contains("这次体检没有保存：与数据库服务器的连接在保存中途断开了")) << hungSaid.toStdString();
    EXPECT_FALSE(hungSaid.contains(kSaved)) << hungSaid.toStdString();
    expectToldItWasSilent(hungSaid);
    EXPECT_EQ(rowsOn(kFirstDate), whole(kValuesB));
    for (const char* journal : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
        EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + journal), "0") << journal;
    std::cout << "the other stopped before " << opens + 1 << ": " << statements[opens].left(80).toStdString()
              << "\n    this one kept out " << ms << " ms (" << refused << " presses told: "
              << kHeldElsewhere.toStdString() << "), then told: " << said.toStdString()
              << "\n    stored: " << rowsOn(kFirstDate).toStdString()
              << "\n    the other, resumed, told: " << hungSaid.toStdString() << "\n";
}

// Each other writer of a child's records, hung (SIGSTOP) in the other
// program with its change open and the child's lock held; this program's
// change of that child, pressed again and again: kept out until the server
// drops the silent holder, then through, the other's change put back; the
// other, resumed, says its change was not stored.
struct HungWriter {
    const char* name;
    QStringList args;  // the other program's writer
    QString heldText;  // what this program's change says while it is kept out
    QString doneText;  // and once it goes through
    QString openCards;  // the card numbers the history says are being changed meanwhile
};

class HungWriters : public TwoPrograms, public ::testing::WithParamInterface<HungWriter> {
protected:
    QString registerColumn(const QString& column, const QString& no) {
        return scalar("SELECT GROUP_CONCAT(" + column + ") FROM childsjtab WHERE sNo = ?", {no});
    }
};

TEST_P(HungWriters, AHungWriterKeepsTheChildOutForAMinuteAtMostAndIsPutBack) {
    const HungWriter& hw = GetParam();
    const QString writer = hw.args.value(1);
    storeBefore(kFirstDate);
    exec("UPDATE childsjtab SET sTel = '100' WHERE sNo = ?", {kChild});
    ScriptedResponder r;
    clinic::state().childLockWaitSeconds = 1;
    // This program's change, its window opened before the other's starts.
    std::unique_ptr<clinic::frmSJ> entry;
    std::unique_ptr<clinic::frmUserEdit> edit;
    std::unique_ptr<common::frmUser> add;
    QPushButton* press = nullptr;
    if (writer == "delete") {
        entry = window(r, kFirstDate, true, kValuesB);
        press = entry->cmdSaveAll;
    } else if (writer == "register") {
        add = std::make_unique<common::frmUser>(clinic::childFormVariant());
        add->show();
        add->txtNo->setText("C2002");
        add->txtName->setText("王五");
        add->dtBirthday->setDate(QDate(2020, 7, 1));
        press = add->cmdOK;
    } else {
        edit = std::make_unique<clinic::frmUserEdit>();
        edit->show();
        edit->txtNo->setText(kChild);
        edit->txtTel->setText("222");
        press = edit->cmdOK;
    }
    r.messages.clear();

    SecondProgram other;
    ASSERT_NO_FATAL_FAILURE(other.start(hw.args + QStringList{"--date", kFirstDate.toString(Qt::ISODate),
                                                              "--stop-when-open"}));
    ASSERT_FALSE(other.waitFor("stopped: ").isNull()) << other.lines().join("\n").toStdString();
    ASSERT_NO_FATAL_FAILURE(other.waitUntilStopped());
    QElapsedTimer keptOut;
    keptOut.start();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "1");
    // The history meanwhile lists what it can and says what it left out.
    QStringList listed, listingSaid;
    {
        ScriptedResponder listing;
        listed = historyLines();
        listingSaid = listing.texts();
    }
    EXPECT_EQ(listingSaid, QStringList{"编(卡)号为" + hw.openCards +
                                       "的儿童的记录正在别处修改，还没有完成，这次没有列出正在修改的体检记录。请稍后再查询。"});
    // Only the check-ups of the child being changed are left out.
    EXPECT_EQ(listed, writer == "register" ? QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")}
                                           : QStringList{});

    QString said;
    int refused = 0;
    while (keptOut.elapsed() < 150000) {
        r.messages.clear();
        clickThroughWindow(press);
        said = r.texts().join(" | ");
        if (said != hw.heldText)
            break;
        ++refused;
    }
    const qint64 ms = keptOut.elapsed();
    EXPECT_EQ(said, hw.doneText);
    EXPECT_GE(ms, 55000);
    EXPECT_LT(ms, 70000);

    other.signal(SIGCONT);
    ASSERT_TRUE(other.waitForEnd());
    const QString hungSaid = other.lines().filter("said: ").value(0);
    // What is stored: this program's change, nothing of the other's.
    QString stored;
    if (writer == "delete") {
        stored = rowsOn(kFirstDate);
        EXPECT_EQ(stored, whole(kValuesB));
    } else if (writer == "register") {
        stored = "C2002: " + registerColumn("sName", "C2002");
        EXPECT_EQ(stored, "C2002: 王五");
    } else {
        stored = kChild + ": " + registerColumn("sTel", kChild) + "; C2999: " + registerColumn("sTel", "C2999");
        EXPECT_EQ(stored, kChild + ": 222; C2999: ");
        EXPECT_EQ(rowsOn(kFirstDate), "1=50 9999");
    }
    EXPECT_TRUE(hungSaid.contains("这次修改没有保存：与数据库服务器的连接在修改中途断开了")) << hungSaid.toStdString();
    EXPECT_FALSE(hungSaid.contains("成功")) << hungSaid.toStdString();
    // The history's delete and the registration report in the error window;
    // the register's edit and the card change say their failure in a message.
    if (writer == "delete" || writer == "register")
        expectToldItWasSilent(hungSaid);
    else
        EXPECT_FALSE(hungSaid.contains("数据库服务器没有在运行")) << hungSaid.toStdString();
    for (const char* journal : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab", "childsjundotab"})
        EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + journal), "0") << journal;
    std::cout << hw.name << ": the other hung with its change open\n    the history meanwhile listed "
              << listed.size() << " lines and said: " << listingSaid.join(" | ").toStdString()
              << "\n    this one kept out " << ms << " ms ("
              << refused << " presses told: " << hw.heldText.toStdString() << "), then told: " << said.toStdString()
              << "\n    stored: " << stored.toStdString() << "\n    the other, resumed, told: " << hungSaid.toStdString()
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, HungWriters,
    ::testing::Values(
        HungWriter{"TheHistorysDelete",
                   {"--writer", "delete", "--card", kChild},
                   "该儿童的体检记录正在别处删除，还没有完成，这次没有保存。请稍后再试。",
                   kSaved,
                   kChild},
        HungWriter{"Register",
                   {"--writer", "register", "--card", "C2002", "--name", "李四"},
                   "该编(卡)号的儿童正在别处建档，还没有完成，这次没有保存。请稍后再试。",
                   "新增成功！可以到“散居儿童体检”里为其添加体检数据。", "C2002"},
        HungWriter{"RegisterEdit",
                   {"--writer", "edit", "--card", kChild, "--tel", "111"},
                   "该儿童的档案正在别处修改，还没有完成，这次没有更新。请稍后再试。",
                   "更新成功！", kChild},
        HungWriter{"CardChange",
                   {"--writer", "cardchange", "--card", kChild, "--new-card", "C2999"},
                   "该儿童正在别处换卡或补卡，还没有完成，这次没有更新。请稍后再试。",
                   "更新成功！", kChild + "、C2999"}),
    [](const ::testing::TestParamInfo<HungWriter>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Hangs, HangingProgram, ::testing::Values(Then::Killed, Then::ResumedAndKilled),
                         [](const ::testing::TestParamInfo<Then>& info) {
                             return info.param == Then::Killed ? "Killed" : "ResumedAndKilled";
                         });

}  // namespace
