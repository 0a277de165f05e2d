#pragma once
#include "platform/db/value.h"

#include <QString>

namespace platform {
class Connection;
class Recordset;
}

namespace common {

struct SchemaUpgrade;
SchemaUpgrade upgradeVantoTables(platform::Connection& connection, QString* lastSql);

// What lets the program's connection run a statement that may write a
// child's records. Only the guard grants it: a change from the moment its
// journal row is written, the putting back of changes cut short, and the
// layout upgrade for its ALTER TABLE and CREATE TABLE statements. No other
// code can raise it.
class ChildRecordsPermit {
public:
    ChildRecordsPermit() = default;
    ChildRecordsPermit(const ChildRecordsPermit&) = delete;
    ChildRecordsPermit& operator=(const ChildRecordsPermit&) = delete;

    // Whether the statement may run now (writesChildRecords says whether it
    // needs to).
    bool allows(const QString& sql) const;

private:
    friend class ChildChange;
    friend class ChildRecordsWriting;
    friend class ChildLockBound;
    friend SchemaUpgrade upgradeVantoTables(platform::Connection& connection, QString* lastSql);
    int records_ = 0;  // a change open, or a putting back: every statement
    int layout_ = 0;   // the upgrade: its statements on the tables' layout
    int lockSets_ = 0;  // the sets of children's locks the session holds
};

// One statement of a change or of putting one back: kept in lastSql, so that
// the error window names it, and shown to the program state's statement hook
// first (DbState::childChangeHook).
long long runChangeStatement(const QString& sql, const platform::Params& params = {});
void openChangeQuery(platform::Recordset& rs, const QString& sql, const platform::Params& params = {});

// Lets the statements of the guard itself (a change's copies, the putting
// back, the item delete) write a child's records.
class ChildRecordsWriting {
public:
    ChildRecordsWriting();
    ~ChildRecordsWriting();
    ChildRecordsWriting(const ChildRecordsWriting&) = delete;
    ChildRecordsWriting& operator=(const ChildRecordsWriting&) = delete;
};

}  // namespace common
