#pragma once
#include <QString>

namespace clinic {

// Switches the program to a kindergarten's own database, unpacking the empty
// database template into a new folder of the server's data directory the
// first time; writes snowdb.txt and starts the launcher. Returns an empty text.
QString enterYeyData(const QString& yeyCode, const QString& yeyName);
// Back up and restore the connected database's folder as a .vto archive,
// with the server stopped.
void exportDatabase();
void importDatabase();

// A code that can name a kindergarten's database folder: letters, digits and
// "_", at most 64, and not a reserved database name.
bool isSafeDatabaseName(const QString& code);
// The program's own database and the server's ("vanto", "mysql", "sys",
// "information_schema", "performance_schema", "test"), ignoring case.
bool isReservedDatabaseName(const QString& code);
// The server's data directory and the template archive.
QString mysqlDataFolder();
QString databaseTemplatePath();
// Ends this install folder's server (its pid file), never others of the name.
bool stopMysqlServer();
// Starts the server with its settings command and waits until it accepts
// connections; false when it did not.
bool startMysqlServer();

void registerDatabaseSwitch();

}  // namespace clinic
