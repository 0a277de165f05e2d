/*
 * Starts programs through QProcess, finds and ends processes through /proc and signals, and tells
 * whether a socket, a port or a folder is in use. The starters that wait share prepare() and
 * waitForExit(), while start() detaches and has no exit code to give. Ending a process goes from a
 * check of its id to SIGTERM, a polled wait and, if that runs out, SIGKILL. No state is kept
 * between calls, so an answer is a snapshot that may be out of date right after it is given.
 */
#include "platform/shell/shell.h"

#include "platform/base/processlocale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::shell {

namespace {
// A program started from here gets the desktop's environment (the Chinese
// locale is this program's own), in the working folder when one is given.
void prepare(QProcess& p, const QString& workingFolder = QString()) {
    p.setProcessEnvironment(startEnvironment());
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
}

// Waits for a process being started to end within timeoutMs, ending it when
// it does not: its exit code; -1 when it could not be started, did not end
// in time or died of a signal.
int waitForExit(QProcess& p, int timeoutMs) {
    if (!p.waitForStarted())
        return -1;
    // timeoutMs counts from here, after the start, which has QProcess's own default wait.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // kill() only sends SIGKILL. This wait reaps the child and takes in what it had written,
        // so runCapturing() can still return the output of a program that ran out of time.
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
}  // namespace

bool start(const QString& program, const QStringList& arguments, Show show,
           const QString& workingFolder) {
    QProcess p;
    prepare(p, workingFolder);
    p.setProgram(program);
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    if (show == Show::Hidden) {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
    }
    // The detached program outlives p, which only carries the setup, so the destructor of p ends
    // nothing.
    return p.startDetached();
}

int run(const QString& program, const QStringList& arguments, int timeoutMs,
        const QString& workingFolder) {
    QProcess p;
    prepare(p, workingFolder);
    // Standard output is thrown away, but error messages still reach this program's own standard
    // error.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    return waitForExit(p, timeoutMs);
}

std::optional<QByteArray> runForOutput(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess p;
    prepare(p);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (waitForExit(p, timeoutMs) != 0)
        return std::nullopt;
    // QProcess buffers the pipe while waitForExit() waits, so the program does not stall on a full
    // pipe and its whole output is here afterwards.
    return p.readAllStandardOutput();
}

RunOutcome runCapturing(const QString& program, const QStringList& arguments, int timeoutMs,
                        const QString& workingFolder) {
    QProcess p;
    prepare(p, workingFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    // Both channels share one pipe, which is what keeps their order. With two pipes, the order
    // between an error line and the output around it would be lost.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    RunOutcome outcome;
    outcome.exitCode = waitForExit(p, timeoutMs);
    // Read whatever the exit code is: output written before a kill or a signal is still handed to
    // the caller.
    outcome.output = p.readAll();
    return outcome;
}

}  // namespace platform::shell

// ---- running processes ----

namespace platform::shell {

namespace {

// Reads up to a limit instead of asking for the size, which files under /proc report as 0. An
// unreadable file and an empty one both give an empty result.
QByteArray readSmall(const QString& path, qint64 limit = 4096) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

// The state letter of /proc/<pid>/stat; 0 when the process is not there.
char processState(qint64 pid) {
    const QByteArray stat = readSmall(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (comm) S ...": the command may hold blanks and parentheses.
    const int close = stat.lastIndexOf(')');
    // In "7 (a) b) S 1" the last ')' is at index 7 and the state letter two further on, at 9. No
    // field after the name holds a parenthesis, so the last one always closes it.
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat.at(close + 2);
}

// Compares whole names first. A name from comm that is exactly 15 bytes long may have been cut, so
// "database-server" also matches a wanted "database-server2"; a shorter one was not cut and has to
// match in full. The cut is made on UTF-8 because the kernel counts bytes, not characters.
bool sameName(const QString& actual, const QString& wanted, bool fromComm) {
    if (actual.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    // The kernel keeps only the first 15 bytes of the command name.
    return fromComm && actual.toUtf8().size() == 15
        && wanted.toUtf8().left(15).compare(actual.toUtf8(), Qt::CaseInsensitive) == 0;
}

// The name and whether it came from comm (truncated) rather than exe.
QString nameOf(qint64 pid, bool* fromComm) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QString exe = QFile::symLinkTarget(proc + "/exe");
    if (!exe.isEmpty()) {
        // The kernel adds " (deleted)" to the link once the executable is removed or replaced, as
        // an update does while the program runs. Left in place, it would keep the process from
        // being found by name.
        exe.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        *fromComm = false;
        return QFileInfo(exe).fileName();
    }
    *fromComm = true;
    // comm ends with a newline, which has to go before names are compared. A process that has
    // vanished gives an empty name, which matches() turns down.
    return QString::fromUtf8(readSmall(proc + "/comm")).trimmed();
}

bool matches(qint64 pid, const QString& exeName) {
    bool fromComm = false;
    const QString name = nameOf(pid, &fromComm);
    return !name.isEmpty() && sameName(name, exeName, fromComm);
}

// kill() takes 0 and negative ids as process groups or as everything it may signal, and 1 is init.
// The round trip through pid_t refuses ids that would be cut to another one: with 32 bits,
// 4294967338 would become 42.
bool signalable(qint64 pid) {
    return pid > 1 && pid != qint64(::getpid()) && pid == qint64(pid_t(pid));
}

// A pidfd holds on to one process, so a signal cannot reach another process
// that got the same id after the first one ended.
class Pinned {
public:
    explicit Pinned(qint64 pid) : pid_(pid) {
#ifdef SYS_pidfd_open
        fd_ = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        // Only ESRCH means there is no such process. After another error, such as a kernel without
        // this call, fd_ is -1, exists() stays true and send() falls back to kill().
        gone_ = fd_ < 0 && errno == ESRCH;
#endif
    }
    ~Pinned() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

    // False when the process was already gone (or the id never existed).
    bool exists() const { return !gone_; }

    // ESRCH counts as success, since a process that ended before the signal arrived is what the
    // caller wanted.
    bool send(int sig) const {
#ifdef SYS_pidfd_send_signal
        if (fd_ >= 0)
            return ::syscall(SYS_pidfd_send_signal, fd_, sig, nullptr, 0) == 0 || errno == ESRCH;
#endif
        return ::kill(pid_t(pid_), sig) == 0 || errno == ESRCH;
    }

private:
    qint64 pid_;
    int fd_ = -1;
    bool gone_ = false;
};

// Expects an id that signalable() has accepted. SIGKILL cannot be caught or ignored, so the last
// wait only gives the kernel time to take the process down; the whole call may last graceMs plus
// two seconds.
bool endPinned(const Pinned& process, qint64 pid, int graceMs) {
    if (!process.send(SIGTERM))
        return false;  // not ours to end (EPERM)
    if (waitUntilGone(pid, graceMs))
        return true;
    process.send(SIGKILL);
    return waitUntilGone(pid, 2000);
}

}  // namespace

bool isRunning(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    const char state = processState(pid);
    // 'Z' is a zombie and 'X' a dead process. If they counted as running, waitUntilGone() would
    // wait out its full time for a child that its parent has not reaped.
    return state != 0 && state != 'Z' && state != 'X';
}

QString processName(qint64 pid) {
    if (!isRunning(pid))
        return {};
    bool fromComm = false;
    return nameOf(pid, &fromComm);
}

QList<qint64> processesByName(const QString& exeName) {
    QList<qint64> found;
    if (exeName.isEmpty())
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // /proc also has entries such as "self" and "net", which fail the number test. A zombie
        // keeps its comm and may match by name, so the state is checked as well.
        if (numeric && pid > 0 && matches(pid, exeName) && isRunning(pid))
            found << pid;
    }
    return found;
}

bool waitUntilGone(qint64 pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // Polls because the process need not be a child of this one, which waitpid() would require.
    // The state is looked at before the clock, so a timeoutMs of 0 makes a single check.
    while (isRunning(pid)) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool endProcess(qint64 pid, int graceMs) {
    // Comes before signalable(), so 0 and -1 give true as nothing to end, while this program's own
    // id, which does run, gives false below.
    if (!isRunning(pid))
        return true;
    if (!signalable(pid))
        return false;
    const Pinned process(pid);
    if (!process.exists())
        return true;
    return endPinned(process, pid, graceMs);
}

qint64 pidFromFile(const QString& pidFile) {
    const QByteArray text = readSmall(pidFile, 64);
    const QByteArray first = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')).trimmed();
    bool ok = false;
    const qint64 pid = first.toLongLong(&ok);
    // 99999999999 fits in qint64 but not in a 32-bit pid_t, so it gives 0 instead of a cut id.
    return ok && pid > 0 && pid == qint64(pid_t(pid)) ? pid : 0;
}

bool endProcessOfPidFile(const QString& pidFile, const QString& expectedExeName, int timeoutMs) {
    const qint64 pid = pidFromFile(pidFile);
    if (pid == 0 || expectedExeName.isEmpty())
        return true;
    // Pinned before the name is checked, so the name belongs to the process signalled.
    const Pinned process(pid);
    if (!process.exists() || !isRunning(pid) || !matches(pid, expectedExeName))
        return true;
    // Reached only when the name matches too: a stale file naming id 1 has normally been passed
    // over above as foreign.
    if (!signalable(pid))
        return false;
    return endPinned(process, pid, timeoutMs);
}

// ---- what serves or holds a place ----

namespace {

// Owns the descriptor, so each way out of connects() closes it.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Connects without blocking longer than timeoutMs; true when the connection
// was accepted.
bool connects(int family, const sockaddr* address, socklen_t length, int timeoutMs) {
    const Socket s(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd() < 0)
        return false;
    if (::connect(s.fd(), address, length) == 0)
        return true;
    // EINPROGRESS means the connection is still being made, and EAGAIN comes from a Unix socket
    // whose queue is full. Other errors, such as a refused connection, are final.
    if (errno != EINPROGRESS && errno != EAGAIN)
        return false;
    pollfd p{s.fd(), POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    // The socket also becomes writable when the attempt has failed, so SO_ERROR has to tell
    // whether it was accepted.
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The added slash keeps "/data/db2" from counting as inside "/data/db". This compares text only,
// so both paths must already be resolved.
bool inside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

bool answersOnSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return false;  // no server can have bound it either
    // The length check left at least one byte over, and address starts zeroed, so the copied path
    // ends in a null.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address, 2000);
}

bool answersOnPort(const QString& host, int port, int timeoutMs) {
    if (host.isEmpty() || port <= 0 || port > 65535)
        return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool answered = false;
    // A name may stand for several addresses, for example an IPv6 and an IPv4 one for localhost,
    // and a server may listen on just one of them. They are tried in turn until one accepts.
    for (addrinfo* a = found; a && !answered; a = a->ai_next)
        answered = connects(a->ai_family, a->ai_addr, a->ai_addrlen, timeoutMs);
    ::freeaddrinfo(found);
    return answered;
}

QList<qint64> processesUsingFolder(const QString& folder) {
    QList<qint64> found;
    // The links under /proc name the resolved path.
    const QString target = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist resolves to an empty path. Going on with it would make inside()
    // accept any absolute path, and so report nearly every process.
    if (target.isEmpty())
        return found;
    const qint64 self = qint64(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0 || pid == self)
            continue;
        const QString proc = QStringLiteral("/proc/") + entry;
        // A link that cannot be read gives an empty target, which is not inside the folder, so
        // such a process is passed over and the scan goes on.
        bool holds = inside(QFile::symLinkTarget(proc + QStringLiteral("/cwd")), target);
        if (!holds) {
            const QString fds = proc + QStringLiteral("/fd");
            for (const QString& fd :
                 QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
                if (inside(QFile::symLinkTarget(fds + QLatin1Char('/') + fd), target)) {
                    holds = true;
                    break;
                }
        }
        // The process may have ended while its descriptors were being read.
        if (holds && isRunning(pid))
            found << pid;
    }
    return found;
}

}  // namespace platform::shell
