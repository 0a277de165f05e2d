#include "bench/benchdb.h"

#include <QSettings>
#include <cstdlib>
#include <unistd.h>

namespace bench {

namespace {
QString iniPath() {
    QString app = qEnvironmentVariable("VANTO_TESTDB_APP");
    if (app.isEmpty())
        app = QStringLiteral(VANTO_TESTDB_APP_DEFAULT);
    return app + QStringLiteral("/config/program.ini");
}

QString dbName() { return QStringLiteral("vt_bench_%1").arg(::getpid()); }

QString connectionStringFor(const QString& db) {
    QSettings s(iniPath(), QSettings::IniFormat);
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=root;PWD=%5;CHARSET=utf8mb4")
        .arg(s.value("database/driver").toString(), s.value("database/host").toString(),
             s.value("database/port").toString(), db, s.value("database/adminPassword").toString());
}

struct Holder {
    Holder() {
        platform::Connection admin;
        admin.open(connectionStringFor(QStringLiteral("mysql")));
        admin.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(dbName()));
        connection.open(connectionStringFor(dbName()));
    }
    ~Holder() {
        try {
            connection.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName()));
        } catch (...) {
        }
    }
    platform::Connection connection;
};
}  // namespace

platform::Connection& database() {
    static Holder h;
    return h.connection;
}

QString databaseConnectionString() { return connectionStringFor(dbName()); }
QString databaseName() { return dbName(); }

}  // namespace bench
