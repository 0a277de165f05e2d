#include "testsupport/ownserver.h"

#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "testsupport/reconnectcause.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

namespace testsupport {

namespace {

bool alive(pid_t pid) {
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that ended but was not yet reaped is gone as well.
    return !stat.open(QIODevice::ReadOnly) || !stat.readAll().contains(") Z ");
}

// The server process of this install folder, from its pid file; 0 when none.
pid_t serverPid() {
    QFile pidFile(platform::programSetting(QStringLiteral("server/pidFile")));
    return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toLongLong()) : 0;
}

bool killAndWait(pid_t pid) {
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
        return false;
    QElapsedTimer t;
    t.start();
    while (alive(pid) && t.elapsed() < 30000)
        QThread::msleep(10);
    return !alive(pid);
}

}  // namespace

void OwnServerTest::SetUp() {
    env = std::make_unique<TempEnvironment>();
    base = env->path(QStringLiteral("server-run"));
    ASSERT_NO_FATAL_FAILURE(startServer());
}

void OwnServerTest::TearDown() {
    // A stopped server would never take its own shutdown.
    resumeServer();
    platform::shell::run(sourceRoot() + QStringLiteral("/scripts/testdb"),
                         {QStringLiteral("stop"), QStringLiteral("--base"), base}, 60000);
    env.reset();
}

void OwnServerTest::startServer(bool makeVanto) {
    const QString app = env->appFolder();
    QStringList args = {QStringLiteral("start"), QStringLiteral("--base"), base, QStringLiteral("--datadir"),
                        app + QStringLiteral("/server/vanto-data/data"), QStringLiteral("--app"), app};
    if (makeVanto)
        args << QStringLiteral("--vanto");
    ASSERT_EQ(platform::shell::run(sourceRoot() + QStringLiteral("/scripts/testdb"), args, 120000), 0);
}

void OwnServerTest::stopServer() {
    const pid_t before = serverPid();
    ASSERT_GT(before, 0);
    ASSERT_EQ(platform::shell::run(sourceRoot() + QStringLiteral("/scripts/testdb"),
                                   {QStringLiteral("stop"), QStringLiteral("--base"), base}, 60000),
              0);
    ASSERT_FALSE(alive(before));
}

void OwnServerTest::killServer() {
    const pid_t pid = serverPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(killAndWait(pid));
}

namespace {

// Every thread of the process is stopped (state T in /proc): the signal
// takes effect some time after kill() returns, longer on a busy machine, and
// a statement sent meanwhile would still be answered.
bool allThreadsStopped(pid_t pid) {
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return false;
    for (const QString& task : tasks) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;  // a thread that ended meanwhile
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) != "T")
            return false;
    }
    return true;
}

}  // namespace

void OwnServerTest::pauseServer() {
    const pid_t pid = serverPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    pausedPid = pid;
    QElapsedTimer t;
    t.start();
    while (!allThreadsStopped(pid)) {
        ASSERT_LT(t.elapsed(), 10000) << "the server did not stop";
        QThread::msleep(1);
    }
}

void OwnServerTest::resumeServer() {
    if (pausedPid > 0)
        ::kill(pausedPid, SIGCONT);
    pausedPid = 0;
}

void OwnServerTest::restartServer() {
    const pid_t before = serverPid();
    ASSERT_NO_FATAL_FAILURE(stopServer());
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NE(serverPid(), before);
}

QString OwnServerTest::vantoPassword() const {
    return platform::programSetting(QStringLiteral("database/userPassword"));
}

void OwnServerTest::setVantoPassword(const QString& password) {
    // On the server's own database: vanto may be away.
    platform::Connection c;
    c.open(QString(adminConnectionString())
               .replace(QStringLiteral(";DATABASE=vanto;"), QStringLiteral(";DATABASE=mysql;")));
    // The statement takes no parameter markers; the tests' passwords are
    // letters and digits.
    ASSERT_FALSE(password.contains(QLatin1Char('\'')) || password.contains(QLatin1Char('\\')));
    for (const char* host : {"localhost", "127.0.0.1"})
        c.execute(QStringLiteral("ALTER USER 'vanto'@'%1' IDENTIFIED BY '%2'").arg(QLatin1String(host), password));
}

