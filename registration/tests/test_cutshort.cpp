// A backup or a restore whose program is killed (keeper/keeper.cpp, started
// as pelmora's or pelrico's main starts it) while the install folder's own
// server is stopped, or at any step of its work: the next start of either
// program starts the server again and finds the database whole (the one of
// before a restore that did not end, the restored one when it had ended),
// says in one message what became of the backup or restore, and works on.
#include "clinic/checkuplists/tests/secondprogram.h"
#include "clinic/testing/ownserver.h"
#include "platform/archive/archive.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <memory>

namespace {

using savecrashtest::SecondProgram;

const QString kNotExported = QStringLiteral("上次导出数据库时程序中途停止了，没有导出到“%1”。请重新导出。");
const QString kExported = QStringLiteral("上次导出数据库时程序中途停止了，但已经导出到了“%1”。");
const QString kNotImported = QStringLiteral("上次导入数据库时程序中途停止了，没有导入，数据库还是导入前的样子。");
const QString kImported = QStringLiteral("上次导入数据库时程序中途停止了，但导入已经完成。");

class CutShort : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        loadDemoWithChild(QStringLiteral("C3001"));
        exec("UPDATE appParamTab SET sParamValue = '导入前' WHERE sParamName = 'sTel'");
        platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
        platform::ensureAppFolder();
    }

    // A program started as pelrico's main (or pelmora's) starts it; what its
    // start said is in started.
    std::unique_ptr<SecondProgram> program(bool pelrico, QString* started = nullptr, bool* connected = nullptr) {
        auto p = std::make_unique<SecondProgram>();
        p->start(QStringLiteral(VANTO_KEEPER), pelrico ? QStringList{"--pelrico"} : QStringList{});
        const QStringList& lines = p->lines();
        const qsizetype said = lines.indexOf(QRegularExpression("^said:.*"));
        if (started)
            *started = said < 0 ? QString("none") : lines[said].mid(6);
        if (connected)
            *connected = lines.contains("connected: yes");
        return p;
    }
    static QString tell(SecondProgram& p, const QString& command) {
        p.send(command);
        const QString said = p.waitFor("said: ");
        EXPECT_FALSE(said.isNull()) << p.lines().join("\n").toStdString();
        return said.mid(6);
    }
    QString pidFile() const { return base + "/mysqld.pid"; }
    // Whether this install folder's server runs: its pid file names a
    // process of the server's name.
    bool serverRuns() const {
        const qint64 pid = platform::shell::pidFromFile(pidFile());
        return pid && platform::shell::processName(pid) == "mariadbd";
    }
    // Waits until the server is down, as long as p runs.
    bool waitUntilServerDown() const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (!serverRuns())
                return true;
            QThread::msleep(2);
        }
        return false;
    }
    // The test's mark of which database this is ("导入前" or a backup's).
    QString mark() { return scalar("SELECT sParamValue FROM appParamTab WHERE sParamName = 'sTel'"); }
    QStringList besideDataFolder() const {
        return QDir(env->appFolder() + "/server/vanto-data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList tablesNotSound() {
        QStringList tables, notSound;
        {
            platform::Connection c;
            c.open(adminConnectionString());
            platform::Recordset rs;
            for (rs.open("SHOW TABLES", c); !rs.eof(); rs.moveNext())
                tables << rs.field(0).toString();
        }
        for (const QString& table : tables) {
            platform::Connection c;
            c.open(adminConnectionString());
            platform::Recordset rs;
            for (rs.open("CHECK TABLE `" + table + "`", c); !rs.eof(); rs.moveNext())
                if (rs["Msg_text"].toString() != "OK")
                    notSound << table + ": " + rs["Msg_text"].toString();
        }
        return notSound;
    }
    // A backup of the database as it is now, made by a program, with its
    // mark.
    QString backupMarked(const QString& name, const QString& markText) {
        exec("UPDATE appParamTab SET sParamValue = ? WHERE sParamName = 'sTel'", {markText});
        const QString file = env->path(name);
        auto p = program(false);
        EXPECT_EQ(tell(*p, "export " + file), "导出结束。导出到了\"" + file + "\"");
        p->send("quit");
        p->waitForEnd();
        return file;
    }
    // The next start after one cut short: it said note alone, is connected,
    // and the database is whole, with mark, on this install's server.
    void expectNextStart(bool pelrico, const QString& note, const QString& markText) {
        QString started;
        bool connected = false;
        auto next = program(pelrico, &started, &connected);
        EXPECT_EQ(started, note) << next->lines().join("\n").toStdString();
        EXPECT_TRUE(connected);
        EXPECT_TRUE(serverRuns());
        EXPECT_EQ(mark(), markText);
        EXPECT_EQ(tablesNotSound(), QStringList());
        EXPECT_EQ(besideDataFolder(), QStringList{"data"});
        // It works on: a backup of its own goes through.
        const QString again = env->path("again.vto");
        EXPECT_EQ(tell(*next, "export " + again), "导出结束。导出到了\"" + again + "\"");
        next->send("quit");
        next->waitForEnd();
        // And the start after that has nothing to say.
        auto third = program(!pelrico, &started, &connected);
        EXPECT_EQ(started, QString());
        EXPECT_TRUE(connected);
    }
};

