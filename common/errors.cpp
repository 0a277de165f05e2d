#include "common/errors.h"

#include "common/connect.h"
#include "common/dbstate.h"
#include "common/frmErr.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"

#include <QPlainTextEdit>

namespace common {

QString errorReportText(const QString& moduleName, const QString& procName,
                        const QString& description, const QString& lastSql, bool repairHint) {
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("在") + moduleName + QStringLiteral(" 的 ") + procName +
         QStringLiteral("中发生如下错误：") + crlf;
    t += QStringLiteral("[错误描述]") + description + crlf;
    t += crlf;
    if (repairHint)
        t += QStringLiteral("[排除方法] 首先建议点上面的“点击修复数据库”，然后再测试一下。");
    t += crlf;
    t += crlf;
    t += QStringLiteral(
             "[如果仍出现问题] 则把这段信息以及你们的数据库(在服务器端-〉数据库设置-〉导出数据库（仅数据库，不含儿歌...）)发给我们排除。") +
         crlf;
    t += crlf;
    t += QStringLiteral("[相关sql]") + lastSql + crlf;
    return t;
}

bool isFileInUse(const platform::AppError& e) { return e.number() == platform::errFileInUse; }

QString fileInUseReportText(const QString& moduleName, const QString& procName, const QString& description) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("在") + moduleName + QStringLiteral(" 的 ") + procName + QStringLiteral("中发生如下错误：") +
           crlf + QStringLiteral("[错误描述]") + description + crlf + crlf +
           QStringLiteral("[排除方法] 请先在打开它的文字处理或表格软件中关闭上面的文件，然后再试一次。"
                          "如果已经关闭了还出现这个提示，请删除上面说的锁定文件后再试。") +
           crlf;
}

bool isConnectionGone(const platform::AppError& e) { return platform::isConnectionLost(e); }

ConnectionGone connectionGoneCause(const platform::AppError& e) {
    if (!platform::isConnectionRefused(e))
        return ConnectionGone::NoServer;
    switch (e.number()) {
    case 1045:  // access denied for the user, with or without a password
    case 1698:
    case 1130:  // no account for the host the program connects from
        return ConnectionGone::LogOnRefused;
    case 1049:
        return ConnectionGone::DatabaseMissing;
    case 1044:  // the log-on accepted, the database not there or not for this user
        return ConnectionGone::DatabaseRefused;
    default:
        return ConnectionGone::Refused;
    }
}

namespace {

// Below this a silence is not asked about when the program set no bound of
// its own: no server lets a connection go after so little.
constexpr qint64 kSilenceWorthAskingMs = 10000;
// The server's wait begins once it has sent its answer, the program's
// silence once it has read it (a busy machine may take a while): a program
// resumed the moment the server let it go has been silent a little less
// than the bound by its own clock.
constexpr qint64 kHeardLaterMs = 1000;

}  // namespace

int droppedSilentSeconds(const platform::AppError& e) {
    const qint64 silentMs = e.silenceBeforeMs();
    if (!isConnectionGone(e) || platform::isConnectionRefused(e) || silentMs < 0)
        return 0;
    const int ownBound = e.sessionIdleBound();
    if (silentMs + kHeardLaterMs < (ownBound > 0 ? qint64(ownBound) * 1000 : kSilenceWorthAskingMs))
        return 0;
    try {
        platform::Connection fresh;
        fresh.open(dbState().dbConnection.connectionString());
        platform::Recordset rs;
        rs.open(QStringLiteral("select @@session.wait_timeout as iWait,variable_value as iUptime "
                               "from information_schema.global_status where variable_name='UPTIME'"),
                fresh);
        if (rs.eof())
            return 0;
        const qint64 bound = ownBound > 0 ? ownBound : rs.field(0).toString().toLongLong();
        const qint64 uptimeSeconds = rs.field(1).toString().toLongLong();
        // A server that started again since the program last heard from it
        // dropped every connection: that is no silence of the program's.
        if (bound <= 0 || silentMs + kHeardLaterMs < bound * 1000 || uptimeSeconds * 1000 <= silentMs)
            return 0;
        return int((silentMs + 500) / 1000);
    } catch (const std::exception&) {
        return 0;
    }
}

