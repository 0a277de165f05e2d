// The guard of a child's records: which statements it keeps to itself, the
// one lock of card numbers the server takes for one child, and the refusal
// of a writer that goes around it.
#include "common/childrecords/childchange.h"
#include "common/connect.h"
#include "common/childregister.h"
#include "common/dbstate.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include "platform/db/recordset.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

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
        change.apply({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::newChild("X1"), {}, [] {
            common::runChangeStatement("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')");
        });
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
    // A change not committed is put back, and the connection refuses again.
    {
        common::ChildChange change("X1");
        change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::ofChild("X1"));
        common::runChangeStatement("DELETE FROM childsjtab WHERE sNo = 'X1'");
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM childsjtab"), "1");
    EXPECT_THROW(state.dbConnection.execute("DELETE FROM childsjtab"), platform::AppError);
}

// Every statement that names the journal or its copies, sent outside the
// guard through the program's connection and through another it opens to
// the same database (as the error window's repair does), or within a change
// among the writer's own statements: refused before it reaches the server,
// and nothing of the journal and its copies changes.
TEST_F(ChildRecords, EveryWriteOfTheJournalIsRefusedOnEveryConnectionOfTheProgram) {
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')");
    exec("INSERT INTO checkbodysjundotab (sSaveId, id, sNo, iSmallItemID) VALUES ('old', 1, 'X1', 1)");
    exec("INSERT INTO jk_yfjz_undotab (sSaveId, id, sNo, sValue) VALUES ('old', 1, 'X1', '1')");
    const auto journal = [this] {
        QStringList n;
        for (const char* t : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab", "childsjundotab"})
            n << scalar(QString("SELECT COUNT(*) FROM ") + t);
        return n.join('/') + " " + scalar("SELECT COUNT(*) FROM childsjtab");
    };
    const QString before = journal();
    ASSERT_EQ(before, "0/1/1/0 1");
    // Opened as the error window's repair opens its connection, with a wait
    // bound of its own.
    platform::Connection repair;
    repair.open(platform::withAnswerBound(state.dbConnection.connectionString(), common::kTableRebuildAnswerSeconds));
    const char* statements[] = {
        "INSERT INTO checkbodysjsavetab (sSaveId, sNo, sNewNo, dCheckTime, dOldCheckTime, iWhole, sAddedPhoto) "
        "VALUES ('x', 'X1', NULL, NULL, NULL, 1, '')",
        "TRUNCATE jk_yfjz_undotab",
        "truncate table checkbodysjundotab",
        "DELETE FROM jk_yfjz_undotab",
        "update checkbodysjundotab set sValue = '9'",
        "REPLACE INTO `childsjundotab` (sSaveId, id, sNo) VALUES ('x', 1, 'X1')",
        "/*!40101 DELETE FROM checkbodysjundotab */",
        "insert into checkbodysjundotab (sSaveId,id,sNo) select 'x',id,sNo from childsjtab",
        "DROP TABLE jk_yfjz_undotab",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        for (platform::Connection* c : {&state.dbConnection, &repair}) {
            try {
                c->execute(QString::fromUtf8(sql));
                ADD_FAILURE() << (c == &repair ? "the other connection" : "the program's connection") << ": not refused";
            } catch (const platform::AppError& e) {
                EXPECT_TRUE(e.description().contains("只能在保存的保护下修改")) << e.description().toStdString();
            }
        }
        EXPECT_EQ(journal(), before);
    }
    // Reads go through.
    {
        platform::Recordset rs;
        rs.open("SELECT COUNT(*) FROM jk_yfjz_undotab", repair);
        EXPECT_EQ(rs.field(0).toString(), "1");
    }
    // Within a change, among the writer's statements, the same (the change
    // drops the copies no journal row names first).
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        {
            common::ChildChange change("X1");
            ASSERT_FALSE(change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}},
                                      common::ReadRecords::ofChild("X1")));
            EXPECT_THROW(common::runChangeStatement(QString::fromUtf8(sql)), platform::AppError);
            EXPECT_EQ(journal(), "1/0/0/1 1");
        }
        EXPECT_EQ(journal(), "0/0/0/0 1");
    }
}

