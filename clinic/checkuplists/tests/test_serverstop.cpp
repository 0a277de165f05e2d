// The database server stops answering (its process stopped with SIGSTOP, as
// a machine that hangs): a press of "保  存" or of the history's "检  索"
// gives up within the program's bound with the error window of a lost
// connection, while the server is still stopped; once it runs again (and
// runs what it was sent before), nothing is half stored, the child is free,
// another program's save and this program's next action go through. The
// program's bounds are short here (database/answerSeconds and
// database/connectSeconds); the product's are a minute and ten seconds.
#include "clinic/checkuplists/tests/savecrash.h"
#include "clinic/checkuplists/tests/secondprogram.h"

#include "platform/settings/appfolder.h"

#include <iostream>

namespace {

using namespace savecrashtest;

constexpr int kAnswerSeconds = 3;
constexpr int kConnectSeconds = 2;
// What a press may take at most: the statement's bound, then one connect
// that the server does not answer either (a change cut short tries to put
// itself back at once), with room for a busy machine.
constexpr qint64 kGivesUpWithinMs = (kAnswerSeconds + kConnectSeconds + 8) * 1000;

const QString kUnanswered =
    QStringLiteral("[错误描述]与数据库服务器的连接已断开：数据库服务器%1秒没有回答，程序不再等待（SQLSTATE ")
        .arg(kAnswerSeconds);
// A server that stopped is one to start or wait for, whatever the program did before.
const QString kStartTheServer =
    QStringLiteral("\r\n\r\n[排除方法] 数据库服务器没有在运行，或者正在重新启动。请先启动数据库服务器，或者等它重新启动好，");
const QString kMaybeSaved =
    QStringLiteral("连接断开时这次体检可能已经保存，也可能没有；请在体检历史中查看后再决定是否重新保存。");

class ServerStop : public SaveCrash {
protected:
    void prepareDatabase() override {
        platform::setProgramSetting(QStringLiteral("database/answerSeconds"), QString::number(kAnswerSeconds));
        platform::setProgramSetting(QStringLiteral("database/connectSeconds"), QString::number(kConnectSeconds));
    }

    // The line the error window adds after the description, "" for none.
    static QString addedLine(const QString& report) {
        for (const QString& line : {kReplacedNotSaved, kNewNotSaved, kSavedWhole, "\r\n" + kMaybeSaved})
            if (report.contains(line))
                return line.mid(2);
        return {};
    }

    // The journal and its copies hold nothing.
    void expectJournalEmpty() {
        for (const char* table : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
            EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + table), "0") << table;
    }

    // Another pelmora saves the child's check-up of the first date.
    void anotherProgramSaves() {
        SecondProgram other;
        ASSERT_NO_FATAL_FAILURE(other.start({"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--stored",
                                             "--value", "1=65"}));
        const QString said = other.waitFor("said: ");
        EXPECT_TRUE(said.contains("保存成功！")) << other.lines().join("\n").toStdString();
        ASSERT_TRUE(other.waitForEnd());
        EXPECT_TRUE(rowsOn(kChild, kFirstDate).startsWith("1=65 2=")) << rowsOn(kChild, kFirstDate).toStdString();
    }
};

// Where the server stops in the save of a stored check-up changed in its
// window: before the press, before the statement that follows the child's
// lock, before the one that follows the journal row, before the last one
// (the journal row's delete, which makes the change stand: the server gets
// it, or only the first half of its prepared statement, before it stops).
struct StopPoint {
    const char* name;
    const char* after;  // the statement after which it stops (nullptr: before the press)
    bool before;        // stop before that statement itself, not after it
    QString said;       // what the error window adds
    // What stands once the server runs again: the check-up stored before,
    // or either of the two whole (the server may or may not have had the
    // statement before it stopped).
    bool eitherWhole;
};