QString connectionGoneNote(ConnectionGone cause, int silentSeconds) {
    if (cause == ConnectionGone::DroppedSilent)
        return QStringLiteral("与数据库服务器的连接断开了：这个程序停顿了%1秒没有回答（例如电脑卡住了），"
                              "数据库服务器就像对待不说话的程序那样断开了它的连接。数据库服务器一直在运行，"
                              "这不是数据库里的数据出了问题。请按下面的方法处理，然后再试一次。")
            .arg(silentSeconds);
    if (cause == ConnectionGone::NoServer)
        return QStringLiteral("与数据库服务器的连接断开了，这不是数据库里的数据出了问题。"
                              "请按下面的方法让数据库服务器运行起来，然后再试一次。");
    return QStringLiteral("与数据库服务器的连接断开了。重新连接时数据库服务器回答了，但是拒绝了连接，"
                          "这不是数据库里的数据出了问题。请按下面的方法处理，然后再试一次。");
}

namespace {

QString connectionGoneRemedy(ConnectionGone cause, int silentSeconds) {
    const QString again = QStringLiteral("然后再做一次刚才的操作：程序会自己重新连接，不用重新启动程序。");
    switch (cause) {
    case ConnectionGone::NoServer:
        break;
    case ConnectionGone::DroppedSilent:
        return QStringLiteral("[排除方法] 这个程序停顿了%1秒，其间没有和数据库服务器联系，数据库服务器就断开了它的连接"
                              "（服务器对很久不说话的程序都这样做）。数据库服务器一直在运行，不用启动它。"
                              "请先看上面说的这次操作的结果，")
                   .arg(silentSeconds) +
               again;
    case ConnectionGone::LogOnRefused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是不接受程序的登录：程序设置里的数据库用户或密码"
                              "与服务器上的账户不再相符，例如恢复的备份带来了别的账户。请让管理员把程序设置里的密码"
                              "改成服务器上这个用户现在的密码，或者在服务器上恢复这个用户和它的密码，") +
               again;
    case ConnectionGone::DatabaseMissing:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是服务器上没有上面说的数据库，例如幼儿园的数据库"
                              "被删除了或者没有恢复。请先把这个数据库导入或恢复到服务器上，") +
               again;
    case ConnectionGone::DatabaseRefused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，也接受了登录，但是不让程序设置里的数据库用户使用上面说的"
                              "数据库：服务器上没有这个数据库（例如幼儿园的数据库被删除了或者没有恢复），或者这个用户"
                              "没有使用它的权限（例如恢复的备份带来了别的账户）。请先把这个数据库导入或恢复到服务器上，"
                              "或者让管理员给这个用户使用它的权限，") +
               again;
    case ConnectionGone::Refused:
        return QStringLiteral("[排除方法] 数据库服务器在运行，但是拒绝了连接，原因是上面服务器说的话。请按这个原因处理"
                              "（例如服务器说连接太多时，等一会儿），") +
               again;
    }
    return QStringLiteral("[排除方法] 数据库服务器没有在运行，或者正在重新启动。请先启动数据库服务器，或者等它重新启动好，") +
           again;
}

}  // namespace

QString connectionGoneReportText(const QString& moduleName, const QString& procName, const QString& description,
                                 const QString& lastSql, ConnectionGone cause, int silentSeconds) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("在") + moduleName + QStringLiteral(" 的 ") + procName + QStringLiteral("中发生如下错误：") +
           crlf + QStringLiteral("[错误描述]") + description + crlf + crlf + connectionGoneRemedy(cause, silentSeconds) + crlf + crlf +
           QStringLiteral("[相关sql]") + lastSql + crlf;
}

namespace {
int errorsReported = 0;

// The hold that takes the windows of errors reported now: the innermost.
HeldErrorReports* heldReports = nullptr;
std::vector<std::function<void()>>* heldWindows = nullptr;

// Shows the window now, or once the hold ends.
void showOrHold(std::function<void()> window) {
    if (heldWindows)
        heldWindows->push_back(std::move(window));
    else
        window();
}

// The error window without the repair button, for an error that is no
// fault of the database.
void showWithoutRepair(const QString& note, const QString& report) {
    frmErr w(nullptr, frmErr::Repair::NotOffered);
    w.setNote(note);
    w.setReport(report);
    platform::ui::execDialog(w);
}
}  // namespace

int reportedErrorCount() { return errorsReported; }