// A change that does not say what its window read is refused, whichever
// writer makes it (a check-up save or delete, an edit or delete of the
// child, a card change, a registration): nothing is written.
TEST_F(ChildRecords, AChangeThatDoesNotSayWhatItsWindowReadIsRefused) {
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')");
    exec("INSERT INTO checkbodysjtab (sNo, dCheckTime, iSmallItemID, sValue) VALUES ('X1', '2021-03-20', 1, '50')");
    const struct {
        const char* writer;
        common::ChangeScope scope;
    } cases[] = {
        {"check-up save or delete", {common::ChangeScope::Kind::Checkup, "X1", {}, QDate(2021, 3, 20), {}, {}}},
        {"edit or delete of the child", {common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}},
        {"card change", {common::ChangeScope::Kind::WholeChild, "X1", "X9", {}, {}, {}}},
        {"registration", {common::ChangeScope::Kind::WholeChild, "X8", {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        common::ChildChange change(c.scope.cardNo, c.scope.newCardNo);
        ASSERT_TRUE(change.held());
        try {
            change.begin(c.scope, common::ReadRecords());
            ADD_FAILURE() << "not refused";
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(e.description().contains("没有说明本窗口读出了该儿童的哪些记录")) << e.description().toStdString();
        }
        EXPECT_THROW(common::runChangeStatement("DELETE FROM childsjtab"), platform::AppError);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjundotab"), "0");
        EXPECT_EQ(scalar("SELECT CONCAT((SELECT COUNT(*) FROM childsjtab), '/', (SELECT COUNT(*) FROM checkbodysjtab))"),
                  "1/1");
    }
}

// Each spelling of a write of a child's records, sent through the program's
// connection outside a change: refused before it reaches the server, and
// nothing of the three tables changes.
TEST_F(ChildRecords, EverySpellingOfAWriteIsRefusedOutsideAChange) {
    exec("INSERT INTO childsjtab (sNo, sName) VALUES ('X1', 'x')");
    exec("INSERT INTO checkbodysjtab (sNo, iSmallItemID, sValue) VALUES ('X1', 1, '50')");
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES ('X1', '1')");
    const auto sums = [this] {
        return scalar("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM childsjtab), (SELECT COUNT(*) FROM checkbodysjtab), "
                      "(SELECT COUNT(*) FROM jk_yfjz_tab))") +
               " " + scalar("SELECT GROUP_CONCAT(CONCAT_WS(',', sNo, sName)) FROM childsjtab") + " " +
               scalar("SELECT GROUP_CONCAT(CONCAT_WS(',', sNo, sValue)) FROM checkbodysjtab") + " " +
               scalar("SELECT GROUP_CONCAT(CONCAT_WS(',', sNo, sValue)) FROM jk_yfjz_tab");
    };
    const QString before = sums();
    for (const char* sql : {
             "INSERT childsjtab (sNo, sName) VALUES ('X2', 'y')",
             "INSERT LOW_PRIORITY checkbodysjtab SET sNo = 'X2', iSmallItemID = 1",
             "REPLACE childsjtab SET sNo = 'X3', sName = 'z'",
             "/* a note */ UPDATE jk_yfjz_tab SET sValue = '9'",
             "-- a note\nDELETE FROM checkbodysjtab WHERE sNo = 'X1'",
             "insert into/**/checkbodysjtab (sNo, iSmallItemID) values ('X4', 1)",
             "insert into`childsjtab`(sNo) values ('X5')",
             "set statement max_statement_time=10 for delete from childsjtab where sNo = 'X1'",
             "/*!40101 DELETE FROM childsjtab */",
             "/*M!100100 UPDATE jk_yfjz_tab SET sValue = '' */",
             "UPDATE `CHILDSJTAB` SET sName = 'w'",
         }) {
        SCOPED_TRACE(sql);
        try {
            state.dbConnection.execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "not refused";
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(e.description().contains("只能在保存的保护下修改")) << e.description().toStdString();
        }
    }
    EXPECT_EQ(sums(), before);
    // Reads still run.
    platform::Recordset rs;
    rs.open("/* a note */ SELECT sName FROM `childsjtab` WHERE sNo = 'X1'", state.dbConnection);
    EXPECT_EQ(rs.field(0).toString(), "x");
}

// While a change holds a child's lock its session is bounded: the server
// drops a holder that says nothing for DbState::childLockHolderSeconds, and
// the lock with it. The session's own bounds come back once it lets go, and
// while a question is open (no lock held then).
TEST_F(ChildRecords, ASessionHoldingAChildsLockIsDroppedWhenItIsSilent) {
    const auto timeouts = [this] {
        platform::Recordset rs;
        rs.open("SELECT CONCAT_WS(',', @@session.wait_timeout, @@session.net_read_timeout, "
                "@@session.net_write_timeout)",
                state.dbConnection);
        return rs.field(0).toString();
    };
    state.dbConnection.execute("SET SESSION wait_timeout = 28800, net_read_timeout = 30, net_write_timeout = 90");
    const QString own = timeouts();
    ASSERT_EQ(own, "28800,30,90");
    {
        common::ChildChange change("X1", "X2");
        ASSERT_TRUE(change.held());
        EXPECT_EQ(timeouts(), "60,30,60");
        change.pause();
        EXPECT_EQ(timeouts(), own);
        ASSERT_TRUE(change.resume());
        EXPECT_EQ(timeouts(), "60,30,60");
        // The putting back of changes cut short takes locks of its own.
        common::settleChildChanges();
        EXPECT_EQ(timeouts(), "60,30,60");
    }
    EXPECT_EQ(timeouts(), own);

    // The server drops the silent holder, and its lock is free then.
    state.childLockHolderSeconds = 2;
    common::ChildChange change("X1");
    ASSERT_TRUE(change.held());
    const QString lock = common::childLockName("X1");
    EXPECT_EQ(scalar("SELECT IS_FREE_LOCK(?)", {lock}), "0");
    QElapsedTimer waited;
    waited.start();
    while (scalar("SELECT IS_FREE_LOCK(?)", {lock}) != "1" && waited.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_EQ(scalar("SELECT IS_FREE_LOCK(?)", {lock}), "1");
    EXPECT_GE(waited.elapsed(), 1500);
    EXPECT_LT(waited.elapsed(), 5000);
    // Its next statement says the connection is gone, never runs without the lock.
    EXPECT_THROW(change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::nothing()),
                 platform::AppError);
}

// Card numbers that the card-number columns take for one share one lock:
// under their default collation letter case and trailing blanks make no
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
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
            exec(QString("ALTER TABLE %1 MODIFY sNo VARCHAR(30) COLLATE %2 NULL").arg(table, c.collation));
        EXPECT_EQ(common::childLockName(QString::fromUtf8(c.a)) == common::childLockName(QString::fromUtf8(c.b)),
                  c.same);
        // As the server compares the column itself.
        EXPECT_EQ(scalar(QString("SELECT CAST(? AS CHAR) COLLATE %1 = ?").arg(c.collation),
                         {QString::fromUtf8(c.a), QString::fromUtf8(c.b)}),
                  c.same ? "1" : "0");
    }
}

// Where the card-number columns of the three tables collate differently, no
// one key joins every two numbers one of them takes for equal: every child
// shares one lock, and a change still runs.
TEST_F(ChildRecords, CardNumberColumnsThatCollateApartShareOneLockForEveryChild) {
    const QString apart = common::childLockName("C2001");
    EXPECT_NE(apart, common::childLockName("C2002"));
    for (const char* table : {"childsjtab", "jk_yfjz_tab"}) {
        SCOPED_TRACE(table);
        exec(QString("ALTER TABLE %1 MODIFY sNo VARCHAR(30) COLLATE utf8mb4_bin NULL").arg(table));
        EXPECT_EQ(common::childLockName("C2001"), common::childLockName("C2002"));
        EXPECT_EQ(common::childLockName("C2001"), common::childLockName("c2001"));
        {
            common::ChildChange change("C2001");
            EXPECT_TRUE(change.held());
        }
        exec(QString("ALTER TABLE %1 MODIFY sNo VARCHAR(30) COLLATE utf8mb4_general_ci NULL").arg(table));
        EXPECT_EQ(common::childLockName("C2001"), apart);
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
        change.begin({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::ofChild("X1"));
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
    change.apply({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::ofChild("X1"), {}, [] {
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

// The sweep of the photo folder at start-up takes away the photos no row
// names (one left by a program stopped after its change, before it removed
// the photo it replaced; one of a child deleted) and nothing else: not a
// register row's photo, not the photo a change under way replaced (its copy
// names it) or added (its journal row names it), not a file whose name the
// program does not make.
TEST_F(ChildRecords, ThePhotosNoRowNamesGoAndNoOther) {
    const QString folder = common::photoFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kept = "20260101120000000001.jpg", replaced = "20260101120000000002.jpg",
                  added = "20260101120000000003.png", left = "20260101120000000004.jpg",
                  leftToo = "20260101120000000005_1", foreign = "notes.txt", foreignToo = "2026.jpg";
    for (const QString& f : {kept, replaced, added, left, leftToo, foreign, foreignToo}) {
        QFile file(folder + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    {
        common::ChildChange change("X1");
        ASSERT_TRUE(change.held());
        change.apply({common::ChangeScope::Kind::WholeChild, "X1", {}, {}, {}, {}}, common::ReadRecords::newChild("X1"), {}, [&] {
            common::runChangeStatement("INSERT INTO childsjtab (sNo, sName, sPic) VALUES ('X1', 'a', ?), ('X2', 'b', ?)",
                                       {kept, replaced});
        });
    }
    const auto inFolder = [&] {
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        return files.join(',');
    };
    {
        // A change of X2's photo under way.
        common::ChildChange change("X2");
        ASSERT_TRUE(change.held());
        change.begin({common::ChangeScope::Kind::WholeChild, "X2", {}, {}, {}, added}, common::ReadRecords::ofChild("X2"));
        common::runChangeStatement("UPDATE childsjtab SET sPic = ? WHERE sNo = 'X2'", {added});
        EXPECT_EQ(common::sweepPhotos(), 2);
        EXPECT_EQ(inFolder(), QStringList({foreignToo, kept, replaced, added, foreign}).join(','));
    }
    // Put back, the change took its photo away with it; the sweep finds
    // nothing more.
    EXPECT_EQ(scalar("SELECT sPic FROM childsjtab WHERE sNo = 'X2'"), replaced);
    EXPECT_EQ(common::sweepPhotos(), 0);
    EXPECT_EQ(inFolder(), QStringList({foreignToo, kept, replaced, foreign}).join(','));
}

}  // namespace
