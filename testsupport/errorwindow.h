#pragma once
#include "common/errors.h"
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// What the error window showed: its report, its note and whether it offered
// the database repair.
struct ErrorWindowSeen {
    QString report, note;
    bool repairOffered = true;
};

// What a label reads on screen: a rich text's characters, its markup left out.
inline QString labelReads(const QLabel* l) {
    if (l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text())))
        return l->text();
    QTextDocument doc;
    doc.setHtml(l->text());
    return doc.toPlainText();
}

// The next modal window is expected to be the error window: what it shows
// goes into seen (which must outlive it), and it is closed.
inline void onErrorWindow(ScriptedResponder& r, ErrorWindowSeen& seen,
                          std::function<void(common::frmErr*)> alsoCheck = {}) {
    r.onDialog([&seen, alsoCheck](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(w);
        seen.report = w->reportText;
        seen.note = labelReads(w->Label1);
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

// What the error window of a connection gone says to do when the server
// answered the new connection and refused it, for each cause.
inline QString refusedRemedy(common::ConnectionGone cause) {
    const QString again = QStringLiteral("然后再做一次刚才的操作：程序会自己重新连接，不用重新启动程序。");
    switch (cause) {
    case common::ConnectionGone::LogOnRefused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是不接受程序的登录：程序设置里的数据库用户或密码"
                              "与服务器上的账户不再相符，例如恢复的备份带来了别的账户。请让管理员把程序设置里的密码"
                              "改成服务器上这个用户现在的密码，或者在服务器上恢复这个用户和它的密码，") +
               again;
    case common::ConnectionGone::DatabaseMissing:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是服务器上没有上面说的数据库，例如幼儿园的数据库"
                              "被删除了或者没有恢复。请先把这个数据库导入或恢复到服务器上，") +
               again;
    case common::ConnectionGone::DatabaseRefused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，也接受了登录，但是不让程序设置里的数据库用户使用上面说的"
                              "数据库：服务器上没有这个数据库（例如幼儿园的数据库被删除了或者没有恢复），或者这个用户"
                              "没有使用它的权限（例如恢复的备份带来了别的账户）。请先把这个数据库导入或恢复到服务器上，"
                              "或者让管理员给这个用户使用它的权限，") +
               again;
    case common::ConnectionGone::Refused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是拒绝了连接，原因是上面服务器说的话。请按这个原因处理"
                              "（例如服务器说连接太多时，等一会儿），") +
               again;
    case common::ConnectionGone::NoServer:
    case common::ConnectionGone::DroppedSilent:
        break;
    }
    ADD_FAILURE() << "no refusal";
    return {};
}

// The error window of a connection to the database server that was lost
// and that the server refused to make again: its report says where, that
// the connection is gone and the server refused it, with the server's
// SQLSTATE, number and words (serverWords), what to do for that cause (not
// to start the server) and the statement last run; the note says that the
// server answered and refused; no repair button.
inline void expectConnectionRefused(const ErrorWindowSeen& seen, const QString& where, common::ConnectionGone cause,
                                    const QString& serverState, long number, const QString& serverWords,
                                    const QString& lastSql) {
    const QString crlf = QStringLiteral("\r\n");
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_EQ(seen.report.section(crlf, 0, 0), where) << seen.report.toStdString();
    const QString description = seen.report.section(crlf, 1, 1);
    EXPECT_TRUE(description.startsWith(
        QStringLiteral("[错误描述]与数据库服务器的连接已断开，重新连接没有成功，数据库服务器拒绝了连接（SQLSTATE %1，错误号 %2）：")
            .arg(serverState)
            .arg(number)))
        << seen.report.toStdString();
    EXPECT_TRUE(description.contains(serverWords)) << seen.report.toStdString();
    EXPECT_TRUE(seen.report.endsWith(crlf + crlf + refusedRemedy(cause) + crlf + crlf + QStringLiteral("[相关sql]") +
                                     lastSql + crlf))
        << seen.report.toStdString();
    EXPECT_EQ(seen.note, QStringLiteral("与数据库服务器的连接断开了。重新连接时数据库服务器回答了，但是拒绝了连接，"
                                        "这不是数据库里的数据出了问题。请按下面的方法处理，然后再试一次。"));
    for (const QString& text : {seen.report, seen.note}) {
        EXPECT_FALSE(text.contains(QStringLiteral("请先启动数据库服务器"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("没有在运行"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("修复"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("发给我们"))) << text.toStdString();
    }
}

}  // namespace testsupport
