#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "testsupport/plainreason.h"
#include "testsupport/testdatabase.h"

#include <functional>

#include <QSettings>

using platform::AppError;
using platform::Connection;
using platform::Recordset;

namespace {

class DbLayer : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec("CREATE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY, sName VARCHAR(50), sNote TEXT, fValue DOUBLE)");
        c.open(adminConnectionString(dbName()));
    }
    Connection c;
};

TEST_F(DbLayer, ChineseNameBoundAsParameterFindsItsRow) {
    c.execute("INSERT INTO people (sName, sNote) VALUES (?, ?)", {QString("张喆"), QString("玥 & 'x'")});
    c.execute("INSERT INTO people (sName) VALUES (?)", {QString("李四")});
    Recordset rs;
    rs.open("SELECT id, sName, sNote FROM people WHERE sName = ?", c, {QString("张喆")});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("SNAME").toString(), QString("张喆"));
    EXPECT_EQ(rs["snote"].toString(), QString("玥 & 'x'"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
}

TEST_F(DbLayer, NullIsDistinctFromEmptyText) {
    c.execute("INSERT INTO people (sName, sNote) VALUES (?, ?)", {QString(""), QVariant()});
    Recordset rs;
    rs.open("SELECT sName, sNote FROM people", c);
    EXPECT_FALSE(rs.field("sName").isNull());
    EXPECT_EQ(rs.field("sName").toString(), QString());
    EXPECT_TRUE(rs.field("sNote").isNull());
    EXPECT_EQ(rs.field("sNote").toString(), QString());
}

TEST_F(DbLayer, NumbersAndLongTextsRoundTrip) {
    QString longText(20000, QChar(u'花'));
    c.execute("INSERT INTO people (sName, sNote, fValue) VALUES (?, ?, ?)", {QString("a"), longText, 12.25});
    Recordset rs;
    rs.open("SELECT sNote, fValue, id FROM people", c);
    EXPECT_EQ(rs.field("sNote").toString(), longText);
    EXPECT_EQ(rs.field("fValue").toString(), QString("12.25"));
    EXPECT_EQ(rs.field(2).toString(), QString("1"));
}

TEST_F(DbLayer, CountMoveFirstAndUnknownField) {
    for (int i = 0; i < 5; ++i)
        c.execute("INSERT INTO people (sName) VALUES (?)", {QString::number(i)});
    Recordset rs;
    rs.open("SELECT sName FROM people ORDER BY id", c);
    rs.moveNext();
    EXPECT_EQ(rs.remaining(), 4);
    rs.moveFirst();
    EXPECT_EQ(rs.field("sName").toString(), QString("0"));
    try {
        rs.field("nothere");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 3265);
    }
    rs.close();
    EXPECT_THROW(rs.eof(), AppError);
}

// A field's position by name, as a lookup by name finds it: ignoring case,
// the first of a repeated name; an unknown name fails the same way.
TEST_F(DbLayer, FieldPositionByName) {
    c.execute("INSERT INTO people (sName, fValue) VALUES ('a', 2)");
    Recordset rs;
    rs.open("SELECT id, sName, fValue AS SNAME, fValue FROM people", c);
    EXPECT_EQ(rs.fieldIndex("SNAME"), 1);
    EXPECT_EQ(rs.fieldIndex("fvalue"), 3);
    EXPECT_EQ(rs.field(rs.fieldIndex("sname")).toString(), rs.field("sname").toString());
    try {
        rs.fieldIndex("nothere");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 3265);
        EXPECT_TRUE(e.description().contains("nothere")) << e.description().toStdString();
    }
}

// A call the layer refuses itself: its number and its words in the error
// window, naming the field it concerns.
TEST_F(DbLayer, RefusedCallsAreToldInChinese) {
    c.execute("INSERT INTO people (sName) VALUES ('a')");
    Recordset rs;
    Connection closed;
    struct Case {
        const char* what;
        std::function<void()> call;
        long number;
        QString description;
    } const cases[] = {
        {"opened twice", [&] { rs.open("SELECT sName FROM people", c); }, 3705, "对象打开时，不允许操作。"},
        {"unknown name", [&] { rs.field("nothere"); }, 3265, "在对应所需名称或序数的集合中，未找到项目。（nothere）"},
        {"index past the fields", [&] { rs.field(1); }, 3265, "在对应所需名称或序数的集合中，未找到项目。（1）"},
        {"past the last row", [&] { rs.moveNext(), rs.moveNext(); }, 3021,
         "没有当前记录：已读到记录集的末尾，或者当前记录已被删除。"},
        {"closed recordset", [&] { rs.close(), rs.eof(); }, 3704, "对象关闭时，不允许操作。"},
        {"closed connection", [&] { closed.execute("SELECT 1"); }, 3709, "数据库连接已关闭。"},
        {"commit without a transaction", [&] { c.commit(); }, 3246, "此连接上没有未结束的事务。"},
        {"a second transaction", [&] { c.beginTransaction(), c.beginTransaction(); }, 3246,
         "此连接上已有未结束的事务。"},
    };
    rs.open("SELECT sName FROM people", c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            k.call();
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_EQ(e.description(), k.description);
            EXPECT_TRUE(testsupport::isPlainChinese(e.description(), {"nothere"}));
        }
    }
    c.rollback();
}

