#pragma once
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// What the error window showed: its report, its note and whether it offered
// the database repair.
struct ErrorWindowSeen {
    QString report, note;
    bool repairOffered = true;
};

// The next modal window is expected to be the error window: what it shows
// goes into seen (which must outlive it), and it is closed.
inline void onErrorWindow(ScriptedResponder& r, ErrorWindowSeen& seen,
                          std::function<void(common::frmErr*)> alsoCheck = {}) {
    r.onDialog([&seen, alsoCheck](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(w);
        seen.report = w->reportText;
        seen.note = w->Label1->text();
        seen.repairOffered = w->cmdDBR != nullptr;
        if (alsoCheck)
            alsoCheck(w);
        d->reject();
    });
}

// Runs action, which is to show the error window once: what it showed.
inline ErrorWindowSeen errorWindowOf(ScriptedResponder& r, const std::function<void()>& action) {
    ErrorWindowSeen seen;
    onErrorWindow(r, seen);
    const qsizetype windows = r.dialogTitles.size();
    action();
    EXPECT_EQ(r.dialogTitles.size(), windows + 1);
    return seen;
}

// The error windows that a step is to show, in order, each named by the
// first line of its report ("在" + module + " 的 " + procedure +
// "中发生如下错误："): each is read and closed, and one that names another
// place, or another window, fails the test with what it showed.
inline void expectErrorWindows(ScriptedResponder& r, const QStringList& where) {
    for (const QString& place : where)
        r.onDialog([place](QDialog* d) {
            auto* w = qobject_cast<common::frmErr*>(d);
            ASSERT_TRUE(w) << "expected the error window of " << place.toStdString() << ", came "
                           << d->windowTitle().toStdString();
            EXPECT_EQ(w->reportText.section(QStringLiteral("\r\n"), 0, 0), place) << w->reportText.toStdString();
            d->reject();
        });
}

// The error window of a connection to the database server that is gone:
// its report says where (line 1: "在" + module + " 的 " + procedure +
// "中发生如下错误："), that the connection is gone (with "，重新连接没有成功"
// once a new connection was tried and failed), what to do while the server
// is away and the statement last run; nothing of repairing the database or
// sending it to the makers, and no repair button.
inline void expectConnectionGone(const ErrorWindowSeen& seen, const QString& where, bool reconnectFailed,
                                 const QString& lastSql) {
    const QString crlf = QStringLiteral("\r\n");
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_EQ(seen.report.section(crlf, 0, 0), where) << seen.report.toStdString();
    EXPECT_TRUE(seen.report.section(crlf, 1, 1).startsWith(
        reconnectFailed ? QStringLiteral("[错误描述]与数据库服务器的连接已断开，重新连接没有成功（SQLSTATE ")
                        : QStringLiteral("[错误描述]与数据库服务器的连接已断开（SQLSTATE ")))
        << seen.report.toStdString();
    EXPECT_TRUE(seen.report.endsWith(
        crlf + crlf +
        QStringLiteral("[排除方法] 数据库服务器没有在运行，或者正在重新启动。请先启动数据库服务器，或者等它重新启动好，"
                       "然后再做一次刚才的操作：程序会自己重新连接，不用重新启动程序。") +
        crlf + crlf + QStringLiteral("[相关sql]") + lastSql + crlf))
        << seen.report.toStdString();
    EXPECT_EQ(seen.note, QStringLiteral("与数据库服务器的连接断开了，这不是数据库里的数据出了问题。"
                                        "请按下面的方法让数据库服务器运行起来，然后再试一次。"));
    for (const QString& text : {seen.report, seen.note}) {
        EXPECT_FALSE(text.contains(QStringLiteral("修复"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("发给我们"))) << text.toStdString();
    }
}

}  // namespace testsupport
