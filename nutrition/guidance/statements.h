#pragma once
#include "platform/db/recordset.h"

#include <QString>

namespace nutrition {

// Opens the shared result set on a statement of vanto, recorded in lastSql
// before it runs; the caller reads it and closes it before the next one.
platform::Recordset& openShared(const QString& sql);

}  // namespace nutrition
