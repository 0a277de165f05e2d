/*
 * Runs one SQL statement through ODBC on a connection's handle, with parameters bound by position.
 * The constructor gets the statement handle, run passes the text through the connection's checks
 * and then sends it, and the destructor reads off what is left before freeing the handle. Errors
 * from allocating and executing are handed to the connection, whose version of the error is what
 * the caller sees. Results stay on the handle for the caller to fetch through handle().
 */
#pragma once
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/odbcdiag.h"
#include "platform/db/value.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <vector>

namespace platform::odbc {

// A statement handle with its bound parameter buffers; freed on destruction.
// Its failures go through the connection, which tells a lost one apart.
class Statement {
public:
    Statement(Connection& connection, const char* source) : connection_(connection) {
        void* dbc = connection_.statementHandle(source);
        try {
            allocate(dbc, source);
        } catch (const AppError& e) {
            // The connection is given the failure before isLost is asked, so that the answer takes
            // this failure into account. The second attempt below is the last one.
            const AppError failure = connection_.statementFailed(e);
            if (!connection_.isLost())
                throw failure;
            // A driver that knows its connection is dead refuses the handle;
            // nothing has been sent, so connecting again is safe.
            dbc = connection_.statementHandle(source);
            try {
                allocate(dbc, source);
            } catch (const AppError& again) {
                throw connection_.statementFailed(again);
            }
        }
    }
    ~Statement() {
        if (stmt_) {
            drain();
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        }
    }

    // Reads past every pending row and result: the driver must not be left
    // with unread results of statements such as "repair table", or the next
    // statement on the connection fails.
    void drain() {
        for (;;) {
            SQLSMALLINT cols = 0;
            // A result without columns, such as that of an update, has no rows to fetch.
            if (SQL_SUCCEEDED(SQLNumResultCols(stmt_, &cols)) && cols > 0)
                while (SQL_SUCCEEDED(SQLFetch(stmt_))) {
                }
            SQLRETURN rc = SQLMoreResults(stmt_);
            // Ends the loop on an error as well as on SQL_NO_DATA, since neither counts as
            // success.
            if (!SQL_SUCCEEDED(rc))
                break;
        }
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return stmt_; }

    void run(const QString& sql, const Params& params, const char* source) {
        if (Connection::programCheck())
            Connection::programCheck()(connection_, sql);
        if (connection_.statementCheck())
            connection_.statementCheck()(sql);
        // Read before sending, so that it measures the quiet time before this statement and not
        // the wait for its answer, which waited measures.
        const qint64 silence = connection_.silenceMs();
        QElapsedTimer waited;
        waited.start();
        try {
            execute(sql, params, source);
        } catch (const AppError& e) {
            throw connection_.statementFailed(e, waited.elapsed(), silence);
        }
        // Reached only on success; a failed statement does not count as an answer here.
        connection_.answered();
    }

private:
    void allocate(void* dbc, const char* source) {
        // With no statement handle yet, the diagnostics are read from the connection handle.
        check(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc), &stmt_), SQL_HANDLE_DBC, dbc, source);
    }

    void execute(const QString& sql, const Params& params, const char* source) {
        QByteArray text = utf8(sql);
        if (params.isEmpty()) {
            check(SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
                  SQL_HANDLE_STMT, stmt_, source);
            return;
        }
        check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT,
              stmt_, source);
        // Binding hands over addresses only; the driver reads the values during SQLExecute.
        bind(params, source);
        check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_, source);
    }

    struct Buffer {
        QByteArray text;
        long long i = 0;
        double d = 0;
        SQLLEN ind = 0;
    };

    void bind(const Params& params, const char* source) {
        // Sized once before binding: growing the vector later could move the elements and leave
        // the driver with stale addresses.
        buffers_.resize(params.size());
        for (qsizetype n = 0; n < params.size(); ++n) {
            const QVariant& v = params[n];
            Buffer& b = buffers_[n];
            // ODBC counts parameters from 1, so params[0] is bound as number 1.
            SQLUSMALLINT no = static_cast<SQLUSMALLINT>(n + 1);
            SQLRETURN rc;
            const auto type = v.typeId();
            // Tested first, as an invalid value would otherwise reach the text branch and be sent
            // as empty text.
            if (!v.isValid() || v.isNull()) {
                b.ind = SQL_NULL_DATA;
                rc = SQLBindParameter(stmt_, no, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                                      nullptr, 0, &b.ind);
            } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                       type == QMetaType::Bool || type == QMetaType::Long || type == QMetaType::Short) {
                // A bool goes as 0 or 1. Types not listed, such as ULongLong, are sent as text.
                b.i = v.toLongLong();
                b.ind = 0;
                rc = SQLBindParameter(stmt_, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &b.i, 0, &b.ind);
            } else if (type == QMetaType::Double || type == QMetaType::Float) {
                b.d = v.toDouble();
                b.ind = 0;
                rc = SQLBindParameter(stmt_, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &b.d, 0, &b.ind);
            } else {
                // Fractions of a second are dropped: 07:08:09.250 is sent as 07:08:09.
                if (type == QMetaType::QDate)
                    b.text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                else if (type == QMetaType::QDateTime)
                    b.text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                else
                    b.text = v.toString().toUtf8();
                // Counted in UTF-8 bytes, not characters: two Chinese characters of three bytes
                // each give 6. Empty text gives 0, which keeps it distinct from NULL.
                b.ind = b.text.size();
                // At least 1 even for empty text. 8000 bytes still go as SQL_VARCHAR, 8001 as
                // SQL_LONGVARCHAR.
                SQLULEN colSize = std::max<SQLULEN>(1, b.text.size());
                rc = SQLBindParameter(stmt_, no, SQL_PARAM_INPUT, SQL_C_CHAR,
                                      colSize > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, colSize, 0,
                                      b.text.data(), b.text.size(), &b.ind);
            }
            check(rc, SQL_HANDLE_STMT, stmt_, source);
        }
    }

    Connection& connection_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    // Outlives the handle, which the destructor's body frees before the members are destroyed.
    std::vector<Buffer> buffers_;
};

}  // namespace platform::odbc
