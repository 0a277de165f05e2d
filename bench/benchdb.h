#pragma once
#include "platform/db/connection.h"

#include <QString>

namespace bench {

// The program settings of the server the benchmarks are given: the
// program.ini of $VANTO_TESTDB_APP (scripts/bench sets it to the server it
// started), else of the build folder's test server.
QString settingsPath();

// An administrator connection to a database of that server, made empty on
// first use and dropped at exit. Each name (empty for the default) is a
// database of its own.
platform::Connection& database(const QString& name = QString());
QString databaseConnectionString(const QString& name = QString());
QString databaseName(const QString& name = QString());

// The plain ODBC loop the programs' reads are measured against: runs sql on c
// and reads every field of every row as text into a QString. rows gets the
// number of rows; the result is the characters read.
qsizetype plainFetch(platform::Connection& c, const QByteArray& sql, int& rows);

}  // namespace bench
