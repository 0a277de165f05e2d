#include "common/dbstate.h"

#include "common/values.h"
#include "platform/base/apperror.h"

namespace common {

namespace {
DbState* g_state = nullptr;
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
