#pragma once
#include "common/childrecords/permit.h"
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

    // What lets dbConnection run a statement that may write a child's
    // records (childrecords/permit.h): only the guard grants it.
    ChildRecordsPermit childRecordsPermit;
    // Called with each statement of a change of a child's records, or of the
    // putting back of one, before it runs: tests stop the server or the
    // program there. The programs never set it.
    std::function<void(const QString& sql)> childChangeHook;
    // How long a change waits for another program's change of the same
    // child to end before it gives up: a save takes some milliseconds; a
    // program that hangs holds its lock until the server lets its connection
    // go.
    int childLockWaitSeconds = 5;
    // How long the server keeps the connection of a program that holds a
    // child's lock and says nothing (it hangs, or its machine lost power
    // while the server runs on): then the connection goes, and the lock with
    // it. A change's statements follow each other within milliseconds, and
    // a machine that is slow (swapping, a photo copied from a slow disk)
    // still answers within seconds; a nurse told that the child's change
    // runs elsewhere waits at most a minute before hers goes through, where
    // the server's own wait_timeout would keep the child for 8 hours.
    int childLockHolderSeconds = 60;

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
