/*
 * Gives a test a settings folder and a MariaDB database of its own, and helpers to fill and
 * inspect that database. SetUp() first redirects the environment through TempEnvironment, then
 * writes a program.ini naming the new database, then creates it and runs the schema and food
 * scripts over admin_. TearDown() goes the other way: it drops the database, closes admin_ and
 * restores the environment. The server's address and password come from the shared program.ini
 * found through VANTO_TESTDB_APP.
 */
#include "testsupport/testdatabase.h"

#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>
#include <atomic>
#include <unistd.h>

namespace testsupport {

QString sourceRoot() {
    QString r = qEnvironmentVariable("VANTO_SOURCE_ROOT");
    return r.isEmpty() ? QDir::currentPath() : r;
}

TempEnvironment::TempEnvironment() {
    // The old values must be read before the variables are set below, as the destructor puts them
    // back.
    oldApp_ = qgetenv("VANTO_APP_FOLDER");
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(path(QStringLiteral("app")));
    QDir().mkpath(path(QStringLiteral("config")));
    qputenv("VANTO_APP_FOLDER", path(QStringLiteral("app")).toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
}

// Runs before dir_ is destroyed, so the variables no longer point at the temporary folders when
// those are deleted.
TempEnvironment::~TempEnvironment() {
    qputenv("VANTO_APP_FOLDER", oldApp_);
    qputenv("XDG_CONFIG_HOME", oldXdg_);
}

QString TempEnvironment::appFolder() const { return path(QStringLiteral("app")); }

// Splits by lines, not by SQL grammar: a statement ends where a line ends with ";". A ";" within a
// line does not split, and no line inside a statement or a quoted text may end with one. Throws
// AppError when the file cannot be read.
void runSqlScript(platform::Connection& c, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::AppError(53, QStringLiteral("runSqlScript"), QStringLiteral("cannot read ") + path);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString stmt;
    while (!in.atEnd()) {
        QString line = in.readLine();
        QString t = line.trimmed();
        // Blank and "--" lines are skipped only between statements; inside one they are sent along
        // with it.
        if (stmt.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        stmt += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            c.execute(stmt);
            stmt.clear();
        }
    }
    // A last statement may lack its ";".
    if (!stmt.trimmed().isEmpty())
        c.execute(stmt);
}

// Expects the full layout of schema.sql: the statements have no IF EXISTS, so a second run would
// find nothing to drop.
void makeOlderLayout(platform::Connection& c) {
    c.execute(QStringLiteral("DROP TABLE jk_month_tj"));
    c.execute(QStringLiteral("ALTER TABLE foodtab_new DROP COLUMN iCY1, DROP COLUMN iUpdate"));
    c.execute(QStringLiteral("ALTER TABLE childsjtab MODIFY sName TEXT NULL"));
    // The check-up save's journal of an earlier release: no copies of the
    // register, and no columns of a whole child's change.
    c.execute(QStringLiteral("DROP TABLE checkbodysjundotab, jk_yfjz_undotab, childsjundotab"));
    c.execute(QStringLiteral("ALTER TABLE checkbodysjsavetab DROP COLUMN sNewNo, DROP COLUMN iWhole, "
                             "DROP COLUMN sAddedPhoto"));
}

// Names of tables and columns are put in lower case and the lines sorted, so two layouts can be
// compared as lists. A missing default is written "-", because CONCAT_WS leaves a NULL out. A key
// part on the first 10 characters of sName reads "sName(10)", and the parts follow their order in
// the key.
QStringList databaseLayout(platform::Connection& c) {
    QStringList lines;
    for (const char* sql : {
             "SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()",
             "SELECT CONCAT_WS(' ', LOWER(CONCAT(TABLE_NAME, '.', COLUMN_NAME)), COLUMN_TYPE, IS_NULLABLE, "
             "IFNULL(COLUMN_DEFAULT, '-')) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()",
             "SELECT CONCAT_WS(' ', LOWER(TABLE_NAME), INDEX_NAME, GROUP_CONCAT(CONCAT(COLUMN_NAME, "
             "IFNULL(CONCAT('(', SUB_PART, ')'), '')) ORDER BY SEQ_IN_INDEX)) FROM information_schema.STATISTICS "
             "WHERE TABLE_SCHEMA = DATABASE() GROUP BY TABLE_NAME, INDEX_NAME",
         }) {
        platform::Recordset rs;
        rs.open(QString::fromLatin1(sql), c);
        for (; !rs.eof(); rs.moveNext())
            lines << rs.field(0).toString();
    }
    lines.sort();
    return lines;
}

static QString sharedIni() {
    return qEnvironmentVariable("VANTO_TESTDB_APP") + QStringLiteral("/config/program.ini");
}

QString DatabaseTest::adminConnectionString(const QString& database) const {
    QSettings s(sharedIni(), QSettings::IniFormat);
    // One arg() call fills all five places in a single pass, so a "%1" inside a value is not taken
    // for a place.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=root;PWD=%5;CHARSET=utf8mb4")
        .arg(s.value("database/driver").toString(), s.value("database/host").toString(),
             s.value("database/port").toString(), database, s.value("database/adminPassword").toString());
}

void DatabaseTest::SetUp() {
    static std::atomic<int> counter{0};
    // A failed ASSERT leaves SetUp() at once, and GoogleTest then skips the test's body but still
    // calls TearDown().
    ASSERT_TRUE(QFile::exists(sharedIni()))
        << "the tests' database server is not running (scripts/testdb start --base build/testdb)";
    env = std::make_unique<TempEnvironment>();
    // The process number keeps test programs running side by side apart, the counter the tests of
    // one program: vt_4711_0, then vt_4711_1.
    dbName_ = QStringLiteral("vt_%1_%2").arg(::getpid()).arg(counter++);
    QDir().mkpath(env->appFolder() + QStringLiteral("/config"));
    const QString ini = env->appFolder() + QStringLiteral("/config/program.ini");
    QFile::copy(sharedIni(), ini);
    // The copy takes over the permissions of the shared file, so it is made writable for the
    // change below, and readable to its owner alone.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("database/name", dbName_);
        s.sync();
    }
    // The test's database does not exist yet, so the first connection goes to the server's own
    // "mysql".
    admin_.open(adminConnectionString(QStringLiteral("mysql")));
    // A run that was killed may have left a database under the same process number.
    admin_.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName_));
    admin_.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(dbName_));
    // Opened on the new database itself, so that a connection opened again
    // (a wait bound of its own) keeps it; by a session statement of its own
    // it is the test's, never one the program opened (whose check of a
    // child's records comes with every connection of its string).
    admin_.open(adminConnectionString(dbName_) + QStringLiteral(";INITSTMT=SET @desk='test'"));
    runSqlScript(admin_, sourceRoot() + QStringLiteral("/db/vanto/schema.sql"));
    // Every vanto database comes with the built-in food library (two
    // statements); the growth tables are filled only where a test asks.
    runSqlScript(admin_, sourceRoot() + QStringLiteral("/db/vanto/reference/food.sql"));
}

void DatabaseTest::TearDown() {
    try {
        // The test may have closed the connection, or SetUp() may have stopped before opening it.
        if (!admin_.isOpen())
            admin_.open(adminConnectionString(QStringLiteral("mysql")));
        // An AppError from opening or dropping is swallowed, so that the connection is still
        // closed and the environment restored.
        admin_.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName_));
    } catch (const platform::AppError&) {
    }
    admin_.close();
    env.reset();
}

// A query without rows gives a null QString.
QString DatabaseTest::scalar(const QString& sql, const platform::Params& params) {
    platform::Recordset rs;
    rs.open(sql, admin_, params);
    if (rs.eof())
        return QString();
    return rs.field(0).toString();
}

void DatabaseTest::loadGrowthReference() {
    runSqlScript(admin_, sourceRoot() + QStringLiteral("/db/vanto/reference/growth.sql"));
}

void DatabaseTest::exec(const QString& sql, const platform::Params& params) { admin_.execute(sql, params); }

}  // namespace testsupport
