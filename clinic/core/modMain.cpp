/*
 * Takes the program from a stored logon name to its first page window. Main reads the name, has a
 * stopped server resumed and connects; mainSub1 then loads the parameters, checks the user's
 * rights, upgrades the tables and calls getHealthItem. mainSub repeats the loading of parameters
 * and catalogue without the rights check. The steps share state(): queries here take turns on
 * dbRecordset, and lastSql is set before a query so that an error report can quote it.
 */
#include "clinic/core/modMain.h"

#include "clinic/core/dbswitch.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/state.h"
#include "common/connect.h"
#include "common/errors.h"
#include "common/rights.h"
#include "common/schema.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/ui/ui.h"

#include <limits>

namespace clinic {

using platform::AppError;

// Null is a constant initializer, so a module that sets the pointer during its own static start-up
// is not overwritten later.
void (*openFirstPageWindow)() = nullptr;

namespace {

const QString kModule = QStringLiteral("modMain");

}  // namespace

AppParamLoader programGetAppParam = getAppParam;

// The query runs on the shared dbRecordset, so a caller must not be reading from it. If a read or
// a setter throws, the closing line is not reached and the recordset is left to the caller.
void readAppParams(const QList<AppParamRow>& rows) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab");
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    while (!st.dbRecordset.eof()) {
        const QString key = st.dbRecordset.field(QStringLiteral("sParamName")).toString();
        for (const AppParamRow& row : rows)
            if (key.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
                row.set(st.dbRecordset.field(QStringLiteral("sParamValue")));
                // If rows lists a name twice, only its first entry is used.
                break;
            }
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
}

// The returned setter keeps a reference to setting and the bare name pointer, so both must outlive
// it. A stored 2 sets 2; a text such as "abc" sets 0.
std::function<void(const platform::Value&)> storedChoice(int& setting, const char* name) {
    return [&setting, name](const platform::Value& v) {
        setting = common::usableWholeNumber(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                            QStringLiteral("appParamTab"),
                                            QStringLiteral("sParamName为") + QLatin1String(name),
                                            QStringLiteral("sParamValue"))
                      .value_or(0);
    };
}

void readSlModelAgain() {
    AppState& st = state();
    // The value is read into a local, so state() changes only after the whole read succeeded.
    // Starting from the present notation keeps it when the table has no iSLModel row.
    int slModel = st.slModel;
    readAppParams({{"iSLModel", storedChoice(slModel, "iSLModel")}});
    st.slModel = slModel;
}

void getAppParam() {
    AppState& st = state();
    try {
        // A choice stored as a text the program cannot read as a whole
        // number is named and left out: the choice of no row (0).
        readAppParams({
            {"iSLModel", storedChoice(st.slModel, "iSLModel")},
            {"iWeightHeight", storedChoice(st.whModel, "iWeightHeight")},
            {"iYingYangModel", storedChoice(st.yingYangModel, "iYingYangModel")},
            {"sHistolName", [&](const platform::Value& v) { st.hospitalName = v.toString(); }},
            {"sCompany", [&](const platform::Value& v) { st.companyName = v.toString(); }},
            {"sTel", [&](const platform::Value& v) { st.companyTel = v.toString(); }},
        });
        // The defaults apply when the row is missing as well as when it is stored empty. A failed
        // read jumps past them to the catch.
        if (st.companyName.isEmpty())
            st.companyName = QStringLiteral("沐城市妇幼保健院");
        if (st.companyTel.isEmpty())
            st.companyTel = platform::programSetting(QStringLiteral("organisation/defaultTel"));
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("getAppParam()"), kModule);
    }
    // Stands after the catch, so values noted before a failed read are reported too.
    common::reportUnusableValues(QStringLiteral("getAppParam()"), kModule);
}

bool upgradeDatabase() {
    // Failures end in the error window and are not thrown on, so success is judged by the count: 3
    // before and 4 after returns false. This also takes in errors reported during
    // recoverCheckupSaves.
    const int reported = common::reportedErrorCount();
    try {
        common::upgradeVantoTables(state().dbConnection, &state().lastSql);
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("upgradeDatabase()"), kModule);
    }
    // Check-up saves that a lost server or program cut short are put back
    // before anything reads the check-ups (registered by the check-up window).
    state().procedures.call(QStringLiteral("recoverCheckupSaves"));
    return common::reportedErrorCount() == reported;
}

void mainSub1() {
    AppState& st = state();
    try {
        getAppParam();
        st.lastSql = QStringLiteral("select sName,sPWD,sPopedom from xx_lsxx where sName=?");
        // getAppParam handles its own errors and may leave the recordset open after a failed read,
        // so it is closed before the next query.
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, {st.currentUser});
        if (st.dbRecordset.eof()) {
            st.dbRecordset.close();
            platform::ui::message(QStringLiteral("非正常登录--未指导指定用户！"));
            platform::ui::endProgram();
        }
        st.userRights = st.dbRecordset.field(QStringLiteral("sPopedom")).toString();
        // Full rights replace the stored ones before the check below, so such a user passes
        // whatever sPopedom holds, but still needs a row in xx_lsxx.
        if (common::fullRightsUser(st.currentUser))
            st.userRights = common::fullRights;
        if (common::getRight(QStringLiteral("sj_tj"), 2, QString(), st.userRights) != 1) {
            st.dbRecordset.close();
            platform::ui::message(QStringLiteral("您无操作此功能之权限！"));
            platform::ui::endProgram();
        }
        st.dbRecordset.close();
        // The tables are brought up to date for a user with the right only,
        // and before the catalogue is read from them.
        upgradeDatabase();
        // Called by name through the procedure table, after the upgrade, because the catalogue is
        // read from the upgraded tables.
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
        // Goes through the pointer, so a program with its own loader gets its own parameters
        // again. Unlike in mainSub1, a failure here is reported and the program goes on.
        programGetAppParam();
        st.procedures.call(QStringLiteral("getHealthItem"));
    } catch (const AppError& e) {
        common::reportError(e.description() + st.lastSql, e.source(), QStringLiteral("mainSub()"), kModule);
    }
}

void Main() {
    AppState& st = state();
    // Set first, ahead of the messages this start-up may show.
    platform::ui::setProgramTitle(productName());
    try {
        st.currentUser = platform::settings::get(QStringLiteral("tolvan"), QStringLiteral("mcv"),
                                                 QStringLiteral("nowlogon"));
        if (st.currentUser.isEmpty()) {
            platform::ui::message(QStringLiteral("未正常登录！"));
            platform::ui::endProgram();
        }
        // A backup or restore cut short may have left the server stopped.
        if (!resumeStoppedServer())
            platform::ui::endProgram();
        // Has to follow resumeStoppedServer, since a server left stopped could not take the
        // connection, and precede mainSub1, which queries at once.
        common::connectDatabase(QStringLiteral("vanto"));
        mainSub1();
        if (openFirstPageWindow)
            openFirstPageWindow();
    } catch (const AppError& e) {
        common::reportError(e, QStringLiteral("Main()"), kModule);
    }
}

}  // namespace clinic
