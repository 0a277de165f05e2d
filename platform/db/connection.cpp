#include "platform/db/connection.h"

#include "platform/base/apperror.h"
#include "platform/db/odbcdiag.h"
#include "platform/db/statement_p.h"

#include <QElapsedTimer>
#include <QStringList>

namespace platform {

using namespace odbc;

namespace {

// The whole seconds a connection string gives a key (case ignored), 0 when
// none.
int secondsOf(const QString& connectionString, QLatin1String key) {
    int seconds = 0;
    for (const QString& part : connectionString.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            seconds = std::max(0, part.mid(eq + 1).trimmed().toInt());
    }
    return seconds;
}

// A wait that ran its whole bound: the driver gave up on the server, which
// said nothing in all that time. The driver's clock and this one differ by
// a few milliseconds.
bool ranItsBound(qint64 elapsedMs, int boundSeconds) {
    return boundSeconds > 0 && elapsedMs >= qint64(boundSeconds) * 1000 - 100;
}

QString unansweredText(int seconds) {
    return QStringLiteral("数据库服务器%1秒没有回答，程序不再等待").arg(seconds);
}

Connection::ProgramCheck& programCheckSlot() {
    static Connection::ProgramCheck check;
    return check;
}

}  // namespace

void Connection::setProgramCheck(ProgramCheck check) { programCheckSlot() = std::move(check); }

const Connection::ProgramCheck& Connection::programCheck() { return programCheckSlot(); }

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& connectionString) {
    close();
    SQLHDBC dbc = SQL_NULL_HDBC;
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc), SQL_HANDLE_ENV, environment(),
          "Connection.Open");
    QByteArray cs = utf8(connectionString);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const int connectBound = secondsOf(connectionString, QLatin1String("CONN_TIMEOUT"));
    QElapsedTimer waited;
    waited.start();
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                                    static_cast<SQLSMALLINT>(cs.size()), out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        Diagnostic d = diagnose(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (d.message.isEmpty())
            d.message = QStringLiteral("无法连接数据库");
        // A server that takes the connection and never answers it (stopped,
        // or its machine hung) is told as that, not as one that is not there.
        if (ranItsBound(waited.elapsed(), connectBound) && !d.sqlState.startsWith(QLatin1String("IM")))
            d.message = unansweredText(connectBound) + QStringLiteral("：") + d.message;
        throw AppError(d.nativeError ? d.nativeError : errDatabase, QStringLiteral("Connection.Open"),
                       d.message, d.sqlState);
    }
    dbc_ = dbc;
    connectionString_ = connectionString;
    connectSeconds_ = connectBound;
    answerSeconds_ = secondsOf(connectionString, QLatin1String("READ_TIMEOUT"));
    unanswered_ = false;
    sessionIdleBound_ = 0;
    answered();
}

void Connection::close() noexcept {
    lost_ = false;
    if (!dbc_)
        return;
    if (inTransaction_)
        rollback();
    SQLDisconnect(static_cast<SQLHDBC>(dbc_));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    dbc_ = nullptr;
}

long long Connection::execute(const QString& sql, const Params& params) {
    Statement st(*this, "Connection.Execute");
    st.run(sql, params, "Connection.Execute");
    SQLLEN rows = -1;
    SQLRowCount(st.handle(), &rows);
    return rows;
}

void* Connection::statementHandle(const char* source) {
    if (lost_) {
        // The server undid the open transaction with its connection: what
        // follows in it must fail too, not run on a new connection.
        if (inTransaction_)
            throw AppError(errDatabase, QString::fromLatin1(source),
                           QStringLiteral("与数据库服务器的连接已断开，事务已撤销"), QStringLiteral("08S01"));
        // What the session held on the server went with it: a statement on a
        // new connection would run without it.
        if (sessionHolds_ > 0)
            throw AppError(errDatabase, QString::fromLatin1(source),
                           QStringLiteral("与数据库服务器的连接已断开，服务器上的锁已随之释放"), QStringLiteral("08S01"));
        reopen(source);
    }
    if (!dbc_)
        throw AppError(3709, QString::fromLatin1(source), QStringLiteral("数据库连接已关闭。"));
    return dbc_;
}

