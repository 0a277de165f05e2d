/*
 * Checks how the path and connection string of a local SQLite file are built, and what happens
 * when that file is opened. The fixture computes path under a temporary application folder and
 * creates its parent directory. Each opening test then decides what stands at path: nothing, a
 * folder, junk bytes or a real table. openFailure() reuses the one connection c, so it also checks
 * that a failed attempt leaves c closed.
 */
#include "common/connect.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::AppError;

namespace {

class LocalDatabase : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(QFileInfo(path).absolutePath()); }
    void makeDatabase() {
        platform::Connection c;
        // Unlike the string from localConnectionString(), this one has no NoCreat=1, so the driver
        // may create the missing file.
        c.open("DRIVER={SQLite3};Database=" + path);
        c.execute("CREATE TABLE classTab (id INTEGER PRIMARY KEY AUTOINCREMENT, sTeacher varchar(50))");
        c.execute("INSERT INTO classTab (sTeacher) VALUES (?)", {QString("李老师")});
    }
    // The description of the error that opening the file raises.
    QString openFailure() {
        try {
            common::openLocalDatabase(c, path);
        } catch (const AppError& e) {
            EXPECT_FALSE(c.isOpen());
            return e.description();
        }
        ADD_FAILURE() << "opened";
        return {};
    }
    // Must stay declared before path: members initialise in order, and path is computed from the
    // folder env provides.
    testsupport::TempEnvironment env;
    QString path = common::localDatabasePath("Tessel20040729.qalv");
    platform::Connection c;
};

TEST_F(LocalDatabase, PathAndConnectionString) {
    EXPECT_EQ(path, env.appFolder() + "/vanto-data/data/Tessel20040729.qalv");
    // A root folder must not yield a doubled slash.
    qputenv("VANTO_APP_FOLDER", "/");
    EXPECT_EQ(common::localDatabasePath("x.qalv"), QString("/vanto-data/data/x.qalv"));
    qputenv("VANTO_APP_FOLDER", env.appFolder().toUtf8());
    EXPECT_EQ(common::localConnectionString("/a b/x.db"), QString("DRIVER={SQLite3};Database=/a b/x.db;NoCreat=1"));
    platform::setProgramSetting("database/localDriver", "SQLite3 Other");
    EXPECT_EQ(common::localConnectionString("/x.db"), QString("DRIVER={SQLite3 Other};Database=/x.db;NoCreat=1"));
}

TEST_F(LocalDatabase, OpensAnExistingFile) {
    makeDatabase();
    common::openLocalDatabase(c, path);
    platform::Recordset rs;
    rs.open("SELECT sTeacher FROM classTab", c);
    EXPECT_EQ(rs["sTeacher"].toString(), QString("李老师"));
}

TEST_F(LocalDatabase, FailuresNameThePathAndCreateNothing) {
    EXPECT_EQ(openFailure(), "找不到数据库文件：" + path);
    EXPECT_FALSE(QFile::exists(path));

    QDir().mkpath(path);  // a folder of that name is no file either
    EXPECT_EQ(openFailure(), "找不到数据库文件：" + path);
    // The folder has to go before a plain file can be written under the same name.
    QDir().rmdir(path);

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file now exists, so the error comes from reading its content, yet the path must
        // still end the message.
        f.write(QByteArray(2048, 'x'));
    }
    const QString notDatabase = openFailure();
    EXPECT_TRUE(notDatabase.contains("not a database")) << notDatabase.toStdString();
    EXPECT_TRUE(notDatabase.endsWith("：" + path));
    QFile::remove(path);

    makeDatabase();
    // With a good database in place, only the driver name can make this open fail.
    platform::setProgramSetting("database/localDriver", "No Such SQLite Driver");
    try {
        common::openLocalDatabase(c, path);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isDriverMissing(e)) << e.description().toStdString();
    }
}

}  // namespace
