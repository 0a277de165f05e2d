#include "clinic/core/modMain.h"

#include "clinic/core/state.h"
#include "common/errors.h"
#include "common/rights.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"

namespace clinic {

using platform::AppError;

void (*openFirstPageWindow)() = nullptr;

namespace {

const QString kModule = QStringLiteral("modMain");

QString setting(const QString& key, const QString& dflt) {
    QString v = platform::programSetting(key);
    return v.isEmpty() ? dflt : v;
}

// The database on the server that the name "vanto" stands for; a setting, so
// that tests and a second install can use a database of their own.
QString vantoServerName() { return setting(QStringLiteral("database/name"), QStringLiteral("vanto")); }

bool isVanto(const QString& dbName) { return dbName.compare(QLatin1String("vanto"), Qt::CaseInsensitive) == 0; }

void startDriverInstaller() {
    QStringList cmd = platform::programCommand(QStringLiteral("commands/odbcInstaller"));
    if (cmd.isEmpty())
        cmd << platform::appFolder() + QStringLiteral("/ocx/install-odbc-driver");
    const QString program = cmd.takeFirst();
    platform::shell::start(program, cmd, platform::shell::Show::Normal);
}

}  // namespace

QString connectionString(const QString& dbName) {
    const bool vanto = isVanto(dbName);
    const QString driver = setting(QStringLiteral("database/driver"), QStringLiteral("MySQL ODBC 3.51 Driver"));
    const QString host = setting(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
    const QString port = platform::programSetting(QStringLiteral("database/port"));
    QString s = QStringLiteral("DRIVER={") + driver + QStringLiteral("};SERVER=") + host +
                QStringLiteral(";DATABASE=") + (vanto ? vantoServerName() : dbName) +
                QStringLiteral(";UID=") + (vanto ? QStringLiteral("vanto") : QStringLiteral("root")) +
                QStringLiteral(";pwd=") +
                platform::programSetting(vanto ? QStringLiteral("database/userPassword")
                                               : QStringLiteral("database/adminPassword"));
    // What the driver needs beyond the classic fields: the server's port and
    // UTF-8 text both ways.
    if (!port.isEmpty())
        s += QStringLiteral(";PORT=") + port;
    s += QStringLiteral(";CHARSET=utf8mb4");
    return s;
}

void connectDatabase(const QString& dbName) {
    AppState& st = state();
    try {
        st.dbConnection.close();
        st.dbConnection.open(connectionString(dbName));
        st.currentDbName = dbName;
        st.serverDbName = isVanto(dbName) ? vantoServerName() : dbName;
    } catch (const AppError& e) {
        if (platform::isDriverMissing(e) || e.description().contains(QStringLiteral("未发现数据源"))) {
            platform::ui::message(QStringLiteral(
                "你需要安装MyODBC数据源驱动，点击“确定”将进行安装。安装完成后重新启动程序。"));
            startDriverInstaller();
            closeDatabase();
            platform::ui::endProgram();
        }
        if (e.description().contains(QLatin1String("Access denied for user"), Qt::CaseInsensitive))
            platform::ui::message(QStringLiteral("没有权限访问指定数据库，请确认是否导入了指定数据库！"));
        closeDatabase();
    }
}

void closeDatabase() { state().dbConnection.close(); }

void getAppParam() {
    AppState& st = state();
    try {
        st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        while (!st.dbRecordset.eof()) {
            const QString key = st.dbRecordset.field(QStringLiteral("sParamName")).toString();
            const platform::Value v = st.dbRecordset.field(QStringLiteral("sParamValue"));
            auto is = [&](const char* k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
            if (is("iSLModel"))
                st.slModel = common::toInt(v.toVariant());
            else if (is("iWeightHeight"))
                st.whModel = common::toInt(v.toVariant());
            else if (is("iYingYangModel"))
                st.yingYangModel = common::toInt(v.toVariant());
            else if (is("sHistolName"))
                st.hospitalName = v.toString();
            else if (is("sCompany"))
                st.companyName = v.toString();
            else if (is("sTel"))
                st.companyTel = v.toString();
            st.dbRecordset.moveNext();
        }
        st.dbRecordset.close();
        if (st.companyName.isEmpty())
            st.companyName = QStringLiteral("沐城市妇幼保健院");
        if (st.companyTel.isEmpty())
            st.companyTel = platform::programSetting(QStringLiteral("organisation/defaultTel"));
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("getAppParam()"), kModule);
    }
}

void mainSub1() {
    AppState& st = state();
    try {
        getAppParam();
        st.lastSql = QStringLiteral("select sName,sPWD,sPopedom from xx_lsxx where sName=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, {st.currentUser});
        if (st.dbRecordset.eof()) {
            st.dbRecordset.close();
            platform::ui::message(QStringLiteral("非正常登录--未指导指定用户！"));
            platform::ui::endProgram();
        }
        st.userRights = st.dbRecordset.field(QStringLiteral("sPopedom")).toString();
        if (common::fullRightsUser(st.currentUser))
            st.userRights = common::fullRights;
        if (common::getRight(QStringLiteral("sj_tj"), 2, QString(), st.userRights) != 1) {
            st.dbRecordset.close();
            platform::ui::message(QStringLiteral("您无操作此功能之权限！"));
            platform::ui::endProgram();
        }
        st.dbRecordset.close();
        st.procedures.call(QStringLiteral("getHealthItem"));
    } catch (const AppError& e) {
        common::reportError(e.description() + st.lastSql, e.source(), QStringLiteral("mainSub1()"), kModule);
        platform::ui::endProgram();
    }
}

void mainSub() {
    AppState& st = state();
    try {
        platform::settings::save(QStringLiteral("tolvan"), QStringLiteral("appClient"), QStringLiteral("path"),
                                 platform::appFolder());
        getAppParam();
        st.procedures.call(QStringLiteral("getHealthItem"));
    } catch (const AppError& e) {
        common::reportError(e.description() + st.lastSql, e.source(), QStringLiteral("mainSub()"), kModule);
    }
}

void Main() {
    AppState& st = state();
    try {
        st.currentUser = platform::settings::get(QStringLiteral("tolvan"), QStringLiteral("mcv"),
                                                 QStringLiteral("nowlogon"));
        if (st.currentUser.isEmpty()) {
            platform::ui::message(QStringLiteral("未正常登录！"));
            platform::ui::endProgram();
        }
        connectDatabase(QStringLiteral("vanto"));
        mainSub1();
        if (openFirstPageWindow)
            openFirstPageWindow();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("Main()"), kModule);
    }
}

}  // namespace clinic
