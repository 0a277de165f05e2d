#pragma once
#include "platform/db/value.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace platform {

class AppError;
class Recordset;
namespace odbc {
class Statement;
}

// One ODBC connection, opened by connection string. Every failure throws
// AppError with the driver's native error number and SQLSTATE, so that a
// missing driver (IM002/IM003) and a refused log-on (1045) can be told apart.
//
// When the server goes away (stopped, restarted, the network dropped), the
// statement that meets it fails with the driver's SQLSTATE and number and a
// description that says the connection is lost; it is never taken for an
// empty result. The connection is then kept as lost, and the next statement
// opens it again with the same connection string before it runs (the driver
// itself never reconnects): once the server is back, the program goes on
// without a restart. While the server is still away, that statement fails
// with the reason the new connection failed, again saying the connection is
// lost, and with a SQLSTATE of class 08 (isConnectionLost). When the server
// answered and refused the new connection (the log-on, or the database:
// isConnectionRefused), the statement fails with the server's number and,
// in the text, its SQLSTATE and its words. A transaction
// open when the connection was lost is not carried over: its further
// statements fail until it is rolled back.
//
// A read (Recordset::open of a statement that isRetryableRead accepts) that
// finds a connection believed good gone, as the first statement after a
// server restart does, is run once more on a new connection before it fails:
// running a read twice changes nothing. When that fails too while the
// connection is still lost (the server is not back), the read fails with its
// first error, as it would have without the second try. A statement that
// may write is never run again (it may have been done before the
// connection broke), nor is any statement inside a transaction or while the
// session is held (holdSession). A second
// try that the server refused says so at once: the server answered, and
// what it said is more use than the first error.
//
// No call waits without bound on a server that stopped answering (its
// machine hung, the process stopped, the network holds the packets): the
// connection string's READ_TIMEOUT and WRITE_TIMEOUT (seconds) bound each
// wait of a statement for the server, CONN_TIMEOUT the connect with its
// log-on; the MariaDB driver honours them (the ODBC attributes
// SQL_ATTR_LOGIN_TIMEOUT and SQL_ATTR_CONNECTION_TIMEOUT it does not, and
// its SQL_ATTR_QUERY_TIMEOUT asks the server itself). A statement that got
// no answer within its bound fails as the connection lost, its text saying
// so (lostUnanswered); the server may still run it once it answers again,
// as it may run any statement whose answer was lost. Such a read is not run
// once more: the server did not answer, and a second try would keep the
// program waiting as long again.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const QString& connectionString);
    // Never throws; closing a closed connection does nothing.
    void close() noexcept;
    // Opened and not closed; also while lost.
    bool isOpen() const { return dbc_ != nullptr || lost_; }
    // A statement found the server gone; the next one connects again.
    bool isLost() const { return lost_; }
    // Lost because the server gave no answer within the connection's bound.
    bool lostUnanswered() const { return lost_ && unanswered_; }
    // The bounds of the connection string in seconds (0: none): of each
    // wait of a statement for the server, and of the connect.
    int answerSeconds() const { return answerSeconds_; }
    int connectSeconds() const { return connectSeconds_; }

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

    // Statements that rely on what this session holds on the server (a
    // lock taken with GET_LOCK) run while the session is held. The lock goes
    // with a lost connection, so then no statement is run on a new one: each
    // fails as the connection lost, a read is not tried again, until every
    // hold is released. Holds nest.
    void holdSession() { ++sessionHolds_; }
    void releaseSession() noexcept {
        if (sessionHolds_ > 0)
            --sessionHolds_;
    }
    bool sessionHeld() const { return sessionHolds_ > 0; }

    // Called with each statement's text before it runs; what it throws
    // fails the statement, which is then not sent. Empty: none. Kept when
    // the connection is opened again.
    using StatementCheck = std::function<void(const QString& sql)>;
    void setStatementCheck(StatementCheck check) { statementCheck_ = std::move(check); }
    const StatementCheck& statementCheck() const { return statementCheck_; }

    // Opens the connection again with each wait for the server bounded by
    // seconds (withAnswerBound), for a statement that is known to take
    // longer than the usual bound (one that rebuilds a whole table). A lost
    // connection takes it when it is opened again. Refused in a transaction
    // or while the session is held: what they hold would go. Throws what
    // the connect throws; the connection is closed then.
    void setAnswerBound(int seconds);

    // Called with every connection and statement of the program (beside
    // each connection's own check), for rules that hold for every
    // connection the program opens to its database, whatever code opens
    // it. What it throws fails the statement, which is then not sent.
    using ProgramCheck = std::function<void(const Connection& connection, const QString& sql)>;
    static void setProgramCheck(ProgramCheck check);
    static const ProgramCheck& programCheck();

    // The bound of silence the program set on this session (the server's
    // wait_timeout, in seconds; 0: the server's own): a statement that
    // finds the connection lost after the program said nothing for longer
    // carries how long that was (AppError::silenceBeforeMs), so that the
    // error window can tell a server that let a silent program go from one
    // that stopped. A new connection has the server's own again.
    void setSessionIdleBound(int seconds) { sessionIdleBound_ = seconds; }
    int sessionIdleBound() const { return sessionIdleBound_; }

    void* handle() const { return dbc_; }
    // The string the connection was last opened with.
    const QString& connectionString() const { return connectionString_; }