void reportWithoutRepair(const QString& note, const QString& description, const QString& procName,
                         const QString& moduleName) {
    ++errorsReported;
    showWithoutRepair(note, errorReportText(moduleName, procName, description, dbState().lastSql, false));
}

void reportError(const QString& description, const QString& source, const QString& procName,
                 const QString& moduleName, bool showForm) {
    ++errorsReported;
    Q_UNUSED(source);  // passed along by every handler, but not shown
    DbState& db = dbState();
    if (showForm) {
        showOrHold([report = errorReportText(moduleName, procName, description, db.lastSql)] {
            frmErr w;
            w.setReport(report);
            platform::ui::execDialog(w);
        });
    } else {
        showOrHold([description] { platform::ui::message(description); });
    }
    db.closeRecordsets();
}

void reportError(const platform::AppError& e, const QString& procName, const QString& moduleName,
                 bool showForm) {
    DbState& db = dbState();
    if (showForm && isFileInUse(e)) {
        ++errorsReported;
        showOrHold([report = fileInUseReportText(moduleName, procName, e.description())] {
            showWithoutRepair(
                QStringLiteral("要写入的文件正被别的程序打开着，这不是数据库的问题。请按下面的方法关闭它，然后再试一次。"),
                report);
        });
    } else if (showForm && isConnectionGone(e)) {
        ++errorsReported;
        const int silent = droppedSilentSeconds(e);
        const ConnectionGone cause = silent > 0 ? ConnectionGone::DroppedSilent : connectionGoneCause(e);
        showOrHold([note = connectionGoneNote(cause, silent),
                    report = connectionGoneReportText(moduleName, procName, e.description(), db.lastSql, cause, silent)] {
            showWithoutRepair(note, report);
        });
    } else {
        reportError(e.description(), e.source(), procName, moduleName, showForm);
        return;
    }
    db.closeRecordsets();
}

HeldErrorReports::HeldErrorReports() : outer_(heldReports) {
    heldReports = this;
    heldWindows = &windows_;
}

HeldErrorReports::~HeldErrorReports() {
    try {
        show();
    } catch (...) {
        // A window that fails to open is no reason to end the program.
    }
}

void HeldErrorReports::show() {
    if (!holding_)
        return;
    holding_ = false;
    // The holds end innermost first; the windows go to the hold that takes
    // over, or are shown.
    if (heldReports == this) {
        HeldErrorReports* outer = outer_;
        while (outer && !outer->holding_)
            outer = outer->outer_;
        heldReports = outer;
        heldWindows = outer ? &outer->windows_ : nullptr;
    }
    std::vector<std::function<void()>> windows;
    windows.swap(windows_);
    for (auto& window : windows)
        showOrHold(std::move(window));
}

bool repairDatabase() {
    DbState& db = dbState();
    platform::ui::message(QStringLiteral("点“确定”开始修复！"));
    try {
        db.lastSql = QStringLiteral("show tables");
        db.dbRecordset.close();
        db.dbRecordset.open(db.lastSql, db.dbConnection);
        // "show tables" names its column after the database it lists.
        const QString column = QStringLiteral("Tables_in_") + db.serverDbName;
        QStringList tables;
        while (!db.dbRecordset.eof()) {
            tables << (db.dbRecordset.hasField(column) ? db.dbRecordset.field(column)
                                                       : db.dbRecordset.field(0))
                          .toString();
            db.dbRecordset.moveNext();
        }
        db.dbRecordset.close();
        for (const QString& table : tables) {
            // Table names come from the server itself; quoted as identifiers.
            QString quoted = table;
            quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
            db.lastSql = QStringLiteral("repair table `") + quoted + QLatin1Char('`');
            // The MariaDB ODBC driver loses its place in the protocol after the
            // result of "repair table", so each one runs on a connection of its
            // own and the program's connection stays usable.
            // A table is rebuilt: the repair has a bound of its own.
            platform::Connection once;
            once.open(platform::withAnswerBound(db.dbConnection.connectionString(), kTableRebuildAnswerSeconds));
            once.execute(db.lastSql);
        }
    } catch (const platform::AppError& e) {
        db.dbRecordset.close();
        platform::ui::message(QStringLiteral("修复数据库失败：") + e.description());
        return false;
    }
    platform::ui::message(QStringLiteral("修复数据库成功，您可以继续使用了！"));
    return true;
}

}  // namespace common
