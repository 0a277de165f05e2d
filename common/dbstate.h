#pragma once
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>

#include <functional>

namespace common {

// The database part of a program's state: the one connection, the three
// shared result sets and the statement last run. Each program's core state
// holds one and makes it the active one at start.
struct DbState {
    platform::Connection dbConnection;
    platform::Recordset dbRecordset;
    platform::Recordset dbRecordset2;
    platform::Recordset dbRecordset3;
    QString lastSql;
    QString currentDbName;
    // The name of the connected database on the server; the same as
    // currentDbName unless the settings point "vanto" at another database.
    QString serverDbName;

    // The statements that may write a child's records (childrecords.h): a
    // change that has written its journal row, or the putting back of one.
    // dbConnection refuses such a statement while this is 0.
    int childRecordWriters = 0;
    // Called with each statement of a change of a child's records, or of the
    // putting back of one, before it runs: tests stop the server or the
    // program there. The programs never set it.
    std::function<void(const QString& sql)> childChangeHook;
    // How long a change waits for another program's change of the same
    // child to end before it gives up: a save takes some milliseconds; a
    // program that hangs holds its lock until the server lets its connection
    // go.
    int childLockWaitSeconds = 5;

    DbState();
    DbState(const DbState&) = delete;
    DbState& operator=(const DbState&) = delete;

    void closeRecordsets() noexcept {
        dbRecordset.close();
        dbRecordset2.close();
        dbRecordset3.close();
    }
};

void setDbState(DbState* state);
DbState& dbState();

// Rows from the current one to the end; the set then stands on its first row.
// A set already at its end gives 0 and is not moved. A closed set throws.
int recordCount(platform::Recordset& rs);

// The integer in column iCount of the first row; 0 when there is no row or the
// statement fails. Uses a result set of its own and leaves lastSql alone.
int countBySql(const QString& sql, const platform::Params& params = {});

}  // namespace common
