#pragma once
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "testsupport/qtprint.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

QString sourceRoot();

// A private install folder and per-user settings folder for one test: the
// environment (VANTO_APP_FOLDER, XDG_CONFIG_HOME) points at temporary folders.
class TempEnvironment {
public:
    TempEnvironment();
    ~TempEnvironment();
    QString appFolder() const;
    QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

private:
    QTemporaryDir dir_;
    QByteArray oldApp_, oldXdg_;
};

// Runs the statements of an SQL file (statements end with ";" at a line's end).
void runSqlScript(platform::Connection& c, const QString& path);

// Turns the database that c is on into one an older release made: the tables
// jk_month_tj and the journal's copies (checkbodysjundotab, jk_yfjz_undotab,
// childsjundotab) missing, the journal checkbodysjsavetab without its later
// columns sNewNo, iWhole and sAddedPhoto, foodtab_new without iCY1 and
// iUpdate, and childsjtab's sName a TEXT where the schema has VARCHAR(50).
void makeOlderLayout(platform::Connection& c);
// What a program can change of the layout of the database that c is on,
// sorted: a line per table, one per column ("table.column type null
// default") and one per key ("table key parts").
QStringList databaseLayout(platform::Connection& c);

// A fresh database on the tests' private server (scripts/testdb), made from
// db/vanto/schema.sql with the built-in food library of
// db/vanto/reference/food.sql, and an install folder whose program.ini points the
// programs' database "vanto" at it. Dropped at the end of the test.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The server-side name of this test's database.
    QString dbName() const { return dbName_; }
    // A connection as the server's administrator, on this test's database.
    platform::Connection& admin() { return admin_; }
    // One value of the first row of a query run as administrator.
    QString scalar(const QString& sql, const platform::Params& params = {});
    void exec(const QString& sql, const platform::Params& params = {});
    QString adminConnectionString(const QString& database) const;
    // Fills the growth reference tables of this test's database with the
    // shipped rows (db/vanto/reference/growth.sql).
    void loadGrowthReference();
    std::unique_ptr<TempEnvironment> env;

private:
    QString dbName_;
    platform::Connection admin_;
};

}  // namespace testsupport
