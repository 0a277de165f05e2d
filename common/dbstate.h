#pragma once
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>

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
