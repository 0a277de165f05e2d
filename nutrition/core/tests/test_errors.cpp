/*
 * Checks how reportError tells the user of a failure and what it leaves behind. Its last argument
 * picks the form: -1 opens the error window with the full report, the other flags tried show only
 * the description in a message box. In both forms the three shared recordsets of the program state
 * must be closed afterwards, which is why the tests open them first.
 */
#include "common/frmErr.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/state.h"
#include "platform/settings/appfolder.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::ScriptedResponder;

namespace {

// The fixed closing part of the report text, placed between the description and the SQL.
const char* const tail =
    "[如果仍出现问题] 则把这段信息以及你们的数据库(在服务器端-〉数据库设置-〉导出数据库（仅数据库，不含儿歌...）)发给我们排除。\r\n"
    "\r\n";

class ReportError : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        nutrition::resetState();
        platform::setProgramSetting("support/email", "help@example.org");
        auto& st = nutrition::state();
        st.dbConnection.open(adminConnectionString(dbName()));
    }
    void TearDown() override {
        // The state holds an open connection to the test database, so it is replaced before the
        // base class takes that database down.
        nutrition::resetState();
        DatabaseTest::TearDown();
    }
    // Opens the three recordsets on one connection, so that anyOpen can tell afterwards whether a
    // single one was missed.
    void openAll() {
        auto& st = nutrition::state();
        st.dbRecordset.open("select 1", st.dbConnection);
        st.dbRecordset2.open("select 2", st.dbConnection);
        st.dbRecordset3.open("select 3", st.dbConnection);
    }
    bool anyOpen() {
        auto& st = nutrition::state();
        return st.dbRecordset.isOpen() || st.dbRecordset2.isOpen() || st.dbRecordset3.isOpen();
    }
};

TEST_F(ReportError, TheWindowShowsTheWholeReportWithoutRepair) {
    // With an empty last SQL the "[相关sql]" line is still there, just with nothing after it.
    struct Case {
        const char* lastSql;
    } cases[] = {{"select * from foodtab_new where id=3"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastSql);
        nutrition::state().lastSql = QString::fromUtf8(c.lastSql);
        openAll();
        ScriptedResponder r;
        QString text, note, shown;
        bool repairButton = true;
        r.onDialog([&](QDialog* d) {
            auto* w = qobject_cast<common::frmErr*>(d);
            ASSERT_TRUE(w);
            text = w->reportText;
            shown = w->txtErr->toPlainText();
            note = w->Label1->text();
            // The repair button must be absent both as the window's member and as a child widget
            // of that name.
            repairButton = w->cmdDBR != nullptr || !w->findChildren<QPushButton*>("cmdDBR").isEmpty();
        });
        nutrition::reportError("无效的过程调用", "src", "getFoodSort()", "mod_yy_sw", -1);
        EXPECT_EQ(text, QString("在mod_yy_sw 的 getFoodSort()中发生如下错误：\r\n"
                                "[错误描述]无效的过程调用\r\n"
                                "\r\n"
                                "\r\n"
                                "\r\n") +
                            tail + "[相关sql]" + c.lastSql + "\r\n");
        EXPECT_TRUE(shown.contains("[错误描述]无效的过程调用"));
        EXPECT_EQ(note, "发生一个小错误，请把下面的错误信息以及数据库发给我们，我们将帮您排除，我们的电子邮件：help@example.org");
        EXPECT_FALSE(repairButton);
        EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
        EXPECT_TRUE(r.texts().isEmpty());
        EXPECT_FALSE(anyOpen());
    }
}

TEST_F(ReportError, OtherFlagsShowTheDescriptionInAMessageBox) {
    // -2 shows that -1 is one special value and not the sign for a whole negative range.
    for (int flag : {0, 1, -2}) {
        SCOPED_TRACE(flag);
        openAll();
        ScriptedResponder r;
        nutrition::reportError("出错了", "src", "addOrUpdateFood()", "mod_yy_sw", flag);
        EXPECT_EQ(r.texts(), QStringList{"出错了"});
        EXPECT_TRUE(r.dialogTitles.isEmpty());
        EXPECT_FALSE(anyOpen());
    }
}

// Without openAll the recordsets were never opened; closing them must not raise a second message
// on top of the first.
TEST_F(ReportError, NothingOpenClosesNothingAndReportsNothingMore) {
    ScriptedResponder r;
    nutrition::reportError("出错了", "src", "p()", "m", 0);
    EXPECT_EQ(r.texts(), QStringList{"出错了"});
    EXPECT_FALSE(anyOpen());
}

}  // namespace
