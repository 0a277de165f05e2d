#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "testsupport/plainreason.h"
#include "testsupport/testdatabase.h"

#include <functional>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>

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
    // The server's id of the connection c, for killing it.
    QString connectionId() {
        Recordset rs;
        rs.open("SELECT CONNECTION_ID()", c);
        return rs.field(0).toString();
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
// restarted): a statement that may write fails, saying so with the driver's
// SQLSTATE and number, and is not run again, as it may have been done; the
// next statement connects again.
TEST_F(DbLayer, ALostConnectionFailsAWriteAndTheNextStatementReconnects) {
    const QString before = connectionId();
    admin().execute("KILL CONNECTION " + before);
    try {
        c.execute("INSERT INTO people (sName) VALUES ('a')");
        FAIL() << "a write on a lost connection succeeded";
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isConnectionLost(e)) << e.number() << " " << e.sqlState().toStdString();
        // Gone before the statement, lost while reading, or a write on the
        // closed socket: the driver's own number is kept.
        EXPECT_TRUE(e.number() == 2006 || e.number() == 2013 || e.number() == 5014) << e.number();
        EXPECT_TRUE(e.description().startsWith("与数据库服务器的连接已断开（SQLSTATE " + e.sqlState() + "，错误号 " +
                                               QString::number(e.number()) + "）："))
            << e.description().toStdString();
    }
    EXPECT_TRUE(c.isLost());
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM people"), QString("0"));  // not run on a new connection

    c.execute("INSERT INTO people (sName) VALUES ('b')");
    EXPECT_FALSE(c.isLost());
    EXPECT_NE(connectionId(), before);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(sName) FROM people"), QString("b"));
}

// A connection the server let go because the program said nothing on it
// for longer than the session's wait_timeout: the write that finds it lost
// carries how long the program had been silent and the bound it had set;
// one lost at once after an answer carries a short silence.
TEST_F(DbLayer, ALostConnectionCarriesHowLongTheProgramWasSilentBeforeIt) {
    c.execute("SET SESSION wait_timeout = 2");
    c.setSessionIdleBound(2);
    QThread::msleep(3500);
    try {
        c.execute("INSERT INTO people (sName) VALUES ('a')");
        FAIL() << "a write on a connection the server let go succeeded";
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isConnectionLost(e)) << e.number() << " " << e.sqlState().toStdString();
        EXPECT_GE(e.silenceBeforeMs(), 3500);
        EXPECT_LT(e.silenceBeforeMs(), 10000);
        EXPECT_EQ(e.sessionIdleBound(), 2);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM people"), QString("0"));
    // The new connection has the server's own bound again.
    c.execute("INSERT INTO people (sName) VALUES ('b')");
    EXPECT_EQ(c.sessionIdleBound(), 0);

    admin().execute("KILL CONNECTION " + connectionId());
    try {
        c.execute("INSERT INTO people (sName) VALUES ('c')");
        FAIL() << "a write on a lost connection succeeded";
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isConnectionLost(e));
        EXPECT_GE(e.silenceBeforeMs(), 0);
        EXPECT_LT(e.silenceBeforeMs(), 2000);
        EXPECT_EQ(e.sessionIdleBound(), 0);
    }
}

// A read that finds its connection gone (the first statement after a server
// restart) runs once more on a new connection and finds its rows; one that
// depends on what the lost connection did, or holds a lock, fails as a write
// does, and so does any statement inside a transaction.
TEST_F(DbLayer, AReadThatFindsTheConnectionGoneRunsOnceMoreOnANewOne) {
    c.execute("INSERT INTO people (sName) VALUES ('a')");
    const struct Case {
        const char* sql;
        bool transaction;
        bool runAgain;
    } cases[] = {
        {"SELECT sName FROM people WHERE sName = ?", false, true},
        {"SELECT LAST_INSERT_ID() AS id, sName FROM people WHERE sName = ?", false, false},
        {"SELECT sName FROM people WHERE sName = ? FOR UPDATE", false, false},
        {"SELECT sName FROM people WHERE sName = ?", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.sql) + (k.transaction ? " in a transaction" : ""));
        const QString before = connectionId();
        if (k.transaction)
            c.beginTransaction();
        admin().execute("KILL CONNECTION " + before);
        Recordset rs;
        if (k.runAgain) {
            ASSERT_NO_THROW(rs.open(k.sql, c, {QString("a")}));
            EXPECT_EQ(rs.size(), 1);
            EXPECT_EQ(rs.field(rs.fieldCount() - 1).toString(), QString("a"));
            EXPECT_FALSE(c.isLost());
        } else {
            try {
                rs.open(k.sql, c, {QString("a")});
                ADD_FAILURE() << "run again on a new connection";
            } catch (const AppError& e) {
                EXPECT_TRUE(platform::isConnectionLost(e)) << e.description().toStdString();
            }
            EXPECT_TRUE(c.isLost());
            c.rollback();
        }
        EXPECT_NE(connectionId(), before);
    }
}

