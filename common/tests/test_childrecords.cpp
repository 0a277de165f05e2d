// The guard of a child's records: which statements it keeps to itself, the
// one lock of card numbers the server takes for one child, and the refusal
// of a writer that goes around it.
#include "common/childrecords.h"
#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ChildRecordsWriters, AreTheStatementsThatWriteTheTablesOfAChildsRecords) {
    const struct {
        const char* sql;
        bool writes;
    } cases[] = {
        {"insert into checkbodysjtab (dCheckTime,sNo) values (?,?)", true},
        {"INSERT  INTO `childsjtab`(sNo) VALUES (?)", true},
        {"insert ignore into jk_yfjz_tab (sNo,sValue) values (?,?)", true},
        {"replace into childsjtab (sNo) values (?)", true},
        {" UPDATE jk_yfjz_tab SET sValue = ? WHERE sNo = ?", true},
        {"update childsjtab c join checkbodysjtab k on k.sNo = c.sNo set c.sName = ?", true},
        {"delete from checkbodysjtab where iSmallItemID = ?", true},
        {"DELETE c FROM checkbodysjtab c JOIN childsjtab s ON s.sNo = c.sNo WHERE c.sNo = ?", true},
        {"truncate table childsjtab", true},
        // The journal and its copies, and what only reads those tables.
        {"insert into checkbodysjundotab (sSaveId,id) select ?,id from checkbodysjtab where sNo=?", false},
        {"insert into childsjundotab (sSaveId,id,sNo) select ?,id,sNo from childsjtab where sNo=?", false},
        {"delete from jk_yfjz_undotab where sSaveId=?", false},
        {"update checkBodySmallItemTab set sName=? where id=?", false},
        {"select sNo from childsjtab where sNo=?", false},
        {"delete from sj where id=?", false},
        {"insert into childsjtabcopy (sNo) values (?)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::writesChildRecords(QString::fromUtf8(c.sql)), c.writes) << c.sql;
}

class ChildRecords : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DatabaseTest::SetUp());
        common::setDbState(&state);
        state.dbConnection.open(adminConnectionString(dbName()));
        state.serverDbName = dbName();
    }
    void TearDown() override {
        state.dbConnection.close();
        common::setDbState(nullptr);
        DatabaseTest::TearDown();
    }
    common::DbState state;
};

// A writer that does not go through a change is refused before anything is
// sent; within a change whose journal row is written it writes.
TEST_F(ChildRecords, AWriterAroundTheGuardIsRefusedAndStoresNothing) {
    for (const char* sql : {"INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')",
                            "INSERT INTO checkbodysjtab (sNo, iSmallItemID) VALUES ('X1', 1)",
                            "INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES ('X1', '1')"}) {
        SCOPED_TRACE(sql);
        try {
            state.dbConnection.execute(QString::fromLatin1(sql));
            ADD_FAILURE() << "not refused";
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(e.description().contains("只能在保存的保护下修改")) << e.description().toStdString();
        }
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab") + scalar("SELECT COUNT(*) FROM checkbodysjtab") +
                  scalar("SELECT COUNT(*) FROM jk_yfjz_tab"),
              "000");
    {
        common::ChildChange change("X1");
        ASSERT_TRUE(change.held());
        change.apply({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, [] {
            common::runChangeStatement("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')");
        });
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
    // A change not committed is put back, and the connection refuses again.
    {
        common::ChildChange change("X1");
        change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}});
        common::runChangeStatement("DELETE FROM childsjtab WHERE sNo = 'X1'");
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab"), "1");
    EXPECT_THROW(state.dbConnection.execute("DELETE FROM childsjtab"), platform::AppError);
}

// Card numbers that the check-up table's column takes for one share one
// lock: under its default collation letter case and trailing blanks make no
// other child; under a binary one they do.
TEST_F(ChildRecords, CardNumbersTheServerTakesForOneChildShareOneLock) {
    const struct {
        const char* collation;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"utf8mb4_general_ci", "C2001", "c2001", true},
        {"utf8mb4_general_ci", "C2001", "C2001 ", true},
        {"utf8mb4_general_ci", "C2001", "C2002", false},
        {"utf8mb4_general_ci", "吴九", "吴九", true},
        {"utf8mb4_bin", "C2001", "c2001", false},
        {"utf8mb4_bin", "C2001", "C2001 ", true},
        {"utf8mb4_nopad_bin", "C2001", "C2001 ", false},
        {"utf8mb4_unicode_ci", "C2001", "c2001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.collation) + " " + c.a + "|" + c.b);
        exec(QString("ALTER TABLE checkbodysjtab MODIFY sNo VARCHAR(30) COLLATE %1 NULL").arg(c.collation));
        EXPECT_EQ(common::childLockName(QString::fromUtf8(c.a)) == common::childLockName(QString::fromUtf8(c.b)),
                  c.same);
        // As the server compares the column itself.
        EXPECT_EQ(scalar(QString("SELECT CAST(? AS CHAR) COLLATE %1 = ?").arg(c.collation),
                         {QString::fromUtf8(c.a), QString::fromUtf8(c.b)}),
                  c.same ? "1" : "0");
    }
}

