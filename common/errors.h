#pragma once
#include <QString>

#include <functional>
#include <vector>

namespace platform {
class AppError;
}

namespace common {

// The text of the error window: where the error happened, its description,
// the remedy lines and the statement last run. Without repairHint the line
// that points to the window's repair button and the empty line after it stay
// empty, for a window that has no such button.
QString errorReportText(const QString& moduleName, const QString& procName,
                        const QString& description, const QString& lastSql, bool repairHint = true);

// A file that another program holds open could not be written (see
// refuseFileInUse): no database matter, so its error window offers no
// repair and says what to do with the file instead.
bool isFileInUse(const platform::AppError& e);
// The text of that window: where it happened, the description (the file and
// its lock file named) and what to do.
QString fileInUseReportText(const QString& moduleName, const QString& procName, const QString& description);

// The connection to the database server is gone and could not be made
// again (platform::isConnectionLost): repairing the tables cannot help, so
// its error window offers no repair and says what to do for the cause, then
// to try again.
bool isConnectionGone(const platform::AppError& e);
// Why a connection gone could not be made again. No server answered (it is
// stopped or restarting: start it, or wait until it is back), or it answered
// and refused (platform::isConnectionRefused): the log-on (1045, 1698, 1130:
// the database user or password of the settings no longer match its
// accounts), the database (1049: not on the server; 1044: not there, or not
// for this user), or for a reason of its own, which its words name.
// DroppedSilent: the server ran on and let the connection go because this
// program itself said nothing on it for longer than the session allows (it
// was stopped, or its machine hung): no server needs starting. That one is
// told by droppedSilentSeconds, not by connectionGoneCause.
enum class ConnectionGone { NoServer, LogOnRefused, DatabaseMissing, DatabaseRefused, Refused, DroppedSilent };
ConnectionGone connectionGoneCause(const platform::AppError& e);
// For a connection gone after the program had said nothing on it for a long
// while (AppError::silenceBeforeMs): the whole seconds of that silence when
// it was longer than the session's bound (the program's own, or the
// server's wait_timeout), a new connection reaches the server and the server
// has run without a restart for longer than that; 0 otherwise. Only then
// is the server asked (on a connection of its own).
int droppedSilentSeconds(const platform::AppError& e);
// The note of that window: the connection is gone, not the data; for a
// refusal, that the server answered and refused; for a silent program
// dropped, the seconds it was silent.
QString connectionGoneNote(ConnectionGone cause, int silentSeconds = 0);
// The text of that window: where it happened, the description (which says
// that the connection is gone, with the SQLSTATE, number and words of the
// server or the driver), what to do for the cause and the statement last run.
QString connectionGoneReportText(const QString& moduleName, const QString& procName, const QString& description,
                                 const QString& lastSql, ConnectionGone cause = ConnectionGone::NoServer,
                                 int silentSeconds = 0);

// Reports an error that a routine's handler caught: the modal error window
// (showForm set) or a message box with the description; then closes the
// shared result sets of the running program. A file in use (isFileInUse)
// and a connection gone (isConnectionGone) get windows of their own,
// without the repair button.
void reportError(const QString& description, const QString& source, const QString& procName,
                 const QString& moduleName, bool showForm = true);
void reportError(const platform::AppError& e, const QString& procName, const QString& moduleName,
                 bool showForm = true);

// Reports what is no fault of the database (a stored value a program cannot
// use): the error window without the repair button, the note above the
// report, the report without the line that points to the repair.
void reportWithoutRepair(const QString& note, const QString& description, const QString& procName,
                         const QString& moduleName);

// Holds back the windows of the errors reported while it lives, for a
// change of a child's records that reports a failure and goes on (a rating
// that could not be read): no window is shown while the child's lock is
// held, or a nurse who left it open would keep the child from everyone.
// The errors count at once (reportedErrorCount) and each window's text is
// the one of its moment; show() shows them in order, once the lock is let
// go, and so does the end of the hold. Holds nest: an inner one shows its
// windows when it ends, or hands them to the outer one while that holds.
class HeldErrorReports {
public:
    HeldErrorReports();
    ~HeldErrorReports();
    HeldErrorReports(const HeldErrorReports&) = delete;
    HeldErrorReports& operator=(const HeldErrorReports&) = delete;
    // Ends the hold and shows the windows held back.
    void show();

private:
    std::vector<std::function<void()>> windows_;
    HeldErrorReports* outer_ = nullptr;
    bool holding_ = true;
};

// How many errors have been reported so far in this program: a routine that
// calls others which report their own failures and carry on can tell
// whether one of them failed.
int reportedErrorCount();

// Asks the server to repair every table of the connected database, with the
// messages of the error window's repair button.
// Returns false when a statement could not be run (nothing claims success then).
bool repairDatabase();

}  // namespace common