// A statement that gets no answer within the connection's bound ends as the
// connection lost and says so; the read is not run once more (the server did
// not answer, a second try would wait as long again), and the next statement
// connects again. A scope with a bound of its own runs a longer statement,
// and the connection's own bound comes back after it.
TEST_F(DbLayer, AStatementWithoutAnAnswerWithinTheBoundEndsAsTheConnectionLost) {
    c.open(platform::withAnswerBound(adminConnectionString(dbName()), 2));
    EXPECT_EQ(c.answerSeconds(), 2);
    const QString before = connectionId();
    QElapsedTimer waited;
    waited.start();
    try {
        Recordset rs;
        rs.open("SELECT SLEEP(6) AS s", c);
        FAIL() << "the statement waited past its bound";
    } catch (const AppError& e) {
        EXPECT_TRUE(platform::isConnectionLost(e)) << e.number() << " " << e.sqlState().toStdString();
        EXPECT_TRUE(e.description().startsWith("与数据库服务器的连接已断开：数据库服务器2秒没有回答，程序不再等待（SQLSTATE " +
                                               e.sqlState() + "，错误号 " + QString::number(e.number()) + "）："))
            << e.description().toStdString();
    }
    const qint64 ms = waited.elapsed();
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 3900) << "run once more";
    EXPECT_TRUE(c.lostUnanswered());
    EXPECT_NE(connectionId(), before);
    EXPECT_FALSE(c.isLost());

    const QString bounded = c.connectionString();
    {
        platform::AnswerBound longer(c, 10);
        EXPECT_EQ(c.answerSeconds(), 10);
        Recordset rs;
        rs.open("SELECT SLEEP(3) AS s", c);
        EXPECT_EQ(rs.field(0).toString(), QString("0"));
    }
    EXPECT_EQ(c.connectionString(), bounded);
    EXPECT_EQ(c.answerSeconds(), 2);
    // A connection that answers within the bound is never cut.
    Recordset rs;
    rs.open("SELECT SLEEP(1) AS s", c);
    EXPECT_EQ(rs.field(0).toString(), QString("0"));
}

TEST(AnswerBound, TheBoundReplacesAnyEarlierOneOfTheConnectionString) {
    EXPECT_EQ(platform::withAnswerBound("DRIVER={X};SERVER=h;read_timeout=5;PWD=a=b;Write_Timeout = 7", 60),
              QString("DRIVER={X};SERVER=h;PWD=a=b;READ_TIMEOUT=60;WRITE_TIMEOUT=60"));
    EXPECT_EQ(platform::withAnswerBound("DRIVER={X};SERVER=h;", 3),
              QString("DRIVER={X};SERVER=h;READ_TIMEOUT=3;WRITE_TIMEOUT=3"));
}

