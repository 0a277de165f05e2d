/*
 * Runs a pyftpdlib server as a child process for a test. start() finds a suitable Python, writes
 * the script to a temporary folder, launches it and reads the chosen port from its output. stop()
 * ends it by closing its standard input, which the script watches, so the server also goes when
 * the test process dies.
 */
#include "clinic/core/tests/ftpserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Binding to port 0 lets the system pick a free port, so servers running side by side do not
// collide. The print is flushed because Python buffers output to a pipe, and start() would wait
// for the line in vain.
const char* serverScript = R"(import logging, os, sys, threading
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")

class Handler(FTPHandler):
    pass

Handler.authorizer = authorizer
Handler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)

def watch_parent():
    # The test closes stdin (or dies): the server goes with it.
    sys.stdin.read()
    os._exit(0)

threading.Thread(target=watch_parent, daemon=True).start()
server.serve_forever()
)";

// A Python that has pyftpdlib; the first python3 on PATH may be another one.
QString pythonWithServer() {
    // Worked out once per process; an empty result is kept too, so later calls do not probe again.
    static const QString found = [] {
        QStringList candidates;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            candidates << onPath;
        candidates << QStringLiteral("/usr/bin/python3");
        for (const QString& python : candidates) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
            // An interpreter that does not exist fails waitForFinished(), and the next candidate
            // is tried.
            if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

}  // namespace

FtpTestServer::FtpTestServer() = default;

FtpTestServer::~FtpTestServer() { stop(); }

QString FtpTestServer::start() {
    const QString python = pythonWithServer();
    if (python.isEmpty())
        return QStringLiteral("no python3 with pyftpdlib (package python3-pyftpdlib)");
    const QString script = scriptDir_.filePath(QStringLiteral("ftpserver.py"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(serverScript) < 0)
        return QStringLiteral("cannot write the server script");
    // Closed before the launch so that the buffered text is on disk when Python reads it.
    f.close();
    // Keeps warnings on standard error out of the port line.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The order must match the script's sys.argv[1:4]: root, user, password.
    process_.start(python, {script, rootDir_.path(), QString::fromLatin1(user), QString::fromLatin1(password)});
    if (!process_.waitForStarted(30000))
        return QStringLiteral("python did not start: ") + process_.errorString();
    // The port line is printed once the socket listens; a loaded machine may
    // take a while to get there.
    QDeadlineTimer deadline(60000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (process_.state() != QProcess::Running)
            return QStringLiteral("server ended: ") + QString::fromLocal8Bit(process_.readAllStandardError());
        // Waits at most a second at a time, so a server that has ended is noticed long before the
        // deadline.
        process_.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        out += process_.readAllStandardOutput();
    }
    bool ok = false;
    // An output of "40123\n" gives 40123; no output by the deadline fails the conversion and is
    // reported.
    port_ = out.trimmed().toInt(&ok);
    if (!ok || port_ <= 0)
        return QStringLiteral("no port from the server: ") + QString::fromLocal8Bit(out + process_.readAllStandardError());
    return {};
}

void FtpTestServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    // A server that has not ended within ten seconds is killed.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}