namespace {

// The server's own error numbers: 1000 to 1999, and MariaDB's later ones
// from 3000 (4151, an account locked). The client library's lie between
// them (2002 and 2003: no server to connect to) and from 5000; the driver's
// own failures carry none.
bool isServerNumber(long n) { return (n >= 1000 && n < 2000) || (n >= 3000 && n < 5000); }

QString lostText(const AppError& e) {
    return QStringLiteral("（SQLSTATE %1，错误号 %2）：").arg(e.sqlState().isEmpty() ? QStringLiteral("-") : e.sqlState())
               .arg(e.number()) +
           e.description();
}

}  // namespace

void Connection::reopen(const char* source) {
    // The connection string holds the database and the character set, and a
    // statement's parameters are bound anew: nothing else lives on the server.
    const QString cs = connectionString_;
    try {
        open(cs);
    } catch (const AppError& e) {
        // Still lost, not closed: the next statement tries again.
        connectionString_ = cs;
        lost_ = true;
        // The statement fails because the connection is gone, whatever the
        // driver calls the failed connect: a SQLSTATE of class 08 says so.
        // With a number of the server's own the server answered and refused
        // the log-on or the database, and 08004 "server rejected the
        // connection" tells that apart from no server at all, 08001 "unable
        // to establish connection" unless the driver gave a state of class
        // 08. What the server or the driver said stays in the text, with its
        // own SQLSTATE and number.
        if (isServerNumber(e.number()))
            throw AppError(e.number(), QString::fromLatin1(source),
                           QStringLiteral("与数据库服务器的连接已断开，重新连接没有成功，数据库服务器拒绝了连接") +
                               lostText(e),
                           QStringLiteral("08004"));
        const QString state = e.sqlState().startsWith(QLatin1String("08")) && e.sqlState() != QLatin1String("08004")
                                  ? e.sqlState()
                                  : QStringLiteral("08001");
        throw AppError(e.number(), QString::fromLatin1(source),
                       QStringLiteral("与数据库服务器的连接已断开，重新连接没有成功") + lostText(e), state);
    }
}

AppError Connection::statementFailed(const AppError& e, qint64 elapsedMs, qint64 silenceMs) {
    if (!isConnectionLost(e)) {
        answered();
        return e;
    }
    lost_ = true;
    unanswered_ = ranItsBound(elapsedMs, answerSeconds_);
    AppError lost(e.number(), e.source(),
                  QStringLiteral("与数据库服务器的连接已断开") +
                      (unanswered_ ? QStringLiteral("：") + unansweredText(answerSeconds_) : QString()) + lostText(e),
                  e.sqlState());
    // A server that did not answer is no silence of the program's.
    if (!unanswered_)
        lost.setSilenceBefore(silenceMs, sessionIdleBound_);
    return lost;
}

void Connection::beginTransaction() {
    if (lost_ && !inTransaction_)
        reopen("Connection.BeginTrans");
    if (!dbc_)
        throw AppError(3709, QStringLiteral("Connection.BeginTrans"),
                       QStringLiteral("数据库连接已关闭。"));
    if (inTransaction_)
        throw AppError(3246, QStringLiteral("Connection.BeginTrans"),
                       QStringLiteral("此连接上已有未结束的事务。"));
    SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc, "Connection.BeginTrans");
    inTransaction_ = true;
}

void Connection::commit() {
    SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    if (!dbc || !inTransaction_)
        throw AppError(3246, QStringLiteral("Connection.CommitTrans"),
                       QStringLiteral("此连接上没有未结束的事务。"));
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        // A commit that failed leaves the transaction open: undo it, so that
        // the connection goes on as before it began, and report the failure.
        Diagnostic d = diagnose(SQL_HANDLE_DBC, dbc);
        rollback();
        throw AppError(d.nativeError ? d.nativeError : errDatabase, QStringLiteral("Connection.CommitTrans"),
                       d.message.isEmpty() ? QStringLiteral("提交事务失败") : d.message, d.sqlState);
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
    answered();
}

void Connection::rollback() noexcept {
    if (!dbc_ || !inTransaction_)
        return;
    SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
}

void Connection::setAnswerBound(int seconds) {
    if (inTransaction_ || sessionHolds_ > 0)
        throw AppError(3246, QStringLiteral("Connection.SetAnswerBound"),
                       QStringLiteral("事务或服务器上的锁未结束时，不能重新连接。"));
    const QString cs = withAnswerBound(connectionString_, seconds);
    if (cs == connectionString_)
        return;
    if (!dbc_) {
        if (lost_)
            connectionString_ = cs;
        return;
    }
    open(cs);
}