TEST_F(ServerStop, ASaveGivesUpWithinItsBoundWhereverTheServerStopsAndNothingIsHalfStored) {
    const QStringList statements = statementsOfSave(Kind::Replaced);
    const QString lock = common::childLockName(kChild);
    const QString d1 = kFirstDate.toString("MM-dd");
    const StopPoint points[] = {
        {"before the save", nullptr, false, "", false},
        {"after its lock", "select get_lock", false, "", false},
        {"after its journal row", "insert into checkbodysjsavetab", false,
         "这次体检没有保存；数据库服务器恢复后，原来保存的体检记录会恢复原样。请重新保存。", false},
        {"at its last statement", "delete from checkbodysjsavetab", true, kMaybeSaved, true},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.name);
        ReadyToSave s;
        ASSERT_NO_FATAL_FAILURE(readyToSave(s));
        QElapsedTimer pressed;
        const auto press = [&] {
            pressed.start();
            clickThroughWindow(s.w.cmdSaveAll);
        };
        if (!p.after) {
            ASSERT_NO_FATAL_FAILURE(pauseServer());
            press();
        } else {
            const int at = indexOf(statements, p.after);
            ASSERT_GT(at, 0);
            atStatement(p.before ? at : at + 1, [this] { pauseServer(); }, press);
        }
        const qint64 ms = pressed.elapsed();
        // Given up while the server is still stopped.
        ASSERT_EQ(s.reports.size(), 1) << s.r.texts().join("|").toStdString();
        resumeServer();
        EXPECT_GE(ms, kAnswerSeconds * 1000 - 100);
        EXPECT_LT(ms, kGivesUpWithinMs);
        EXPECT_TRUE(s.reports[0].section("\r\n", 1, 1).startsWith(kUnanswered)) << s.reports[0].toStdString();
        EXPECT_TRUE(s.reports[0].contains(kStartTheServer)) << s.reports[0].toStdString();
        EXPECT_EQ(addedLine(s.reports[0]), p.said) << s.reports[0].toStdString();
        EXPECT_FALSE(s.r.texts().contains("保存成功！"));

        // The server runs what it was sent, then lets the connection and
        // the child's lock go.
        ASSERT_NO_FATAL_FAILURE(waitUntilLockIsFree(lock));
        // This program's next action connects again; the history puts back
        // what was cut short and lists the check-up whole.
        EXPECT_EQ(historyLines(), QStringList{kChild + "|" + kFirstDate.toString("yyyy-MM-dd")});
        const QStringList rows = storedRows();
        if (p.eitherWhole)
            EXPECT_TRUE(rows == savedRows(d1, false) || rows == savedRows(d1, true)) << rows.join(", ").toStdString();
        else
            EXPECT_EQ(rows, savedRows(d1, false));
        expectJournalEmpty();
        ASSERT_NO_FATAL_FAILURE(anotherProgramSaves());

        std::cout << p.name << ": " << ms << " ms; said: " << s.reports[0].section("\r\n", 1, 1).toStdString()
                  << " / " << (p.said.isEmpty() ? "-" : p.said.toStdString())
                  << "\n    stored once the server ran again: " << rows.join(", ").toStdString() << "\n";
    }
}

TEST_F(ServerStop, TheHistorysSearchGivesUpWithinItsBoundAndListsOnceTheServerRuns) {
    ScriptedResponder r;
    clinic::frmSJ first;
    ASSERT_NO_FATAL_FAILURE(storeFirst(r, first));
    QStringList reports;
    r.onAnyErrorWindow([&reports](QDialog* d) {
        if (auto* e = qobject_cast<common::frmErr*>(d))
            reports << e->reportText;
        d->reject();
    });
    clinic::frmTJH h;
    h.show();
    ASSERT_NO_FATAL_FAILURE(pauseServer());
    QElapsedTimer pressed;
    pressed.start();
    clickThroughWindow(h.cmdSearch);
    const qint64 ms = pressed.elapsed();
    ASSERT_EQ(reports.size(), 1) << r.texts().join("|").toStdString();
    resumeServer();
    EXPECT_GE(ms, kAnswerSeconds * 1000 - 100);
    // A read the server did not answer is not tried again on a new
    // connection: it gives up after one bound.
    EXPECT_LT(ms, kAnswerSeconds * 1000 + 3000);
    EXPECT_TRUE(reports[0].section("\r\n", 1, 1).startsWith(kUnanswered)) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(kStartTheServer)) << reports[0].toStdString();
    EXPECT_EQ(h.gridChild->rows(), 1);

    // The next press connects again and lists the check-up.
    clickThroughWindow(h.cmdSearch);
    EXPECT_EQ(reports.size(), 1);
    ASSERT_EQ(h.gridChild->rows(), 2);
    EXPECT_EQ(h.gridChild->cellText(1, 1), kChild);
    std::cout << "检索: " << ms << " ms; said: " << reports[0].section("\r\n", 1, 1).toStdString() << "\n";
}

// A connect to a server that takes the connection and never answers it
// ends within the connect's bound, and says so.
TEST_F(ServerStop, AConnectToAServerThatDoesNotAnswerEndsWithinItsBound) {
    ASSERT_NO_FATAL_FAILURE(pauseServer());
    QElapsedTimer waited;
    waited.start();
    const std::optional<platform::AppError> failed = common::connectDatabase(QStringLiteral("vanto"));
    const qint64 ms = waited.elapsed();
    resumeServer();
    ASSERT_TRUE(failed.has_value());
    EXPECT_GE(ms, kConnectSeconds * 1000 - 100);
    EXPECT_LT(ms, kConnectSeconds * 1000 + 3000);
    EXPECT_TRUE(failed->description().startsWith(QString("数据库服务器%1秒没有回答，程序不再等待：").arg(kConnectSeconds)))
        << failed->description().toStdString();
    EXPECT_TRUE(platform::isConnectionLost(*failed)) << failed->sqlState().toStdString();
    EXPECT_FALSE(common::connectDatabase(QStringLiteral("vanto")).has_value());
}

}  // namespace
