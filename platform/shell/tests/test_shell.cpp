#include "platform/shell/shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TEST(Shell, ArgumentsAreNeverReadByAShell) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out; touch pwned");
    EXPECT_EQ(platform::shell::run("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a b;$(x)", out}), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b;$(x)"));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(Shell, StartDetachedAndMissingProgram) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    ASSERT_TRUE(platform::shell::start("/usr/bin/touch", {marker}, platform::shell::Show::Hidden));
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(platform::shell::start(dir.filePath("no-such-program")));
    EXPECT_EQ(platform::shell::run(dir.filePath("no-such-program")), -1);
}

// A program run to its end for what it says: its exit code and both its
// outputs as written, in its working folder; -1 for a program that cannot
// start, that is still running at the time limit (it is ended) or that a
// signal ended.
TEST(Shell, RunCapturingGivesTheExitCodeAndWhatTheProgramSaid) {
    QTemporaryDir dir;
    const struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"both outputs in order", "/bin/sh", {"-c", "echo one; echo two >&2; echo three; exit 3"}, 3,
         "one\ntwo\nthree\n"},
        {"in its working folder", "/bin/sh", {"-c", "pwd"}, 0, QFile::encodeName(dir.path()) + "\n"},
        {"a missing program", dir.filePath("no-such-program"), {}, -1, ""},
        {"ended by a signal", "/bin/sh", {"-c", "echo going; kill -9 $$"}, -1, "going\n"},
        {"past the time limit", "/bin/sh", {"-c", "echo waiting; exec sleep 30"}, -1, "waiting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer t;
        t.start();
        const auto outcome = platform::shell::runCapturing(c.program, c.arguments, 1000, dir.path());
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_LT(t.elapsed(), 10000);
    }
}