// Records, at each window, whether another program could take the child's
// lock while the window is open.
class LockWatchingResponder : public testsupport::ScriptedResponder {
public:
    LockWatchingResponder(platform::Connection& other, const QString& lock) : other_(other), lock_(lock) {
        allowHeldAtWindow();
    }
    QStringList freeAtWindow;

    platform::ui::Answer message(const platform::ui::Message& m) override {
        note();
        return ScriptedResponder::message(m);
    }
    QString input(const QString& prompt, const QString& title, const QString& value) override {
        note();
        return ScriptedResponder::input(prompt, title, value);
    }
    QString fileName(const platform::ui::FileRequest& request) override {
        note();
        return ScriptedResponder::fileName(request);
    }
    void dialogShown(QDialog* dialog) override {
        note();
        ScriptedResponder::dialogShown(dialog);
    }

private:
    void note() {
        platform::Recordset rs;
        rs.open("SELECT IS_FREE_LOCK(?)", other_, {lock_});
        freeAtWindow << rs.field(0).toString();
    }
    platform::Connection& other_;
    QString lock_;
};

// Every kind of window the program opens, opened in the middle of a change
// of a child: before it opens, the child's lock is let go and the change
// put back (the child's row as it was, no journal row left); the change
// stores nothing after it, and the test's responder is told.
TEST_F(ChildRecords, AWindowOpenedWhileAChildsLockIsHeldFindsTheLockFreeAndTheChangePutBack) {
    const std::pair<const char*, std::function<void()>> windows[] = {
        {"message", [] { platform::ui::message("请稍候"); }},
        {"question",
         [] { platform::ui::message("是否继续？", platform::ui::Buttons::YesNo, "重要提示"); }},
        {"input box", [] { platform::ui::inputBox("数量"); }},
        {"file dialog", [] { platform::ui::openFileName(nullptr, "选择", "*.*"); }},
        {"modal window",
         [] {
             QDialog d;
             d.setWindowTitle("错误报告");
             platform::ui::execDialog(d);
         }},
    };
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', '王小明')");
    platform::Connection other;
    other.open(adminConnectionString(dbName()));
    const QString lock = common::childLockName("X1");
    for (const auto& [kind, open] : windows) {
        SCOPED_TRACE(kind);
        LockWatchingResponder r(other, lock);
        common::ChildChange change("X1");
        ASSERT_TRUE(change.held());
        ASSERT_TRUE(change.lockRegisterEntry("王小明", QDate(2020, 1, 15)));
        change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}});
        common::runChangeStatement("UPDATE childsjtab SET sName = '李四' WHERE sNo = 'X1'");
        open();
        EXPECT_EQ(r.freeAtWindow, QStringList{"1"});
        ASSERT_EQ(r.heldAtWindows.size(), 1);
        EXPECT_TRUE(r.heldAtWindows[0].contains("X1")) << r.heldAtWindows[0].toStdString();
        EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = 'X1'"), "王小明");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
        EXPECT_EQ(scalar("SELECT IS_FREE_LOCK(?)", {common::registerEntryLockName("王小明", QDate(2020, 1, 15))}), "1");
        // Nothing of the change runs after the window.
        EXPECT_THROW(common::runChangeStatement("UPDATE childsjtab SET sName = '李四' WHERE sNo = 'X1'"),
                     platform::AppError);
        EXPECT_THROW(change.commit(), platform::AppError);
        EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = 'X1'"), "王小明");
    }
    // Paused for a question, a change holds nothing: the window is no fault.
    LockWatchingResponder r(other, lock);
    common::ChildChange change("X1");
    change.pause();
    platform::ui::message("是否覆盖？", platform::ui::Buttons::YesNo);
    EXPECT_EQ(r.freeAtWindow, QStringList{"1"});
    EXPECT_TRUE(r.heldAtWindows.isEmpty());
    ASSERT_TRUE(change.resume());
    change.apply({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, [] {
        common::runChangeStatement("UPDATE childsjtab SET sName = '李四' WHERE sNo = 'X1'");
    });
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = 'X1'"), "李四");
}