// Which statements a lost connection may run once more: a single plain
// read, told from the statement's words outside quotes.
TEST(RetryableRead, OnlyAPlainReadIsRunAgain) {
    const struct Case {
        const char* sql;
        bool read;
    } cases[] = {
        {"select sName,iSex,sTel,dBirthday,sCMB2 from childsjtab where id<>0 and sNo=?", true},
        {"SELECT COUNT(*) AS iCount FROM checkbodysjtab", true},
        {"  (select a from t) union (select b from u)", true},
        {"show tables", true},
        {"select iUpdate, `update`, 'insert into x; @y' from foodtab_new", true},
        {"select 'it''s', \"a\\\"b\" from t", true},
        {"insert into t values (?)", false},
        {"update t set a=1", false},
        {"delete from t", false},
        {"replace into t values (1)", false},
        {"call p()", false},
        {"with x as (select 1) select * from x", false},
        {"select a into @x from t", false},
        {"select a from t into outfile '/tmp/x'", false},
        {"select a from t for update", false},
        {"select a from t lock in share mode", false},
        {"select LAST_INSERT_ID() as id", false},
        {"select found_rows()", false},
        {"select @@identity", false},
        {"select nextval(s)", false},
        {"select next value for s", false},
        {"select get_lock('x', 1)", false},
        {"select 1; delete from t", false},
        {"select 1 -- x", false},
        {"/* x */ select 1", false},
        {"select 1 # x", false},
        {"select 'unclosed", false},
        {"", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(platform::isRetryableRead(QString::fromUtf8(k.sql)), k.read) << k.sql;
}

// The connection is lost, and when the program connects again the server
// answers and refuses: a password or a user that a restore changed, a
// database that was dropped or that the user may no longer use, an account
// locked. Every statement says what the server said, with its number and
// SQLSTATE, as a lost connection that the next statement tries again; the
// read that found the connection gone too, as its second try met the
// refusal; a write is not run. Once the cause is mended, the first
// statement goes through.
TEST_F(DbLayer, AReconnectTheServerRefusesSaysWhatTheServerSaidUntilTheCauseIsMended) {
    const QString user = dbName() + "_u";
    const QString db = dbName() + "_kg";
    const QString account = QString("'%1'@'127.0.0.1'").arg(user);
    const auto grant = [&] { exec(QString("GRANT ALL PRIVILEGES ON `%1`.* TO %2").arg(db, account)); };
    const auto makeDatabase = [&] {
        exec(QString("CREATE DATABASE `%1`").arg(db));
        exec(QString("CREATE TABLE `%1`.people (sName VARCHAR(50))").arg(db));
    };
    const auto dropBoth = qScopeGuard([&] {
        try {
            exec("DROP USER IF EXISTS " + account);
            exec(QString("DROP DATABASE IF EXISTS `%1`").arg(db));
        } catch (const AppError&) {
        }
    });
    exec(QString("CREATE USER %1 IDENTIFIED BY 'pw1'").arg(account));
    grant();
    makeDatabase();
    const struct Case {
        const char* what;
        std::function<void()> cause, mend;
        long number;
        const char* serverState;
        const char* serverWords;
    } cases[] = {
        {"password changed", [&] { exec(QString("ALTER USER %1 IDENTIFIED BY 'pw2'").arg(account)); },
         [&] { exec(QString("ALTER USER %1 IDENTIFIED BY 'pw1'").arg(account)); }, 1045, "28000",
         "Access denied for user"},
        {"user dropped", [&] { exec("DROP USER " + account); },
         [&] {
             exec(QString("CREATE USER %1 IDENTIFIED BY 'pw1'").arg(account));
             grant();
         },
         1045, "28000", "Access denied for user"},
        {"database dropped", [&] { exec(QString("DROP DATABASE `%1`").arg(db)); }, makeDatabase, 1049, "42000",
         "Unknown database"},
        {"database no longer granted",
         [&] { exec(QString("REVOKE ALL PRIVILEGES ON `%1`.* FROM %2").arg(db, account)); }, grant, 1044, "42000",
         "Access denied for user"},
        // One of MariaDB's numbers above the client library's.
        {"account locked", [&] { exec(QString("ALTER USER %1 ACCOUNT LOCK").arg(account)); },
         [&] { exec(QString("ALTER USER %1 ACCOUNT UNLOCK").arg(account)); }, 4151, "HY000", "this account is locked"},
    };
    QSettings s(qEnvironmentVariable("VANTO_TESTDB_APP") + "/config/program.ini", QSettings::IniFormat);
    Connection own;
    own.open(QString("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;pwd=pw1")
                 .arg(s.value("database/port").toString(), db, user));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Recordset rs;
        rs.open("SELECT CONNECTION_ID()", own);
        const QString id = rs.field(0).toString();
        rs.close();
        k.cause();
        admin().execute("KILL CONNECTION " + QString::number(id.toLongLong()));

        const auto expectRefused = [&](const std::function<void()>& statement, const char* source) {
            try {
                statement();
                ADD_FAILURE() << "ran on a refused connection";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), k.number);
                EXPECT_EQ(e.source(), QString(source));
                EXPECT_EQ(e.sqlState(), QString("08004"));
                EXPECT_TRUE(e.description().startsWith(
                    QString("与数据库服务器的连接已断开，重新连接没有成功，数据库服务器拒绝了连接（SQLSTATE %1，错误号 %2）：")
                        .arg(k.serverState)
                        .arg(k.number)))
                    << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(k.serverWords)) << e.description().toStdString();
                EXPECT_TRUE(platform::isConnectionLost(e));
                EXPECT_TRUE(platform::isConnectionRefused(e));
            }
            EXPECT_TRUE(own.isLost());
            EXPECT_TRUE(own.isOpen());
        };
        // The read that finds the connection gone, and its second try.
        expectRefused([&] { rs.open("SELECT sName FROM people", own); }, "Recordset.Open");
        expectRefused([&] { own.execute("INSERT INTO people (sName) VALUES ('lost')"); }, "Connection.Execute");
        expectRefused([&] { rs.open("SELECT sName FROM people", own); }, "Recordset.Open");

        k.mend();
        own.execute("INSERT INTO people (sName) VALUES (?)", {QString(k.what)});
        EXPECT_FALSE(own.isLost());
        EXPECT_EQ(scalar(QString("SELECT GROUP_CONCAT(sName) FROM `%1`.people").arg(db)), QString(k.what));
        exec(QString("DELETE FROM `%1`.people").arg(db));
    }
    own.close();
    EXPECT_FALSE(own.isOpen());
    EXPECT_THROW(own.execute("SELECT 1"), AppError);
}

}  // namespace
