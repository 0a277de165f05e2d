#pragma once
#include <QString>

namespace clinic {

// Switches the program to a kindergarten's own database, unpacking the empty
// database template (its tables checked) into a new folder of the server's
// data directory the first time; writes snowdb.txt and starts the launcher.
// Returns an empty text. A switch that fails (its connection, the name of a
// first switch, the upgrade, the hand-off) stops there: nothing is handed to
// the launcher, the program is connected to the database it was on again
// before the failure is told, and a first switch's new database goes again.
QString enterYeyData(const QString& yeyCode, const QString& yeyName);
// Back up and restore the connected database's folder as a .vto archive,
// with the server stopped; neither touches the folder while anything may
// still serve or hold it, and whatever fails once the server was stopped,
// it is started again and the program connected before the failure is told
// (or that it could not be is told too). A backup that fails leaves no part
// of its archive. A restore is unpacked beside the folder, every table of it
// checked, and swapped in whole; the folder of before is put back when the
// server, the upgrade of the tables or the reading of the parameters fails
// on the restored data. Both first clear what a restore or a first switch
// cut short by a crash left beside the data folder. From before they stop
// the server until they tell their outcome, a marker beside the data folder
// says which program stopped it and where a restore put the database aside
// (resumeStoppedServer reads it).
void exportDatabase();
void importDatabase();
// At a program's start, before it connects: what a backup or restore of this
// install folder left when its program was killed while the server was
// stopped. A restore not taken has the database of before put back whole (a
// restore taken keeps the restored one), the server that the backup or
// restore stopped is started again, and one message says what became of it.
// While the program that stopped the server still runs, nothing is touched.
// False when the program cannot go on: one message has said what to do. A
// backup and a restore settle the same first.
bool resumeStoppedServer();

// A code that can name a kindergarten's database folder: letters, digits and
// "_", at most 64, and not a reserved database name.
bool isSafeDatabaseName(const QString& code);
// The program's own database and the server's ("vanto", "mysql", "sys",
// "information_schema", "performance_schema", "test"), ignoring case.
bool isReservedDatabaseName(const QString& code);
// The server's data directory and the template archive.
QString mysqlDataFolder();
QString databaseTemplatePath();
// Ends this install folder's server (the process its pid file names, when
// it runs under the server's name), never others of the name. True only
// when the server is then down as whyServerIsNotDown sees it: a pid file
// that is missing, unreadable or names another process ends nothing, and a
// server still running counts as not stopped.
bool stopMysqlServer();
// Empty when no server answers on the install's socket (database/socket)
// and port (database/host, database/port), the pid file names no running
// server and no process holds a file in the data folder or works there;
// otherwise what is still there, for the user to read.
QString whyServerIsNotDown();
// Starts the server with its settings command and waits until it accepts
// connections; false when it did not.
bool startMysqlServer();

void registerDatabaseSwitch();

}  // namespace clinic