// A name and birthday that the register's name column takes for one share
// one lock, whatever the card number; another birthday is another lock.
TEST_F(ChildRecords, NamesTheRegisterTakesForOneWithOneBirthdayShareOneLock) {
    const QDate born(2020, 1, 15);
    const struct {
        const char* collation;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"utf8mb4_general_ci", "王小明", "王小明", true},
        {"utf8mb4_general_ci", "Li Ming", "li ming", true},
        {"utf8mb4_general_ci", "王小明", "王小明 ", true},
        {"utf8mb4_general_ci", "王小明", "王小鸣", false},
        {"utf8mb4_bin", "Li Ming", "li ming", false},
        {"utf8mb4_nopad_bin", "王小明", "王小明 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.collation) + " " + c.a + "|" + c.b);
        exec(QString("ALTER TABLE childsjtab MODIFY sName VARCHAR(50) COLLATE %1 NULL").arg(c.collation));
        EXPECT_EQ(common::registerEntryLockName(QString::fromUtf8(c.a), born) ==
                      common::registerEntryLockName(QString::fromUtf8(c.b), born),
                  c.same);
        // As the server compares the column itself.
        EXPECT_EQ(scalar(QString("SELECT CAST(? AS CHAR) COLLATE %1 = ?").arg(c.collation),
                         {QString::fromUtf8(c.a), QString::fromUtf8(c.b)}),
                  c.same ? "1" : "0");
    }
    EXPECT_NE(common::registerEntryLockName("王小明", born), common::registerEntryLockName("王小明", born.addDays(1)));
    // Held by one program, another's waits for it and gives up.
    exec("ALTER TABLE childsjtab MODIFY sName VARCHAR(50) COLLATE utf8mb4_general_ci NULL");
    platform::Connection other;
    other.open(adminConnectionString(dbName()));
    common::ChildChange change("X1");
    ASSERT_TRUE(change.lockRegisterEntry("王小明", born));
    platform::Recordset rs;
    rs.open("SELECT GET_LOCK(?, 0)", other, {common::registerEntryLockName("王小明 ", born)});
    EXPECT_EQ(rs.field(0).toString(), "0");
}

// Where a child named by a change is, as the change reads it under its lock:
// by the register rows the window read (their ids), or, with none read, by
// the card number alone. The card number is compared as the server compares
// it.
TEST_F(ChildRecords, AChildMovedOrDeletedSinceItsRowsWereReadIsToldApart) {
    exec("INSERT INTO childsjtab (id, sNo, sName) VALUES (1, 'X1', 'a'), (2, 'X2', 'b'), (3, 'X2', 'b2'), "
         "(4, 'X9', 'c'), (5, 'X5', 'new')");
    using State = common::ChildWhereabouts::State;
    const struct {
        const char* what;
        const char* cardNo;
        QList<qint64> read;
        State state;
        const char* movedTo;
        bool numberTaken;
        const char* reason;
    } cases[] = {
        {"there", "X1", {1}, State::There, "", false, ""},
        {"there, as the server compares", "x1 ", {1}, State::There, "", false, ""},
        {"one of two rows read still there", "X2", {2, 3}, State::There, "", false, ""},
        {"nothing read, number registered", "X2", {}, State::There, "", false, ""},
        {"moved", "X8", {4}, State::Moved, "X9", false, "该儿童已在别处换卡或补卡，编(卡)号已由“X8”改为“X9”。"},
        {"deleted", "X7", {7}, State::Deleted, "", false, "该儿童的档案已在别处删除。"},
        {"deleted, another child registered under the number", "X5", {6}, State::Deleted, "", true,
         "该儿童的档案已在别处删除，编(卡)号“X5”现在是另一个儿童的。"},
        {"nothing read, nothing registered", "X6", {}, State::NeverRegistered, "", false,
         "编(卡)号“X6”下没有儿童档案。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const common::ChildWhereabouts where = common::childWhereabouts(QString::fromUtf8(c.cardNo), c.read);
        EXPECT_EQ(where.state, c.state);
        EXPECT_EQ(where.gone(), c.state != State::There);
        EXPECT_EQ(where.movedTo, QString::fromUtf8(c.movedTo));
        EXPECT_EQ(where.numberTaken, c.numberTaken);
        EXPECT_EQ(where.reason(), QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(common::registerRowIds("X2"), (QList<qint64>{2, 3}));
    EXPECT_TRUE(common::registerRowIds("X6").isEmpty());
}

}  // namespace