// The program is killed as soon as the server is seen down (its pid file's
// process gone), in a backup and in a restore, by pelmora and by pelrico:
// the server stays down until the next start of the other program, which
// starts it and says what became of the backup or restore.
TEST_F(CutShort, AProgramKilledWhileItsServerIsDownHasItStartedByTheNextStart) {
    const QString backup = backupMarked("备份.vto", "备份里");
    exec("UPDATE appParamTab SET sParamValue = '导入前' WHERE sParamName = 'sTel'");
    const QString target = env->path("新备份.vto");
    const struct Case {
        const char* name;
        bool pelrico;
        QString command, note;
    } cases[] = {
        {"pelmora's backup", false, "export " + target, kNotExported.arg(target)},
        {"pelrico's backup", true, "export " + target, kNotExported.arg(target)},
        {"pelmora's restore", false, "import " + backup, kNotImported},
        {"pelrico's restore", true, "import " + backup, kNotImported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        bool connected = false;
        auto p = program(c.pelrico, nullptr, &connected);
        ASSERT_TRUE(connected);
        p->send(c.command);
        ASSERT_TRUE(waitUntilServerDown());
        p->kill();
        QThread::msleep(500);
        EXPECT_FALSE(serverRuns());
        // A backup is quick: the kill may come once its file is written whole.
        const bool written = QFile::exists(target);
        if (written)
            EXPECT_TRUE(platform::archive::listEntries(target).contains("appparamtab.MYD"));
        ASSERT_NO_FATAL_FAILURE(
            expectNextStart(!c.pelrico, written ? kExported.arg(target) : c.note, "导入前"));
    }
}

// Killed at each step of its work, a backup or restore leaves to the next
// start the database of before a restore that did not end, or the restored
// one when it had ended, and the backup file only when it was written whole.
TEST_F(CutShort, AProgramKilledAtEachStepLeavesTheDatabaseWholeToTheNextStart) {
    const QString backup = backupMarked("备份.vto", "备份里");
    // A backup whose upgrade fails: the restore puts the database back.
    const QString work = env->path("unreadable");
    ASSERT_NO_FATAL_FAILURE(unpackWithUnreadableTable(backup, work));
    const QString unreadable = work + ".vto";
    ASSERT_TRUE(platform::archive::packFolder(work, unreadable));
    const QString target = env->path("新备份.vto");
    const struct Case {
        const char* step;
        QString command, note, markText;
        bool written;
    } cases[] = {
        {"server stopped", "export " + target, kNotExported.arg(target), "导入前", false},
        {"packed", "export " + target, kExported.arg(target), "导入前", true},
        {"server stopped", "import " + backup, kNotImported, "导入前", false},
        {"unpacked", "import " + backup, kNotImported, "导入前", false},
        {"put aside", "import " + backup, kNotImported, "导入前", false},
        {"swapped in", "import " + backup, kNotImported, "导入前", false},
        {"server up", "import " + backup, kNotImported, "导入前", false},
        {"upgraded", "import " + backup, kNotImported, "导入前", false},
        {"read", "import " + backup, kNotImported, "导入前", false},
        {"finished", "import " + backup, kImported, "备份里", false},
        {"putting back", "import " + unreadable, kNotImported, "导入前", false},
    };
    bool pelrico = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString() + " at " + c.step);
        exec("UPDATE appParamTab SET sParamValue = '导入前' WHERE sParamName = 'sTel'");
        QFile::remove(target);
        auto p = program(pelrico);
        p->send(QString("die-at ") + c.step);
        ASSERT_FALSE(p->waitFor("ok").isNull());
        p->send(c.command);
        EXPECT_FALSE(p->waitFor("dying: ").isNull()) << p->lines().join("\n").toStdString();
        p->waitForEnd();
        EXPECT_EQ(QFile::exists(target), c.written);
        pelrico = !pelrico;
        ASSERT_NO_FATAL_FAILURE(expectNextStart(pelrico, c.note, c.markText));
        if (c.written) {
            EXPECT_TRUE(platform::archive::listEntries(target).contains("appparamtab.MYD"));
        }
    }
}

