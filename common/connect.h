#pragma once
#include "platform/base/apperror.h"

#include <QString>
#include <optional>

namespace platform {
class Connection;
}

// The programs' connections: the shared database on the server, reached
// through dbState(), and a program's own local file.
namespace common {

// The connection string of a database name, as connectDatabase opens it:
// "vanto" (ignoring case) as the database user vanto with its password, any
// other name as the server's administrator root with the administrator's
// password; the driver, host, port and passwords come from the program settings.
// It bounds every wait for the server (answerBoundSeconds) and the connect
// (connectBoundSeconds): a server that stopped answering ends the action
// with the error window of a lost connection, not a window that hangs.
QString connectionString(const QString& dbName);

// How long a statement waits for the server to answer before it ends as the
// connection lost: the setting database/answerSeconds, 60 by default. The
// slowest list or report of a clinic's size (the child list of 100,000
// children, the history of 100,000 check-ups) has its first rows within a
// few seconds, and the server sends the rest without a pause; a machine
// that is slow for a moment still answers within the minute.
int answerBoundSeconds();
// How long a statement that rebuilds a whole table (the layout upgrade's
// ALTER TABLE, the error window's REPAIR TABLE) waits for the server's
// answer: an hour. On 5,000,000 check-up rows (100,000 children with five
// check-ups of ten items) ALTER TABLE took 57 s and REPAIR TABLE 47 s on a
// busy machine; a clinic's server may hold three times as many rows on a
// slower disk.
constexpr int kTableRebuildAnswerSeconds = 3600;

// How long a connect waits for the server's log-on: the setting
// database/connectSeconds, 10 by default. A server that runs answers it in
// milliseconds.
int connectBoundSeconds();

// (Re)opens dbState().dbConnection to the named database; never throws. On
// success currentDbName and serverDbName name it. A missing driver shows the
// installer offer, starts the installer and ends the program; a refused log-on
// shows its message; after any failure the connection is closed, so that the
// caller's next statement fails. It changes no table: which program brings
// the tables up to date, and when, is that program's start-up's to say.
// Returns the failure (the driver's or the server's words), nothing when the
// connection is open on dbName: a start-up goes on without reading it, as its
// next statement fails; a caller that must not go on (a switch of database)
// stops on it and tells it.
std::optional<platform::AppError> connectDatabase(const QString& dbName);

// Closes dbState().dbConnection; never fails, also when it is not open.
void closeDatabase();

// The path of a local file of the install folder: its vanto-data/data/
// folder, without doubled separators.
QString localDatabasePath(const QString& fileName);

// The connection string of a local SQLite file: the driver named by the
// program setting database/localDriver (default SQLite3), the path, and
// NoCreat=1, without which the driver would silently make an empty database
// in place of a missing file. No user or password: the file has none.
QString localConnectionString(const QString& path);

// Opens connection on the local SQLite file at path. Throws AppError when the
// file is missing (the description names the path; nothing is created), when
// the driver is missing (platform::isDriverMissing tells it), or when the file
// is no SQLite database (also naming the path).
void openLocalDatabase(platform::Connection& connection, const QString& path);

}  // namespace common
