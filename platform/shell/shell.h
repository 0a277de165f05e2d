#pragma once
#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// Starting outside programs, always with an argument list, never a shell string,
// and finding and ending running processes.
namespace platform::shell {

enum class Show { Normal, Hidden };

// Starts the program and returns at once; false when it cannot be started.
// Hidden: no terminal output of the program reaches ours.
bool start(const QString& program, const QStringList& arguments = {}, Show show = Show::Normal,
           const QString& workingFolder = QString());

// Runs the program to its end (or until timeoutMs) and returns its exit code;
// -1 when it could not be started or did not end in time.
int run(const QString& program, const QStringList& arguments = {}, int timeoutMs = 60000,
        const QString& workingFolder = QString());

// Runs the program to its end and returns what it wrote to its standard
// output; nothing when it could not be started, did not end in timeoutMs or
// ended with another exit code than 0.
std::optional<QByteArray> runForOutput(const QString& program, const QStringList& arguments = {},
                                       int timeoutMs = 10000);

// What a program run to its end left: its exit code (-1 when it could not be
// started, did not end in timeoutMs or died of a signal) and what it wrote to
// its standard output and standard error, in the order written.
struct RunOutcome {
    int exitCode = -1;
    QByteArray output;
};
RunOutcome runCapturing(const QString& program, const QStringList& arguments = {}, int timeoutMs = 60000,
                        const QString& workingFolder = QString());

// The ids of the running processes whose executable name (the base name of
// /proc/<pid>/exe, or the kernel's command name when that cannot be read)
// equals exeName, ignoring case. Processes that have ended but are not yet
// reaped are left out.
QList<qint64> processesByName(const QString& exeName);

// The executable name of a running process as processesByName compares it;
// empty when no such process runs.
QString processName(qint64 pid);

// True while the process runs (an ended, unreaped process does not count).
bool isRunning(qint64 pid);

// Asks the process to end (SIGTERM), waits up to graceMs, then kills it
// (SIGKILL). True when it is gone at the end, also when it was not running.
// Ids below 2 and this program's own id are never signalled.
bool endProcess(qint64 pid, int graceMs = 5000);

// Waits until the process is gone; false when it still runs after timeoutMs.
bool waitUntilGone(qint64 pid, int timeoutMs);

// The process id written in a pid file (its first line); 0 when the file is
// missing or holds no valid id.
qint64 pidFromFile(const QString& pidFile);

// Ends the process named in the pid file, but only when it runs and its
// executable name is expectedExeName (a pid file left behind may name an
// unrelated process that got the same id). True when, at the end, no process
// of that name runs under that id: a missing, stale or foreign pid file counts
// as nothing to end. False when the process could not be ended in timeoutMs.
bool endProcessOfPidFile(const QString& pidFile, const QString& expectedExeName, int timeoutMs);

// True when something accepts a connection on the Unix socket at path: a
// server is there. A socket file left behind by a server that is gone, a
// path that is no socket and a missing one answer false.
bool answersOnSocket(const QString& path);

// True when something on host accepts a TCP connection to port within
// timeoutMs.
bool answersOnPort(const QString& host, int port, int timeoutMs = 2000);

// The processes, other than this one, that hold a file or folder inside
// folder (the folder itself included) open, or work in it. Only processes
// whose descriptors this user may read are seen: those of another user are
// not, unless this program runs as root.
QList<qint64> processesUsingFolder(const QString& folder);

}  // namespace platform::shell
