/*
 * Decides from a statement's text and the counters in the program state whether the connection may
 * run it, and runs the statements of a change. Each ChildRecordsWriting raises journal_ while it
 * lives, and allows() then passes everything. The two functions at the end store the text in
 * lastSql and call the hook before the database gets the statement.
 */
#include "common/childrecords/permit.h"

#include "common/childrecords/statementreader.h"
#include "common/dbstate.h"
#include "platform/db/recordset.h"

namespace common {

using platform::Params;

ChildRecordsWriting::ChildRecordsWriting() { ++dbState().childRecordsPermit.journal_; }
ChildRecordsWriting::~ChildRecordsWriting() { --dbState().childRecordsPermit.journal_; }

bool ChildRecordsPermit::allows(const QString& sql) const {
    if (journal_ > 0)
        return true;
    const WrittenTables written = writtenChildTables(sql);
    if (!written.records && !written.journal)
        return true;
    if (layout_ > 0) {
        // The upgrade adds tables and columns; it writes no rows.
        for (const bool escapes : {true, false}) {
            // Both readings of the quotes must begin with ALTER or CREATE. An "update childsjtab"
            // is refused here even while records_ is above zero.
            const StatementWords s = readStatement(sql, escapes);
            const QString first = s.words.value(0);
            if (s.severalStatements || s.firstInExecutableComment ||
                (first.compare(QLatin1String("alter"), Qt::CaseInsensitive) != 0 &&
                 first.compare(QLatin1String("create"), Qt::CaseInsensitive) != 0))
                return false;
        }
        return true;
    }
    // Naming a journal table is enough for refusal within an open change, even beside a record
    // table.
    return !written.journal && records_ > 0;
}

long long runChangeStatement(const QString& sql, const Params& params) {
    DbState& st = dbState();
    st.lastSql = sql;
    if (st.childChangeHook)
        st.childChangeHook(sql);
    return st.dbConnection.execute(sql, params);
}

void openChangeQuery(platform::Recordset& rs, const QString& sql, const Params& params) {
    DbState& st = dbState();
    st.lastSql = sql;
    if (st.childChangeHook)
        st.childChangeHook(sql);
    rs.close();
    rs.open(sql, st.dbConnection, params);
}

}  // namespace common