private:
    friend class odbc::Statement;
    friend class AnswerBound;
    // The handle for a new statement: throws when the connection is closed,
    // and opens a lost one again first.
    void* statementHandle(const char* source);
    // What a failed statement throws: e, or for a lost connection e with a
    // description that says so (the connection is then kept as lost).
    // elapsedMs: how long the statement waited before it failed (-1: not
    // known).
    // silenceMs: how long nothing had been sent on the connection before
    // the statement (-1: not known).
    AppError statementFailed(const AppError& e, qint64 elapsedMs = -1, qint64 silenceMs = -1);
    // The server answered: the connection's silence starts now.
    void answered() { lastAnswer_.start(); }
    qint64 silenceMs() const { return lastAnswer_.isValid() ? lastAnswer_.elapsed() : -1; }
    void reopen(const char* source);

    void* dbc_ = nullptr;
    QString connectionString_;
    bool inTransaction_ = false;
    bool lost_ = false;
    bool unanswered_ = false;
    int answerSeconds_ = 0;
    int connectSeconds_ = 0;
    int sessionHolds_ = 0;
    int sessionIdleBound_ = 0;
    // On the monotonic clock, which runs on while the process is stopped.
    QElapsedTimer lastAnswer_;
    StatementCheck statementCheck_;
};

// Holds the connection's session for a scope (Connection::holdSession).
class SessionHold {
public:
    explicit SessionHold(Connection& connection) : connection_(connection) { connection_.holdSession(); }
    ~SessionHold() { connection_.releaseSession(); }
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

private:
    Connection& connection_;
};

// A bound of its own for the waits of a scope's statements
// (Connection::setAnswerBound), the connection's own given back at its end.
// When that fails, the connection is left lost with its own string: the
// next statement connects again with it.
class AnswerBound {
public:
    AnswerBound(Connection& connection, int seconds);
    ~AnswerBound();
    AnswerBound(const AnswerBound&) = delete;
    AnswerBound& operator=(const AnswerBound&) = delete;

private:
    Connection& connection_;
    QString own_;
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
// The failure says the connection to the server is gone (SQLSTATE class 08,
// or the client library's "server has gone away" and "lost connection").
bool isConnectionLost(const AppError& e);
// A lost connection that could not be made again because the server
// answered and refused it (a log-on it no longer accepts, a database it does
// not have or does not let the user use, an account locked, too many
// connections...): SQLSTATE 08004 with the server's own error number (1000
// to 1999: 1045, 1044, 1049...; MariaDB's from 3000 to 4999: 4151...).
// Without it no server answered (the client library's numbers, 2002,
// 2003...).
bool isConnectionRefused(const AppError& e);
// The statement only reads, and reads the same on any new connection, so
// running it once more after the connection was lost is safe: one SELECT or
// SHOW, without INTO, a row lock, a user or session variable, or a function
// of the connection's own state (LAST_INSERT_ID(), FOUND_ROWS(), GET_LOCK(),
// a sequence's NEXTVAL, ...). Anything it cannot be sure of (a comment, a
// second statement, an unclosed quote) counts as not such a read.
bool isRetryableRead(const QString& sql);
// The connection string with the bound of each wait for the server
// (READ_TIMEOUT and WRITE_TIMEOUT) set to seconds, whatever it said before.
QString withAnswerBound(const QString& connectionString, int seconds);
}  // namespace platform
