#pragma once
#include <QString>

namespace clinic {

// Start-up of pelmora: the launcher's hand-off, the connection, the
// parameters, the user's rights and the catalogue.
void Main();
void mainSub1();
void mainSub();
void getAppParam();

// Connects dbConnection to the named database; never throws. A missing
// driver ends the program after starting the driver installer.
void connectDatabase(const QString& dbName);
void closeDatabase();

// The connection string of a database name, as connectDatabase opens it.
QString connectionString(const QString& dbName);

// Opens the first page window; set by the page-window module when it is
// linked into the program. Without it a passed start-up ends normally.
extern void (*openFirstPageWindow)();

}  // namespace clinic
