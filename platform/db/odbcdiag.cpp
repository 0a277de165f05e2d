/*
 * Turns ODBC return codes into AppError: check() lets success pass and otherwise has diagnose()
 * read the handle's records, while environment() supplies the one ODBC environment the process
 * shares.
 */
#include "platform/db/odbcdiag.h"

#include "platform/base/apperror.h"

#include <mutex>

namespace platform::odbc {

Diagnostic diagnose(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnostic d;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048] = {};
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, rec, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        // A warning record (class 01) may come before the error itself.
        QString st = QString::fromLatin1(reinterpret_cast<char*>(state));
        // With records 01000 then 08S01 the second replaces the first; a third changes neither, as
        // the state kept no longer starts with 01.
        if (rec == 1 || (d.sqlState.startsWith(QLatin1String("01")) && !st.startsWith(QLatin1String("01")))) {
            d.sqlState = st;
            d.nativeError = native;
        }
        if (!d.message.isEmpty())
            d.message += QLatin1Char('\n');
        d.message += QString::fromUtf8(reinterpret_cast<char*>(msg));
    }
    return d;
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* source) {
    // No data is not a failure here, so fetch loops test for it themselves to find the end of the
    // rows.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    Diagnostic d = handle ? diagnose(handleType, handle) : Diagnostic{};
    if (d.message.isEmpty())
        d.message = QStringLiteral("数据库驱动调用失败（返回码%1）").arg(rc);
    long number = d.nativeError ? d.nativeError : errDatabase;
    throw AppError(number, QString::fromLatin1(source), d.message, d.sqlState);
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

SQLHENV environment() {
    // Made once, on the first call, even when several threads call together.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
        // ODBC requires the version before any connection handle is allocated from the
        // environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

}  // namespace platform::odbc