namespace {
QString vantoFolder(const QString& app, bool away) {
    return app + (away ? QStringLiteral("/server/vanto-data/vanto.away")
                       : QStringLiteral("/server/vanto-data/data/vanto"));
}
}  // namespace

void OwnServerTest::takeVantoAway() {
    ASSERT_NO_FATAL_FAILURE(stopServer());
    ASSERT_TRUE(QDir().rename(vantoFolder(env->appFolder(), false), vantoFolder(env->appFolder(), true)));
    ASSERT_NO_FATAL_FAILURE(startServer(false));
}

void OwnServerTest::bringVantoBack() {
    ASSERT_NO_FATAL_FAILURE(stopServer());
    ASSERT_TRUE(QDir().rename(vantoFolder(env->appFolder(), true), vantoFolder(env->appFolder(), false)));
    ASSERT_NO_FATAL_FAILURE(startServer());
}

QList<ReconnectCause> OwnServerTest::restoreCauses() {
    return {
        {"another password",
         [this] {
             ASSERT_NO_FATAL_FAILURE(restartServer());
             ASSERT_NO_FATAL_FAILURE(setVantoPassword(QStringLiteral("another1")));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(setVantoPassword(vantoPassword())); }, common::ConnectionGone::LogOnRefused,
         "28000", 1045, "Access denied for user 'vanto'@"},
        {"vanto not restored", [this] { ASSERT_NO_FATAL_FAILURE(takeVantoAway()); },
         [this] { ASSERT_NO_FATAL_FAILURE(bringVantoBack()); }, common::ConnectionGone::DatabaseMissing, "42000", 1049,
         "Unknown database 'vanto'"},
    };
}

QString OwnServerTest::adminConnectionString() const {
    return QStringLiteral("DRIVER={%1};SERVER=127.0.0.1;PORT=%2;DATABASE=vanto;UID=root;PWD=%3;CHARSET=utf8mb4")
        .arg(platform::programSetting(QStringLiteral("database/driver")),
             platform::programSetting(QStringLiteral("database/port")),
             platform::programSetting(QStringLiteral("database/adminPassword")));
}

void OwnServerTest::exec(const QString& sql, const platform::Params& params) {
    platform::Connection c;
    c.open(adminConnectionString());
    c.execute(sql, params);
}

QString OwnServerTest::scalar(const QString& sql, const platform::Params& params) {
    platform::Connection c;
    c.open(adminConnectionString());
    platform::Recordset rs;
    rs.open(sql, c, params);
    return rs.eof() ? QString() : rs.field(0).toString();
}

void OwnServerTest::killDuring(const QString& table, const std::function<void()>& action, Lock lock) {
    platform::Connection locker;
    locker.open(adminConnectionString());
    locker.execute(QStringLiteral("LOCK TABLES ") + table +
                   (lock == Lock::Write ? QStringLiteral(" WRITE") : QStringLiteral(" READ")));
    const pid_t pid = serverPid();
    ASSERT_GT(pid, 0);
    const QString cs = adminConnectionString();
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        try {
            platform::Connection watch;
            watch.open(cs);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60000) {
                platform::Recordset rs;
                // The table's metadata lock or its MyISAM table lock.
                rs.open(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                       "WHERE STATE LIKE 'Waiting for table%lock'"),
                        watch);
                if (rs.field(0).toString().toInt() > 0)
                    break;
                QThread::msleep(20);
            }
        } catch (const platform::AppError&) {
        }
        killed = killAndWait(pid);
    });
    action();
    killer.join();
    ASSERT_TRUE(killed);
}

}  // namespace testsupport
