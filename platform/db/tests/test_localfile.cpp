#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::AppError;
using platform::Connection;
using platform::Recordset;
using platform::Transaction;

namespace {

// The programs' local files are SQLite files reached through the SQLite ODBC
// driver, on the same layer as the server's database.
class LocalFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        c.open(connectionString(path, false));
        c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, sName varchar(50) COLLATE NOCASE, dDay text)");
    }
    static QString connectionString(const QString& file, bool noCreate) {
        return "DRIVER={SQLite3};Database=" + file + (noCreate ? ";NoCreat=1" : "");
    }
    int rows() {
        Recordset rs;
        rs.open("SELECT count(*) AS n FROM t", c);
        return rs["n"].toString().toInt();
    }
    QTemporaryDir dir;
    QString path = dir.path() + "/local.db";
    Connection c;
};

TEST_F(LocalFile, TextsBoundAndWrittenInTheStatementRoundTrip) {
    c.execute("INSERT INTO t (sName, dDay) VALUES ('张喆 literal', '2005-03-04')");
    c.execute("INSERT INTO t (sName, dDay) VALUES (?, ?)", {QString("王堃玥 & 'x'"), QDate(2005, 3, 4)});
    c.execute("INSERT INTO t (sName, dDay) VALUES (?, ?)", {QString(""), QVariant()});
    Recordset rs;
    rs.open("SELECT id, sName, dDay, length(sName) AS n FROM t WHERE sName = ?", c, {QString("王堃玥 & 'x'")});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs["id"].toString(), QString("2"));
    EXPECT_EQ(rs["DDAY"].toString(), QString("2005-03-04"));
    EXPECT_EQ(rs["n"].toString(), QString("9"));  // characters, not bytes
    rs.close();
    rs.open("SELECT sName FROM t WHERE sName = ?", c, {QString("张喆 LITERAL")});
    EXPECT_EQ(rs.size(), 1);  // NOCASE folds Latin letters
    rs.close();
    rs.open("SELECT sName, dDay FROM t WHERE id = 3", c);
    EXPECT_FALSE(rs["sName"].isNull());
    EXPECT_TRUE(rs["dDay"].isNull());
}

TEST_F(LocalFile, NoCreatRefusesAMissingFileAndMakesNone) {
    const QString missing = dir.path() + "/missing.db";
    Connection other;
    EXPECT_THROW(other.open(connectionString(missing, true)), AppError);
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(QFile::exists(missing));
    other.open(connectionString(path, true));
    Recordset rs;
    rs.open("SELECT count(*) AS n FROM t", other);
    EXPECT_EQ(rs["n"].toString(), QString("0"));
}

TEST_F(LocalFile, TransactionStandsOnlyWhenCommitted) {
    c.execute("INSERT INTO t (sName) VALUES ('a')");
    {
        Transaction tx(c);
        c.execute("DELETE FROM t");
        c.execute("INSERT INTO t (sName) VALUES ('b')");
        EXPECT_EQ(rows(), 1);
        // left without commit
    }
    EXPECT_FALSE(c.inTransaction());
    Recordset rs;
    rs.open("SELECT sName FROM t", c);
    EXPECT_EQ(rs["sName"].toString(), QString("a"));
    rs.close();

    try {
        Transaction tx(c);
        c.execute("DELETE FROM t");
        c.execute("INSERT INTO nosuchtable VALUES (1)");
        tx.commit();
        FAIL();
    } catch (const AppError&) {
    }
    EXPECT_EQ(rows(), 1);

    {
        Transaction tx(c);
        c.execute("DELETE FROM t");
        c.execute("INSERT INTO t (sName) VALUES ('c'), ('d')");
        tx.commit();
    }
    EXPECT_EQ(rows(), 2);
    // Statements stand one by one again, and another connection sees them.
    c.execute("INSERT INTO t (sName) VALUES ('e')");
    Connection other;
    other.open(connectionString(path, true));
    rs.open("SELECT count(*) AS n FROM t", other);
    EXPECT_EQ(rs["n"].toString(), QString("3"));
}

TEST_F(LocalFile, TransactionsDoNotNestAndCloseRollsBack) {
    c.beginTransaction();
    EXPECT_THROW(c.beginTransaction(), AppError);
    c.execute("INSERT INTO t (sName) VALUES ('a')");
    c.close();
    EXPECT_FALSE(c.inTransaction());
    EXPECT_THROW(c.commit(), AppError);
    c.open(connectionString(path, true));
    EXPECT_EQ(rows(), 0);
    c.rollback();  // nothing open: nothing happens
}

}  // namespace