// While another program's backup has the server stopped and that program
// still runs, a start says so and ends, touching nothing; once the backup is
// done the next start works as ever.
TEST_F(CutShort, AStartWhileAnotherProgramsBackupHasTheServerDownWaitsForIt) {
    auto p = program(false);
    p->send("stop-at server stopped");
    ASSERT_FALSE(p->waitFor("ok").isNull());
    const QString target = env->path("新备份.vto");
    p->send("export " + target);
    ASSERT_FALSE(p->waitFor("stopped: ").isNull());
    QString started;
    bool connected = true;
    auto other = program(true, &started, &connected);
    EXPECT_EQ(started, QString("另一个程序（进程%1）正在导出或导入数据库，数据库服务器暂时停止了。请等它结束后再启动本程序。")
                           .arg(p->processId()));
    EXPECT_FALSE(connected);
    EXPECT_TRUE(other->lines().contains("ended"));
    EXPECT_FALSE(serverRuns());
    p->signal(SIGCONT);
    EXPECT_EQ(p->waitFor("said: ").mid(6), "导出结束。导出到了\"" + target + "\"");
    EXPECT_TRUE(serverRuns());
    program(true, &started, &connected);
    EXPECT_EQ(started, QString());
    EXPECT_TRUE(connected);
}

}  // namespace

namespace {

// A next start that cannot start the server says so, with what became of the
// backup, in one message and ends; the start after the server is mended
// starts it without a word more.
TEST_F(CutShort, ANextStartThatCannotStartTheServerSaysWhatToDoInOneMessage) {
    const QString target = env->path("新备份.vto");
    auto p = program(false);
    p->send("die-at server stopped");
    ASSERT_FALSE(p->waitFor("ok").isNull());
    p->send("export " + target);
    ASSERT_FALSE(p->waitFor("dying: ").isNull());
    p->waitForEnd();
    // The command is a list in the settings file.
    const QVariant startCommand = QSettings(platform::programSettingsPath(), QSettings::IniFormat).value("server/startCommand");
    QSettings(platform::programSettingsPath(), QSettings::IniFormat).setValue("server/startCommand", "/bin/false");
    QString started;
    bool connected = true;
    auto next = program(true, &started, &connected);
    EXPECT_EQ(started, kNotExported.arg(target) + "数据库服务器没有启动起来，请启动数据库服务器后再启动本程序。");
    EXPECT_FALSE(connected);
    EXPECT_TRUE(next->lines().contains("ended"));
    EXPECT_FALSE(serverRuns());
    QSettings(platform::programSettingsPath(), QSettings::IniFormat).setValue("server/startCommand", startCommand);
    auto mended = program(false, &started, &connected);
    EXPECT_EQ(started, QString());
    EXPECT_TRUE(connected);
    EXPECT_TRUE(serverRuns());
    EXPECT_EQ(mark(), QString("导入前"));
    EXPECT_EQ(besideDataFolder(), QStringList{"data"});
}

}  // namespace
