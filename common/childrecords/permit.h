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

    // Whether the statement may run now: one that writes a child's records
    // only within a change (or the guard's own putting back), one that
    // writes the journal or its copies only as the guard's own statement.
    bool allows(const QString& sql) const;

private:
    friend class ChildChange;
    friend class ChildRecordsWriting;
    friend class ChildLockBound;
    friend SchemaUpgrade upgradeVantoTables(platform::Connection& connection, QString* lastSql);
    int records_ = 0;  // a change open: its statements on the records
    int journal_ = 0;  // the guard's own statements: the journal, the copies and the putting back
    int layout_ = 0;   // the upgrade: its statements on the tables' layout
    int lockSets_ = 0;  // the sets of children's locks the session holds
};

// One statement of a change or of putting one back: kept in lastSql, so that
// the error window names it, and shown to the program state's statement hook
// first (DbState::childChangeHook).
long long runChangeStatement(const QString& sql, const platform::Params& params = {});
void openChangeQuery(platform::Recordset& rs, const QString& sql, const platform::Params& params = {});

namespace childguard {
class Journal;
}

// Lets the statements of the guard itself (a change's journal row and
// copies, the putting back) write the journal, its copies and a child's
// records. Only the guard makes one.
class ChildRecordsWriting {
public:
    ~ChildRecordsWriting();
    ChildRecordsWriting(const ChildRecordsWriting&) = delete;
    ChildRecordsWriting& operator=(const ChildRecordsWriting&) = delete;

private:
    friend class ChildChange;
    friend class childguard::Journal;
    ChildRecordsWriting();
};

}  // namespace common
