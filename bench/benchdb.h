#pragma once
#include "platform/db/connection.h"

#include <QString>

namespace bench {

// An administrator connection to a database of the private test server that
// the benchmarks fill once and drop at exit.
platform::Connection& database();
QString databaseConnectionString();
QString databaseName();

}  // namespace bench
