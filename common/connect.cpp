#include "common/connect.h"

#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFileInfo>

namespace common {

using platform::AppError;

namespace {

QString setting(const QString& key, const QString& dflt) {
    QString v = platform::programSetting(key);
    return v.isEmpty() ? dflt : v;
}

// The database on the server that the name "vanto" stands for; a setting, so
// that tests and a second install can use a database of their own.
QString vantoServerName() { return setting(QStringLiteral("database/name"), QStringLiteral("vanto")); }

bool isVanto(const QString& dbName) { return dbName.compare(QLatin1String("vanto"), Qt::CaseInsensitive) == 0; }

void startDriverInstaller() {
    QStringList cmd = platform::programCommand(QStringLiteral("commands/odbcInstaller"));
    if (cmd.isEmpty())
        cmd << platform::appFolder() + QStringLiteral("/ocx/install-odbc-driver");
    const QString program = cmd.takeFirst();
    platform::shell::start(program, cmd, platform::shell::Show::Normal);
}

// A whole number of seconds from 1 to a day; anything else is the default.
int boundSetting(const QString& key, int dflt) {
    bool ok = false;
    const int seconds = platform::programSetting(key).trimmed().toInt(&ok);
    return ok && seconds >= 1 && seconds <= 86400 ? seconds : dflt;
}

}  // namespace

int answerBoundSeconds() { return boundSetting(QStringLiteral("database/answerSeconds"), 60); }

int connectBoundSeconds() { return boundSetting(QStringLiteral("database/connectSeconds"), 10); }

QString connectionString(const QString& dbName) {
    const bool vanto = isVanto(dbName);
    const QString driver = setting(QStringLiteral("database/driver"), QStringLiteral("MySQL ODBC 3.51 Driver"));
    const QString host = setting(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
    const QString port = platform::programSetting(QStringLiteral("database/port"));
    QString s = QStringLiteral("DRIVER={") + driver + QStringLiteral("};SERVER=") + host +
                QStringLiteral(";DATABASE=") + (vanto ? vantoServerName() : dbName) +
                QStringLiteral(";UID=") + (vanto ? QStringLiteral("vanto") : QStringLiteral("root")) +
                QStringLiteral(";pwd=") +
                platform::programSetting(vanto ? QStringLiteral("database/userPassword")
                                               : QStringLiteral("database/adminPassword"));
    // What the driver needs beyond the classic fields: the server's port and
    // UTF-8 text both ways.
    if (!port.isEmpty())
        s += QStringLiteral(";PORT=") + port;
    s += QStringLiteral(";CHARSET=utf8mb4");
    s += QStringLiteral(";CONN_TIMEOUT=%1").arg(connectBoundSeconds());
    return platform::withAnswerBound(s, answerBoundSeconds());
}

std::optional<AppError> connectDatabase(const QString& dbName) {
    DbState& db = dbState();
    try {
        db.dbConnection.close();
        db.dbConnection.open(connectionString(dbName));
        db.currentDbName = dbName;
        db.serverDbName = isVanto(dbName) ? vantoServerName() : dbName;
        return std::nullopt;
    } catch (const AppError& e) {
        if (platform::isDriverMissing(e) || e.description().contains(QStringLiteral("未发现数据源"))) {
            platform::ui::message(QStringLiteral(
                "你需要安装MyODBC数据源驱动，点击“确定”将进行安装。安装完成后重新启动程序。"));
            startDriverInstaller();
            closeDatabase();
            platform::ui::endProgram();
        }
        if (e.description().contains(QLatin1String("Access denied for user"), Qt::CaseInsensitive))
            platform::ui::message(QStringLiteral("没有权限访问指定数据库，请确认是否导入了指定数据库！"));
        closeDatabase();
        return e;
    }
}

void closeDatabase() { dbState().dbConnection.close(); }

QString localDatabasePath(const QString& fileName) {
    return QDir::cleanPath(platform::appFolder() + QStringLiteral("/vanto-data/data/") + fileName);
}

QString localConnectionString(const QString& path) {
    const QString driver = setting(QStringLiteral("database/localDriver"), QStringLiteral("SQLite3"));
    return QStringLiteral("DRIVER={") + driver + QStringLiteral("};Database=") + path +
           QStringLiteral(";NoCreat=1");
}

void openLocalDatabase(platform::Connection& connection, const QString& path) {
    connection.close();
    // The driver reads ";" as the end of the path and would open another file.
    if (path.contains(QLatin1Char(';')))
        throw AppError(platform::errInvalidArgument, QStringLiteral("openLocalDatabase"),
                       QStringLiteral("数据库文件的路径不能含有“;”：") + path);
    if (!QFileInfo(path).isFile())
        throw AppError(platform::errFileNotFound, QStringLiteral("openLocalDatabase"),
                       QStringLiteral("找不到数据库文件：") + path);
    // Two programs of one install share the file: a statement that meets
    // the other's write lock waits for it a bounded time (the driver's own
    // wait is 100 s, with the window frozen), then fails as locked. A change
    // runs for milliseconds.
    connection.open(localConnectionString(path) + QStringLiteral(";Timeout=5000"));
    try {
        // The driver opens any file; the first statement tells whether it is
        // a database.
        connection.execute(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const AppError& e) {
        connection.close();
        throw e.withDescription(e.description() + QStringLiteral("：") + path);
    }
}

}  // namespace common