TEST_F(DbLayer, FailedStatementKeepsNativeNumberAndState) {
    try {
        c.execute("INSERT INTO nosuchtable VALUES (1)");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 1146);
        EXPECT_EQ(e.sqlState(), QString("42S02"));
        EXPECT_TRUE(e.description().contains("nosuchtable"));
    }
    EXPECT_EQ(c.execute("UPDATE people SET sName = 'x' WHERE id < 0"), 0);
}

TEST_F(DbLayer, AccessDeniedAndMissingDriverAreToldApart) {
    QSettings s(qEnvironmentVariable("VANTO_TESTDB_APP") + "/config/program.ini", QSettings::IniFormat);
    Connection bad;
    try {
        bad.open(QString("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=mysql;UID=vanto;pwd=wrong")
                     .arg(s.value("database/port").toString()));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 1045);
        EXPECT_TRUE(e.description().contains("Access denied for user"));
        EXPECT_FALSE(platform::isDriverMissing(e));
    }
    EXPECT_FALSE(bad.isOpen());
    try {
        bad.open("DRIVER={No Such Driver 9.9};SERVER=127.0.0.1;DATABASE=vanto");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isDriverMissing(e)) << e.description().toStdString();
    }
    bad.close();
    bad.close();
}

// The server ends the connection under the program (as when it is stopped or
// restarted): the statement that meets it fails, saying so with the driver's
// SQLSTATE and number, and the next statement connects again.
TEST_F(DbLayer, ALostConnectionFailsTheStatementAndTheNextOneReconnects) {
    c.execute("INSERT INTO people (sName) VALUES ('a')");
    auto connectionId = [&] {
        Recordset rs;
        rs.open("SELECT CONNECTION_ID()", c);
        return rs.field(0).toString();
    };
    const QString before = connectionId();
    admin().execute("KILL CONNECTION " + QString::number(before.toLongLong()));
    Recordset rs;
    try {
        rs.open("SELECT sName FROM people", c);
        FAIL() << "a lost connection read as " << rs.size() << " rows";
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isConnectionLost(e)) << e.number() << " " << e.sqlState().toStdString();
        // Gone before the statement, lost while reading, or a write on the
        // closed socket: the driver's own number is kept.
        EXPECT_TRUE(e.number() == 2006 || e.number() == 2013 || e.number() == 5014) << e.number();
        EXPECT_TRUE(e.description().startsWith("与数据库服务器的连接已断开（SQLSTATE " + e.sqlState() + "，错误号 " +
                                               QString::number(e.number()) + "）："))
            << e.description().toStdString();
    }
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(c.isLost());
    EXPECT_TRUE(c.isOpen());

    rs.open("SELECT sName FROM people", c);
    EXPECT_EQ(rs.size(), 1);
    EXPECT_FALSE(c.isLost());
    EXPECT_NE(connectionId(), before);
}

TEST_F(DbLayer, WhileTheServerCannotBeReachedEveryStatementSaysTheConnectionIsGone) {
    const QString user = dbName() + "_u";
    exec(QString("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'pw1'").arg(user));
    exec(QString("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'127.0.0.1'").arg(dbName(), user));
    QSettings s(qEnvironmentVariable("VANTO_TESTDB_APP") + "/config/program.ini", QSettings::IniFormat);
    Connection own;
    own.open(QString("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;pwd=pw1")
                 .arg(s.value("database/port").toString(), dbName(), user));
    Recordset rs;
    rs.open("SELECT CONNECTION_ID()", own);
    const QString id = rs.field(0).toString();
    rs.close();
    // The log-on is refused from now on, so connecting again cannot succeed.
    exec(QString("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY 'pw2'").arg(user));
    admin().execute("KILL CONNECTION " + QString::number(id.toLongLong()));

    EXPECT_THROW(own.execute("INSERT INTO people (sName) VALUES ('lost')"), AppError);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            rs.open("SELECT sName FROM people", own);
            FAIL();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 1045);
            EXPECT_EQ(e.source(), QString("Recordset.Open"));
            EXPECT_TRUE(e.description().startsWith("与数据库服务器的连接已断开，重新连接没有成功（SQLSTATE " +
                                                   e.sqlState() + "，错误号 1045）："))
                << e.description().toStdString();
        }
        EXPECT_TRUE(own.isLost());
    }
    exec(QString("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY 'pw1'").arg(user));
    own.execute("INSERT INTO people (sName) VALUES ('back')");
    EXPECT_FALSE(own.isLost());
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sName) FROM people"), QString("back"));
    own.close();
    EXPECT_FALSE(own.isOpen());
    EXPECT_THROW(own.execute("SELECT 1"), AppError);
    exec(QString("DROP USER '%1'@'127.0.0.1'").arg(user));
}

}  // namespace
