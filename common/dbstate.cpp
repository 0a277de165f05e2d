#include "common/dbstate.h"

#include "common/values.h"
#include "platform/base/apperror.h"

namespace common {

namespace {
DbState* g_state = nullptr;
}

DbState::DbState() {
    // A writer of a child's records that went around the guard would be
    // undone, or mixed with another program's change, without a word; one
    // of the guard's journal would undo or delete records at the next
    // settling. The rule holds for every connection the program opens to
    // its database (the program's, the repair's, any later one), whatever
    // code opens it.
    static const bool checking = [] {
        platform::Connection::setProgramCheck([](const platform::Connection& c, const QString& sql) {
            const DbState& st = dbState();
            // A connection with a wait bound of its own (the repair's) is
            // still one to the program's database.
            const auto target = [](const platform::Connection& x) {
                return x.connectionString().isEmpty() ? QString() : platform::withAnswerBound(x.connectionString(), 0);
            };
            const bool ours = &c == &st.dbConnection ||
                              (!c.connectionString().isEmpty() && target(c) == target(st.dbConnection));
            if (ours && !st.childRecordsPermit.allows(sql))
                throw platform::AppError(platform::errDatabase, QStringLiteral("ChildChange"),
                                         QStringLiteral("儿童的档案、体检和预防接种记录只能在保存的保护下修改，这条语句没有执行。"));
        });
        return true;
    }();
    (void)checking;
}

void setDbState(DbState* state) { g_state = state; }

DbState& dbState() {
    static DbState fallback;
    return g_state ? *g_state : fallback;
}

int recordCount(platform::Recordset& rs) {
    if (rs.eof())
        return 0;
    int n = rs.remaining();
    rs.moveFirst();
    return n;
}

int countBySql(const QString& sql, const platform::Params& params) {
    try {
        platform::Recordset rs;
        rs.open(sql, dbState().dbConnection, params);
        if (rs.eof())
            return 0;
        return toInt(rs.field(QStringLiteral("iCount")).toVariant());
    } catch (const platform::AppError&) {
        return 0;
    }
}

}  // namespace common
