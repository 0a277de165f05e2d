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
QString connectionString(const QString& dbName);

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
