/*
 * Gives benchmarks scratch databases on a MySQL server and a plain ODBC read loop to compare with.
 * A database is created when its name is first asked for, kept in a static map for the life of the
 * process, and dropped when that map is destroyed. The process id in each name keeps simultaneous
 * runs apart. The server's address and password come from an ini file that is read again for each
 * connection string.
 */
#include "bench/benchdb.h"

#include <QMap>
#include <QSettings>
#include <memory>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

namespace bench {

namespace {

QString connectionStringFor(const QString& db) {
    QSettings s(settingsPath(), QSettings::IniFormat);
    // The five values go in with one arg call, so a percent sign followed by a digit inside a
    // password is not taken for a placeholder.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=root;PWD=%5;CHARSET=utf8mb4")
        .arg(s.value("database/driver").toString(), s.value("database/host").toString(),
             s.value("database/port").toString(), db, s.value("database/adminPassword").toString());
}

struct Holder {
    explicit Holder(const QString& db) : name(db) {
        // Connects to the server's own mysql database first, because the wanted one may not exist
        // yet. Dropping it beforehand clears what an earlier process with the same id left.
        platform::Connection admin;
        admin.open(connectionStringFor(QStringLiteral("mysql")));
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
        connection.open(connectionStringFor(name));
    }
    ~Holder() {
        try {
            // An exception leaving a destructor would terminate the program, so a failed drop is
            // ignored.
            connection.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        } catch (...) {
        }
    }
    QString name;
    platform::Connection connection;
};

}  // namespace

QString settingsPath() {
    QString app = qEnvironmentVariable("VANTO_TESTDB_APP");
    if (app.isEmpty())
        app = QStringLiteral(VANTO_TESTDB_APP_DEFAULT);
    return app + QStringLiteral("/config/program.ini");
}

QString databaseName(const QString& name) {
    return QStringLiteral("vt_bench_%1").arg(::getpid()) + (name.isEmpty() ? QString() : QLatin1Char('_') + name);
}

platform::Connection& database(const QString& name) {
    static QMap<QString, std::shared_ptr<Holder>> holders;
    auto& h = holders[name];
    // If creating the holder throws, the entry stays null and the next call tries again. The
    // returned reference stays valid as the map grows, because each holder lives on the heap.
    if (!h)
        h = std::make_shared<Holder>(databaseName(name));
    return h->connection;
}

// Only builds the string; the database exists once database() has been called with the same name.
QString databaseConnectionString(const QString& name) { return connectionStringFor(databaseName(name)); }

qsizetype plainFetch(platform::Connection& c, const QByteArray& sql, int& rows) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(c.handle()), &h);
    SQLExecDirect(h, (SQLCHAR*)sql.constData(), SQL_NTS);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(h, &columns);
    qsizetype total = 0;
    rows = 0;
    char buf[1024];
    while (SQL_SUCCEEDED(SQLFetch(h))) {
        ++rows;
        for (SQLUSMALLINT i = 1; i <= columns; ++i) {
            SQLLEN ind = 0;
            SQLGetData(h, i, SQL_C_CHAR, buf, sizeof buf, &ind);
            // ind is negative for null and 0 for empty text, and neither adds anything. For a
            // longer value it can give the full length although buf holds at most 1,023 bytes and
            // a terminator, so the minimum keeps the read inside buf.
            if (ind > 0)
                total += QString::fromUtf8(buf, std::min<SQLLEN>(ind, sizeof buf - 1)).size();
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return total;
}

}  // namespace bench
