#pragma once
#include "platform/db/value.h"

#include <QString>

namespace platform {

class Recordset;

// One ODBC connection, opened by connection string. Every failure throws
// AppError with the driver's native error number and SQLSTATE, so that a
// missing driver (IM002/IM003) and a refused log-on (1045) can be told apart.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const QString& connectionString);
    // Never throws; closing a closed connection does nothing.
    void close() noexcept;
    bool isOpen() const { return dbc_ != nullptr; }

    // Runs a statement with "?" markers bound to params; rows of a result are
    // discarded. Returns the number of rows affected (-1 when not known).
    long long execute(const QString& sql, const Params& params = {});

    void* handle() const { return dbc_; }
    // The string the connection was last opened with.
    const QString& connectionString() const { return connectionString_; }

private:
    void* dbc_ = nullptr;
    QString connectionString_;
};

}  // namespace platform

namespace platform {
class AppError;
// The driver manager could not find or load the driver of a connection string:
// this platform's "data source not found".
bool isDriverMissing(const AppError& e);
}  // namespace platform
