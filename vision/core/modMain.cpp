/*
 * Starts the program: reads the logged-on user, connects to the central database, checks the
 * user's right, opens the local file and hands over to afterConnectInit. The steps share one
 * VisionState, whose single recordset is closed and reopened for each query. An AppError from any
 * step after the user name is read ends up in startupFailed, which picks the message and ends the
 * program.
 */
#include "vision/core/modMain.h"

#include "common/connect.h"
#include "common/rights.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/frmMain.h"
#include "vision/core/localtables.h"
#include "vision/core/state.h"

namespace vision {

using platform::AppError;

namespace {

// True when part occurs in text, ignoring case, at its second character or
// later; an occurrence at the very start alone does not count.
bool containsAfterFirst(const QString& text, const QString& part) {
    // The search begins at index 1, so "oleaut32" contains "leaut" (found at 1), while a text that
    // merely starts with "leaut" gives -1 and false.
    return text.indexOf(part, 1, Qt::CaseInsensitive) > 0;
}

void startLocalDriverInstaller() {
    QStringList cmd = platform::programCommand(QStringLiteral("commands/localDriverInstaller"));
    // Without a configured command the installer in the install folder is started, with no
    // arguments. In a configured one the first entry is the program and the rest are its
    // arguments.
    if (cmd.isEmpty())
        cmd << platform::appFolder() + QStringLiteral("/ocx/install-sqlite-odbc-driver");
    const QString program = cmd.takeFirst();
    platform::shell::start(program, cmd, platform::shell::Show::Normal);
}

void endWith(const QString& message) {
    platform::ui::message(message);
    platform::ui::endProgram();
}

void readCompanyName() {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    while (!st.dbRecordset.eof()) {
        // The names are compared here, ignoring case, and the loop runs on after a match, so the
        // last sCompany row wins.
        if (st.dbRecordset.field(QStringLiteral("sParamName"))
                .toString()
                .compare(QLatin1String("sCompany"), Qt::CaseInsensitive) == 0)
            st.companyName = st.dbRecordset.field(QStringLiteral("sParamValue")).toString();
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    if (st.companyName.isEmpty())
        st.companyName = QStringLiteral("沐城市妇幼保健院");
}

void checkUser() {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select sName,sPopedom from xx_lsxx where sName=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {st.currentUser});
    if (st.dbRecordset.eof()) {
        st.dbRecordset.close();
        endWith(QStringLiteral("非正常登录--未指导指定用户！"));
    }
    st.userRights = st.dbRecordset.field(QStringLiteral("sPopedom")).toString();
    // The override has to come before the getRight call below, which judges by userRights.
    if (common::fullRightsUser(st.currentUser))
        st.userRights = common::fullRights;
    if (common::getRight(QStringLiteral("sj_sl"), 2, QString(), st.userRights) != 1) {
        st.dbRecordset.close();
        endWith(QStringLiteral("您无操作此功能之权限！"));
    }
    st.dbRecordset.close();
}

// What ends a failed start-up. Only a missing SQLite driver offers the
// driver's installer: any other failure, also one whose text happens to hold
// "access", is told as it is.
void startupFailed(const AppError& e) {
    VisionState& st = state();
    const QString d = e.description();
    // This test comes first, so a description holding "leaut" gets the operating system message
    // even if the driver is missing too.
    if (containsAfterFirst(d, QStringLiteral("leaut"))) {
        platform::ui::message(QStringLiteral("您的机器的操作系统有问题，如果低于windows2000，最好升级到windows2000。"));
    } else if (platform::isDriverMissing(e)) {
        platform::ui::message(QStringLiteral("需要升级一下数据库驱动jet4，点击“确定”升级。升级完后请重新启动计算机。"));
        startLocalDriverInstaller();
    } else {
        st.localConnection.close();
        platform::ui::message(QStringLiteral("连接数据库错误！") + d);
    }
    platform::ui::endProgram();
}

}  // namespace

// The order matters. createSjTable adds the notation columns that recordAcuityNotations fills, and
// getAppParam reads the slModel it fills them with. As only rows without a notation are written,
// running it before getAppParam would store a wrong notation that later starts no longer correct.
void afterConnectInit() {
    createSjTable();
    getAppParam();
    recordAcuityNotations();
    loadClasses();
    callProcedure(QStringLiteral("loadHealthItems"));
    // The first window is the single-child screening window; the program
    // lives on in its events.
    callProcedure(QStringLiteral("frmSJ"), {false});
}

void Main() {
    VisionState& st = state();
    platform::ui::setProgramTitle(programTitle());
    // Read before anything is connected: checkUser looks this name up in xx_lsxx, and an empty one
    // ends the start-up.
    st.currentUser =
        platform::settings::get(QStringLiteral("tolvan"), QStringLiteral("mcv"), QStringLiteral("nowlogon"));
    if (st.currentUser.isEmpty())
        endWith(QStringLiteral("未正常登录！"));
    try {
        common::connectDatabase(QStringLiteral("vanto"));
        // Both this and checkUser query dbConnection, so they follow connectDatabase; the local
        // file is opened only after the user's right has been checked.
        readCompanyName();
        checkUser();
        st.showClassNo = 0;
        st.localDbPath = common::localDatabasePath(localFileName);
        common::openLocalDatabase(st.localConnection, st.localDbPath);
        afterConnectInit();
    } catch (const AppError& e) {
        startupFailed(e);
    }
}

}  // namespace vision
