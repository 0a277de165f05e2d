#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/testing/connectedtest.h"
#include "common/connect.h"
#include "common/errors.h"
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using testsupport::ScriptedResponder;

namespace {

class ErrorReport : public clinic::testing::ConnectedTest {};

TEST_F(ErrorReport, ReportTextIsBuiltLineByLine) {
    EXPECT_EQ(common::errorReportText("modMain", "mainSub1()", "bad thing", "select 1"),
              QString("在modMain 的 mainSub1()中发生如下错误：\r\n"
                      "[错误描述]bad thing\r\n"
                      "\r\n"
                      "[排除方法] 首先建议点上面的“点击修复数据库”，然后再测试一下。\r\n"
                      "\r\n"
                      "[如果仍出现问题] 则把这段信息以及你们的数据库(在服务器端-〉数据库设置-〉导出数据库（仅数据库，不含儿歌...）)发给我们排除。\r\n"
                      "\r\n"
                      "[相关sql]select 1\r\n"));
    EXPECT_TRUE(common::errorReportText("m", "p()", "d", "").endsWith("\r\n[相关sql]\r\n"));
}

TEST_F(ErrorReport, ReportShowsTheWindowAndClosesTheSharedResultSets) {
    auto& st = clinic::state();
    st.lastSql = "select * from appParamTab";
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    st.dbRecordset2.open(st.lastSql, st.dbConnection);
    ScriptedResponder r;
    QString shown;
    bool topMost = false;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        shown = w->reportText;
        EXPECT_EQ(w->txtErr->toPlainText(), QString(w->reportText).replace("\r\n", "\n"));
        topMost = w->windowFlags() & Qt::WindowStaysOnTopHint;
        w->cmdOK->click();
    });
    common::reportError("it failed", "src", "doIt()", "modPub");
    EXPECT_EQ(shown, common::errorReportText("modPub", "doIt()", "it failed", "select * from appParamTab"));
    EXPECT_TRUE(topMost);
    EXPECT_FALSE(st.dbRecordset.isOpen());
    EXPECT_FALSE(st.dbRecordset2.isOpen());
    st.dbRecordset.open("select 1 as x", st.dbConnection);  // opens normally again
    EXPECT_EQ(st.dbRecordset.field("x").toString(), QString("1"));

    common::reportError("in a box", "src", "p()", "m", false);
    EXPECT_EQ(r.texts(), QStringList{"in a box"});
}

TEST_F(ErrorReport, RepairButtonRepairsEveryTableOnTheServer) {
    exec("INSERT INTO appParamTab VALUES ('a','b')");
    ScriptedResponder r;
    bool closedByRepair = false;
    r.onDialog([&](QDialog* d) {
        qobject_cast<common::frmErr*>(d)->cmdDBR->click();
        closedByRepair = !d->isVisible();
    });
    common::reportError("x", "s", "p()", "m");
    EXPECT_TRUE(closedByRepair);
    EXPECT_EQ(r.texts(), (QStringList{"点“确定”开始修复！", "修复数据库成功，您可以继续使用了！"}));
    EXPECT_TRUE(clinic::state().lastSql.startsWith("repair table"));
    // the tables are still there and readable
    EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab"), QString("b"));
}

TEST_F(ErrorReport, RepairWithoutConnectionSaysSoAndKeepsTheWindow) {
    common::closeDatabase();
    ScriptedResponder r;
    bool stillOpen = false;
    r.onDialog([&](QDialog* d) {
        qobject_cast<common::frmErr*>(d)->cmdDBR->click();
        stillOpen = d->isVisible();
    });
    common::reportError("x", "s", "p()", "m");
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(r.texts().size(), 2);
    EXPECT_TRUE(r.texts()[1].startsWith("修复数据库失败："));
}

TEST_F(ErrorReport, RepairOfADatabaseWithoutTables) {
    exec(QString("DROP DATABASE `%1`").arg(dbName()));
    exec(QString("CREATE DATABASE `%1`").arg(dbName()));
    common::connectDatabase("vanto");
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) { qobject_cast<common::frmErr*>(d)->cmdDBR->click(); });
    common::reportError("x", "s", "p()", "m");
    EXPECT_EQ(r.texts(), (QStringList{"点“确定”开始修复！", "修复数据库成功，您可以继续使用了！"}));
}

}  // namespace

// The error window's controls where they were designed (twips / 15), but
// for what the forms' font needs: the repair button is 300 twips high rather
// than 255, and the note takes the lines its text needs, the report box
// below it moving down and the window growing by as much.
TEST(ErrorWindow, ControlsSitWhereTheyWereDesigned) {
    common::frmErr w;
    const int grow = w.txtErr->y() - 840 / 15;
    EXPECT_GE(grow, 0);
    EXPECT_EQ(w.size(), QSize(6030 / 15, 4635 / 15 + grow));
    EXPECT_EQ(w.cmdDBR->size(), QSize(1575 / 15, 300 / 15));
    EXPECT_EQ(w.cmdDBR->y(), 0);
    EXPECT_EQ(w.txtErr->geometry(), QRect(120 / 15, 840 / 15 + grow, 5655 / 15, 3255 / 15));
    EXPECT_GT(w.txtErr->y(), w.Label1->geometry().bottom());
}
