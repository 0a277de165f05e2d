#pragma once
#include <QString>
#include <sql.h>
#include <sqlext.h>

namespace platform::odbc {

struct Diagnostic {
    QString sqlState;
    long nativeError = 0;
    QString message;
};

// The first record's state and number, and the messages of all records.
Diagnostic diagnose(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws AppError when rc is not a success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* source);

QByteArray utf8(const QString& s);

SQLHENV environment();

}  // namespace platform::odbc
