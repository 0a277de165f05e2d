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

    // A unit of statements applied whole or not at all: commit() makes them
    // stand, rollback() undoes them; either returns to statements that stand
    // one by one. Beginning while one is open is an error. (Tables without
    // transactions, such as MyISAM's, keep each statement whatever happens.)
    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return inTransaction_; }

    void* handle() const { return dbc_; }
    // The string the connection was last opened with.
    const QString& connectionString() const { return connectionString_; }

private:
    void* dbc_ = nullptr;
    QString connectionString_;
    bool inTransaction_ = false;
};

// A transaction that is rolled back when the scope is left without commit(),
// by a return or by an exception.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace platform

namespace platform {
class AppError;
// The driver manager could not find or load the driver of a connection string:
// this platform's "data source not found".
bool isDriverMissing(const AppError& e);
}  // namespace platform
