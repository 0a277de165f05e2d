#include "clinic/core/dbswitch.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "common/values.h"
#include "platform/archive/archive.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <functional>

namespace clinic {

using platform::AppError;

namespace {

const QString kBackupFilter = QStringLiteral("幼儿园管理系统数据库文件(*.vto)|*.vto");

frmWEB* currentWindow() { return state().webForms.value(state().currentWebIndex); }

QString askFile(const QString& defaultName) {
    frmWEB* w = currentWindow();
    if (!w)
        return QString();
    return w->selectFile(defaultName, kBackupFilter);
}

// The connected database's folder on the server.
QString connectedDatabaseFolder() {
    const QString name = state().serverDbName.isEmpty() ? state().currentDbName : state().serverDbName;
    return mysqlDataFolder() + QLatin1Char('/') + name.toLower();
}

}  // namespace

bool isSafeDatabaseName(const QString& code) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!ok.match(code).hasMatch())
        return false;
    // A kindergarten that switched to one of these would read and overwrite
    // what is not its own.
    return !isReservedDatabaseName(code);
}

bool isReservedDatabaseName(const QString& code) {
    for (const char* reserved : {"vanto", "mysql", "sys", "information_schema", "performance_schema", "test"})
        if (code.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString mysqlDataFolder() {
    return platform::programSetting(QStringLiteral("server/dataDir"),
                                    platform::appFolder() + QStringLiteral("/server/vanto-data/data"));
}

QString databaseTemplatePath() {
    return platform::programSetting(QStringLiteral("server/template"),
                                    mysqlDataFolder() + QStringLiteral("/vanto-template.zip"));
}

bool stopMysqlServer() {
    const QString pidFile = platform::programSetting(QStringLiteral("server/pidFile"));
    const QString name = platform::programSetting(QStringLiteral("server/processNames"), QStringLiteral("mariadbd"));
    if (pidFile.isEmpty())
        return false;
    return platform::shell::endProcessOfPidFile(pidFile, name.split(QLatin1Char(',')).value(0).trimmed(), 60000);
}

bool startMysqlServer() {
    QStringList cmd = platform::programCommand(QStringLiteral("server/startCommand"));
    if (cmd.isEmpty())
        return false;
    QApplication::processEvents();
    const QString program = cmd.takeFirst();
    return platform::shell::run(program, cmd, 120000) == 0;
}

QString enterYeyData(const QString& yeyCode, const QString& yeyName) {
    // The code becomes a folder and a database name: anything else is refused
    // before anything is touched.
    if (!isSafeDatabaseName(yeyCode))
        return QString();
    AppState& st = state();
    for (int i = 1; i < st.webForms.size(); ++i) {
        QApplication::processEvents();
        if (frmWEB* w = st.webForms[i]) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->hide();
            else
                w->hide();
        }
    }
    common::frmWait wait;
    wait.show();
    wait.setText(QStringLiteral("请稍等...，此时勿进行其他操作"));
    const QString data = mysqlDataFolder();
    bool exists = false;
    for (const QFileInfo& fi : QDir(data).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QApplication::processEvents();
        if (fi.isDir() && fi.fileName().compare(yeyCode, Qt::CaseInsensitive) == 0)
            exists = true;
    }
    if (!exists) {
        wait.setText(QStringLiteral("此幼儿园第一次加入，初始化数据库..."));
        // The server keeps database folders in lower case.
        const QString folder = data + QLatin1Char('/') + yeyCode.toLower();
        if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
            throw AppError(75, QStringLiteral("enterYeyData"), QStringLiteral("路径/文件访问错误"));
        QString error;
        if (!platform::archive::unpackInto(databaseTemplatePath(), folder, &error)) {
            QDir(folder).removeRecursively();
            throw AppError(75, QStringLiteral("enterYeyData"), error);
        }
    }
    wait.setText(QStringLiteral("启动和链接幼儿园数据..."));
    common::closeDatabase();
    common::connectDatabase(yeyCode);
    if (st.dbConnection.isOpen())
        upgradeDatabase();
    if (!exists) {
        st.lastSql = QStringLiteral("update appParamTab set sParamValue=? where sParamName='sSchoolName'");
        st.dbConnection.execute(st.lastSql, {yeyName});
    }
    common::writeTextFile(platform::appFolder() + QStringLiteral("/snowdb.txt"), st.currentDbName);
    wait.setText(QStringLiteral("结束！"));
    wait.close();
    QStringList launcher = platform::programCommand(QStringLiteral("commands/launcher"));
    if (!launcher.isEmpty()) {
        const QString program = launcher.takeFirst();
        platform::shell::start(program, launcher, platform::shell::Show::Hidden);
    }
    return QString();
}

namespace {
// Closes the connection, stops the server, runs work on the connected
// database's folder, starts the server again and reconnects. True when every
// step succeeded; the server is started again whatever happened.
bool withServerStopped(common::frmWait& wait, const QString& label,
                       const std::function<bool(const QString& folder)>& work) {
    AppState& st = state();
    wait.show();
    wait.setText(label);
    const QString folder = connectedDatabaseFolder();
    common::closeDatabase();
    bool ok = stopMysqlServer() && work(folder);
    ok = startMysqlServer() && ok;
    common::connectDatabase(st.currentDbName);
    return ok && st.dbConnection.isOpen();
}
}  // namespace

void exportDatabase() {
    const QString file =
        askFile(QStringLiteral("vantodb") + QDate::currentDate().toString(QStringLiteral("yyyy-M-d")) + QStringLiteral(".vto"));
    if (file.isEmpty())
        return;
    common::frmWait wait;
    const bool ok = withServerStopped(wait, QStringLiteral("导出中..."), [&](const QString& folder) {
        return platform::archive::packFolder(folder, file);
    });
    wait.close();
    platform::ui::message(ok ? QStringLiteral("导出结束。导出到了\"") + file + QLatin1Char('"') : QStringLiteral("导出失败"));
}

void importDatabase() {
    if (platform::ui::message(
            QStringLiteral("导入的数据库将覆盖现有的本幼儿园的数据库。建议在导入之前先将当前数据导出备份。您真的要导入吗？"),
            platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    const QString file = askFile(QStringLiteral("vantodb.vto"));
    if (file.isEmpty())
        return;
    common::frmWait wait;
    const bool ok = withServerStopped(wait, QStringLiteral("导入中..."), [&](const QString& folder) {
        return platform::archive::unpackInto(file, folder);
    });
    if (state().dbConnection.isOpen()) {
        upgradeDatabase();
        mainSub();
    }
    wait.setText(QStringLiteral("导入结束！"));
    platform::ui::message(ok ? QStringLiteral("导入成功！") : QStringLiteral("导入失败"));
    wait.close();
}

void registerDatabaseSwitch() {
    AppState& st = state();
    st.pageProcedures.add(QStringLiteral("enterYeyData"), [](const QVariantList& a) {
        return enterYeyData(a.value(0).toString(), a.value(1).toString());
    });
    st.pageProcedures.add(QStringLiteral("exportDatabase"), [](const QVariantList&) {
        exportDatabase();
        return QString();
    });
    st.pageProcedures.add(QStringLiteral("importDatabase"), [](const QVariantList&) {
        importDatabase();
        return QString();
    });
}

}  // namespace clinic