namespace {

// The locale variables the program was started with, as the kernel kept
// them (the process's own environment has been given the Chinese locale
// since): "unset" for one that was not there.
QMap<QByteArray, QByteArray> startedWith() {
    QMap<QByteArray, QByteArray> found{{"LANG", "unset"}, {"LC_ALL", "unset"}, {"LANGUAGE", "unset"}};
    QFile f(QStringLiteral("/proc/self/environ"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& entry : f.readAll().split('\0')) {
            const qsizetype eq = entry.indexOf('=');
            if (eq > 0 && found.contains(entry.left(eq)))
                found[entry.left(eq)] = entry.mid(eq + 1);
        }
    return found;
}

}  // namespace

// The programs started from here keep the desktop's locale: the Chinese one
// is this program's own.
TEST(Shell, StartedProgramsGetTheDesktopsLocale) {
    ASSERT_EQ(qgetenv("LC_ALL"), "zh_CN.UTF-8");
    const QMap<QByteArray, QByteArray> desktop = startedWith();
    const QString echo = QStringLiteral("printf '%s|%s|%s' \"${LANG-unset}\" \"${LC_ALL-unset}\" \"${LANGUAGE-unset}\"");
    const QByteArray expected = desktop["LANG"] + '|' + desktop["LC_ALL"] + '|' + desktop["LANGUAGE"];
    EXPECT_EQ(platform::shell::runForOutput("/bin/sh", {"-c", echo}).value_or("not run"), expected);

    QTemporaryDir dir;
    const QString out = dir.filePath("locale");
    EXPECT_EQ(platform::shell::run("/bin/sh", {"-c", echo + " > \"$0\"", out}), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
}

namespace {

using namespace platform::shell;

// A copy of sleep under a name no other process has, so that a search by
// name sees only the processes of this test (13 characters: the kernel's
// command name is not cut).
class Sleepers : public ::testing::Test {
protected:
    QString program(const QString& prefix) {
        const QString name = prefix + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(QFile::copy("/bin/sleep", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    qint64 launch(const QString& path, const QStringList& args = {"30"}) {
        qint64 pid = 0;
        EXPECT_TRUE(QProcess::startDetached(path, args, QString(), &pid));
        started_ << pid;
        // Running once the new program has replaced the forked copy of ours.
        for (int i = 0; i < 200 && processName(pid) != QFileInfo(path).fileName(); ++i)
            QThread::msleep(10);
        return pid;
    }
    QString pidFile(const QByteArray& text) {
        const QString path = dir_.filePath("server.pid");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    void TearDown() override {
        // Only while the id still names one of ours: an ended one may be reused.
        for (qint64 pid : std::as_const(started_))
            if (processName(pid).startsWith("vt"))
                ::kill(pid_t(pid), SIGKILL);
    }
    QTemporaryDir dir_;
    QList<qint64> started_;
};

}  // namespace

TEST_F(Sleepers, FoundByNameAndEndedThroughItsPidFile) {
    const QString path = program("vtsrv");
    const QString name = QFileInfo(path).fileName();
    const qint64 pid = launch(path);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isRunning(pid));
    EXPECT_EQ(processName(pid), name);
    EXPECT_EQ(processesByName(name), QList<qint64>{pid});
    EXPECT_EQ(processesByName(name.toUpper()), QList<qint64>{pid});  // case is ignored
    EXPECT_TRUE(processesByName(name.left(name.size() - 1)).isEmpty());  // whole names only

    const QString file = pidFile(QByteArray::number(pid) + "\n");
    EXPECT_EQ(pidFromFile(file), pid);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(endProcessOfPidFile(file, name, 5000));
    EXPECT_LT(clock.elapsed(), 4000);  // sleep ends on SIGTERM; no waiting out the grace time
    EXPECT_FALSE(isRunning(pid));
    EXPECT_TRUE(processesByName(name).isEmpty());
    EXPECT_TRUE(QFile::exists(file));  // the file is the server's, not ours to remove
}

TEST_F(Sleepers, PidFileOfAnotherProgramEndsNothing) {
    const QString ours = program("vtsrv");
    const QString other = program("vtoth");
    const qint64 oursA = launch(ours);
    const qint64 oursB = launch(ours);
    const qint64 foreign = launch(other);
    // The id in the file now belongs to another program: it stays.
    EXPECT_TRUE(endProcessOfPidFile(pidFile(QByteArray::number(foreign)), QFileInfo(ours).fileName(), 2000));
    EXPECT_TRUE(isRunning(foreign));
    EXPECT_TRUE(isRunning(oursA));
    EXPECT_TRUE(isRunning(oursB));
    // Only the one process of the file is ended, not every one of its name.
    EXPECT_TRUE(endProcessOfPidFile(pidFile(QByteArray::number(oursA)), QFileInfo(ours).fileName(), 2000));
    EXPECT_FALSE(isRunning(oursA));
    EXPECT_TRUE(isRunning(oursB));
    EXPECT_EQ(processesByName(QFileInfo(ours).fileName()), QList<qint64>{oursB});
}

TEST_F(Sleepers, StaleOrBrokenPidFilesAreHarmless) {
    const QString path = program("vtsrv");
    const QString name = QFileInfo(path).fileName();
    const qint64 bystander = launch(path);
    const qint64 ended = launch(path, {"0"});
    ASSERT_TRUE(waitUntilGone(ended, 5000));

    const struct {
        QByteArray text;
        qint64 pid;
    } cases[] = {
        {QByteArray::number(ended) + "\n", ended},  // the server ended, the file stayed
        {"", 0},
        {"not a number\n", 0},
        {"0\n", 0},
        {"-1\n", 0},
        {"99999999999\n", 0},
        {" 4242 \nsecond line", 4242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString file = pidFile(c.text);
        EXPECT_EQ(pidFromFile(file), c.pid);
        EXPECT_TRUE(endProcessOfPidFile(file, name, 1000));
        EXPECT_TRUE(isRunning(bystander));
    }
    EXPECT_EQ(pidFromFile(dir_.filePath("missing.pid")), 0);
    EXPECT_TRUE(endProcessOfPidFile(dir_.filePath("missing.pid"), name, 1000));
    EXPECT_TRUE(isRunning(bystander));
}

TEST_F(Sleepers, AProcessIgnoringTheRequestIsKilledAfterTheGraceTime) {
    const QString path = program("vtstb");
    qint64 pid = 0;
    // An ignored signal stays ignored across exec.
    ASSERT_TRUE(QProcess::startDetached("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", path}, QString(), &pid));
    started_ << pid;
    for (int i = 0; i < 200 && processName(pid) != QFileInfo(path).fileName(); ++i)
        QThread::msleep(10);
    ASSERT_EQ(processName(pid), QFileInfo(path).fileName());

    EXPECT_FALSE(waitUntilGone(pid, 100));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(endProcess(pid, 300));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_FALSE(isRunning(pid));
    EXPECT_TRUE(endProcess(pid));  // already gone
}

TEST(Shell, NeverSignalsItselfOrNonProcesses) {
    EXPECT_FALSE(endProcess(qint64(::getpid()), 100));
    EXPECT_TRUE(isRunning(qint64(::getpid())));
    EXPECT_TRUE(endProcess(0, 100));   // no process: nothing to end
    EXPECT_TRUE(endProcess(-1, 100));  // never kill(-1)
    EXPECT_FALSE(isRunning(0));
    EXPECT_TRUE(processesByName(QString()).isEmpty());
}

namespace {

// A listening socket of the test's own; closing it leaves a Unix socket's
// file behind, as a server killed in its tracks does.
class Listener {
public:
    ~Listener() { close(); }
    bool onSocket(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(a.sun_path, native.constData(), size_t(native.size()));
        return fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    }
    // The loopback port it listens on; 0 when it could not.
    int onLoopbackPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return 0;
        return ntohs(a.sin_port);
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace

TEST(Shell, ASocketOrPortAnswersOnlyWhileSomethingListens) {
    QTemporaryDir dir;
    const QString path = dir.filePath("server.sock");
    EXPECT_FALSE(answersOnSocket(path));  // no file
    Listener unixListener;
    ASSERT_TRUE(unixListener.onSocket(path));
    EXPECT_TRUE(answersOnSocket(path));
    unixListener.close();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(answersOnSocket(path));  // the file of a server that is gone
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_FALSE(answersOnSocket(plain.fileName()));
    EXPECT_FALSE(answersOnSocket(dir.filePath(QString(200, 'x'))));  // longer than any socket's name

    Listener tcp;
    const int port = tcp.onLoopbackPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(answersOnPort("127.0.0.1", port));
    EXPECT_TRUE(answersOnPort("localhost", port));
    tcp.close();
    EXPECT_FALSE(answersOnPort("127.0.0.1", port));
    EXPECT_FALSE(answersOnPort("127.0.0.1", 0));
    EXPECT_FALSE(answersOnPort("", port));
}

TEST_F(Sleepers, AProcessWorkingInAFolderOrHoldingAFileThereUsesIt) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("db/files"));
    ASSERT_TRUE(QDir(data.path()).mkpath("d"));
    QFile table(data.filePath("db/files/photo.jpg"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.close();
    QTemporaryDir elsewhere;
    const QString sleeper = program("vtuse");
    EXPECT_TRUE(processesUsingFolder(data.path()).isEmpty());

    // One works in a subfolder, one holds a file open, one works elsewhere.
    qint64 working = 0, holding = 0, bystander = 0;
    ASSERT_TRUE(QProcess::startDetached(sleeper, {"30"}, data.filePath("db"), &working));
    ASSERT_TRUE(QProcess::startDetached("/bin/sh", {"-c", "exec 3<\"$1\"; exec \"$0\" 30", sleeper, table.fileName()},
                                        elsewhere.path(), &holding));
    ASSERT_TRUE(QProcess::startDetached(sleeper, {"30"}, elsewhere.path(), &bystander));
    started_ << working << holding << bystander;
    for (qint64 pid : {working, holding, bystander})
        for (int i = 0; i < 200 && processName(pid) != QFileInfo(sleeper).fileName(); ++i)
            QThread::msleep(10);

    QList<qint64> users = processesUsingFolder(data.path());
    std::sort(users.begin(), users.end());
    QList<qint64> expected{working, holding};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(users, expected);
    EXPECT_EQ(processesUsingFolder(data.filePath("db/files")), QList<qint64>{holding});
    // A folder whose name only starts like the one used is not used.
    EXPECT_TRUE(processesUsingFolder(data.filePath("d")).isEmpty());
    // This program's own descriptors do not count.
    QFile own(data.filePath("db/own"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    EXPECT_EQ(processesUsingFolder(data.filePath("db")).size(), 2);

    ASSERT_TRUE(endProcess(working, 2000));
    EXPECT_EQ(processesUsingFolder(data.path()), QList<qint64>{holding});
}