AnswerBound::AnswerBound(Connection& connection, int seconds)
    : connection_(connection), own_(connection.connectionString()) {
    connection_.setAnswerBound(seconds);
}

AnswerBound::~AnswerBound() {
    if (connection_.connectionString_ == own_ || (!connection_.dbc_ && !connection_.lost_))
        return;
    try {
        connection_.open(own_);
    } catch (const AppError&) {
        connection_.connectionString_ = own_;
        connection_.lost_ = true;
    }
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.beginTransaction(); }

Transaction::~Transaction() {
    if (!done_)
        connection_.rollback();
}

void Transaction::commit() {
    done_ = true;
    connection_.commit();
}

}  // namespace platform

namespace platform {
bool isConnectionLost(const AppError& e) {
    // 2006 server has gone away, 2013 lost connection during a query, 2055
    // lost connection while reading, 5013 and 5014 a read or write on a
    // socket the server closed: the client library's own numbers. Which of
    // them a statement meets depends on whether it first writes or reads.
    const int n = e.number();
    return e.sqlState().startsWith(QLatin1String("08")) || n == 2006 || n == 2013 || n == 2055 || n == 5013 ||
           n == 5014;
}

namespace {

// Words after which a SELECT writes, locks, or depends on what the lost
// connection did before it.
bool unsafeInRead(const QString& word) {
    static const QStringList words = {
        QStringLiteral("INTO"),          QStringLiteral("UPDATE"),       QStringLiteral("LOCK"),
        QStringLiteral("LAST_INSERT_ID"), QStringLiteral("FOUND_ROWS"),  QStringLiteral("ROW_COUNT"),
        QStringLiteral("CONNECTION_ID"), QStringLiteral("GET_LOCK"),     QStringLiteral("RELEASE_LOCK"),
        QStringLiteral("RELEASE_ALL_LOCKS"), QStringLiteral("IS_USED_LOCK"), QStringLiteral("IS_FREE_LOCK"),
        QStringLiteral("NEXTVAL"),       QStringLiteral("LASTVAL"),      QStringLiteral("SETVAL"),
        QStringLiteral("NEXT"),          QStringLiteral("PREVIOUS"),
    };
    return words.contains(word, Qt::CaseInsensitive);
}

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

}  // namespace

bool isConnectionRefused(const AppError& e) {
    return e.sqlState() == QLatin1String("08004") && isServerNumber(e.number());
}

bool isRetryableRead(const QString& sql) {
    // Comments could hide a quote or a word from this scan; the programs'
    // statements carry none.
    if (sql.contains(QLatin1String("--")) || sql.contains(QLatin1Char('#')) || sql.contains(QLatin1String("/*")))
        return false;
    QString first;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A literal or a quoted name: doubled quotes stay inside, and a
            // backslash escapes the next character of a literal.
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    return false;
                if (c != u'`' && sql[j] == u'\\') {
                    ++j;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        if (c == u'@' || c == u';')
            return false;
        if (!wordChar(c)) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && wordChar(sql[j]))
            ++j;
        const QString word = sql.mid(i, j - i);
        if (first.isEmpty()) {
            first = word;
            if (first.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
                first.compare(QLatin1String("SHOW"), Qt::CaseInsensitive) != 0)
                return false;
        } else if (unsafeInRead(word)) {
            return false;
        }
        i = j;
    }
    return !first.isEmpty();
}

QString withAnswerBound(const QString& connectionString, int seconds) {
    QStringList parts;
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("READ_TIMEOUT"), Qt::CaseInsensitive) != 0 &&
            key.compare(QLatin1String("WRITE_TIMEOUT"), Qt::CaseInsensitive) != 0)
            parts << part;
    }
    parts << QStringLiteral("READ_TIMEOUT=%1").arg(seconds) << QStringLiteral("WRITE_TIMEOUT=%1").arg(seconds);
    return parts.join(QLatin1Char(';'));
}

bool isDriverMissing(const AppError& e) {
    return e.sqlState() == QLatin1String("IM002") || e.sqlState() == QLatin1String("IM003") ||
           e.description().contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive) ||
           e.description().contains(QLatin1String("Can't open lib"), Qt::CaseInsensitive);
}
}  // namespace platform
