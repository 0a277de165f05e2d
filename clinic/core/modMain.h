#pragma once
#include "platform/db/value.h"

#include <QList>
#include <QString>
#include <functional>

namespace clinic {

// Start-up of pelmora: the launcher's hand-off, the connection, the
// parameters, the user's rights and the catalogue.
void Main();
void mainSub1();
void mainSub();
void getAppParam();

// Brings the connected database (the clinic's own, a kindergarten's, a
// restored one) to the current tables, column types and keys. Run once the
// program has accepted its user, and again after a kindergarten switch and a
// restore; a failure goes to the error window (with the statement that
// failed) and the start-up goes on with the tables as they are. Then
// check-up saves cut short are put back. True when both were done without an
// error window: a switch or a restore goes on only then.
bool upgradeDatabase();

// The parameter loader of the running program, which mainSub runs after an
// import: pelmora's getAppParam unless the program installs its own.
using AppParamLoader = void (*)();
extern AppParamLoader programGetAppParam;

// One appParamTab row a parameter loader takes: its name (compared ignoring
// case) and what its value sets.
struct AppParamRow {
    const char* name;
    std::function<void(const platform::Value&)> set;
};
// Reads appParamTab on dbRecordset and hands each row of a listed name to its
// setter, in the order read, so the last row of a name wins; other rows are
// skipped. Throws AppError on failure (what was set before stays set).
void readAppParams(const QList<AppParamRow>& rows);
// The setter of a row that chooses by a whole number (a standard, a
// method): the number, or 0 (the choice of no row) for a value that is no
// whole number, which is noted for common::reportUnusableValues.
std::function<void(const platform::Value&)> storedChoice(int& setting, const char* name);

// Reads the vision notation (iSLModel) of appParamTab into state().slModel
// again, as getAppParam reads it: another program may have switched it since
// this one started, and an entry window takes acuities in the one stored.
// Throws AppError on failure (the notation read before stays).
void readSlModelAgain();

// Opens the first page window; set by the page-window module when it is
// linked into the program. Without it a passed start-up ends normally.
extern void (*openFirstPageWindow)();

}  // namespace clinic
