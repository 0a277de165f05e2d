#include "nutrition/core/modMain.h"

#include "common/connect.h"
#include "common/rights.h"
#include "nutrition/core/age0guide.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QEvent>

namespace nutrition {

using platform::AppError;

namespace {

const QString app = QStringLiteral("tolvan");

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Only the organisation's name and phone and the feeding guide are taken from
// vanto's parameters; a later row of a name overrides an earlier one.
void readSharedParameters() {
    AppState& st = state();
    st.lastSql = QStringLiteral("select sParamName,sParamValue from appParamTab");
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    while (!st.dbRecordset.eof()) {
        const QString name = st.dbRecordset.field(QStringLiteral("sParamName")).toString();
        const QString value = st.dbRecordset.field(QStringLiteral("sParamValue")).toString();
        if (sameName(name, "sCompany"))
            st.companyName = value;
        else if (sameName(name, "sTel"))
            st.companyTel = value;
        else if (sameName(name, "age0JC"))
            st.age0Guide = value;
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    if (st.companyName.isEmpty())
        st.companyName = QStringLiteral("沐城市妇幼保健院");
    if (st.companyTel.isEmpty())
        st.companyTel = platform::programSetting(QStringLiteral("organisation/defaultTel"));
    if (st.age0Guide.isEmpty())
        st.age0Guide = defaultAge0Guide();
}

[[noreturn]] void refuse(const QString& message) {
    state().dbRecordset.close();
    platform::ui::message(message);
    platform::ui::endProgram();
}

// The user's row of the suite's user table and the program's own right.
void checkUser() {
    AppState& st = state();
    // lastSql shows the name written in; the name itself travels bound.
    st.lastSql = QStringLiteral("select sName,sPopedom from xx_lsxx where sName='") + st.currentUser +
                 QLatin1Char('\'');
    st.dbRecordset.open(QStringLiteral("select sName,sPopedom from xx_lsxx where sName=?"), st.dbConnection,
                        {st.currentUser});
    if (st.dbRecordset.eof())
        refuse(QStringLiteral("非正常登录--未指导指定用户！"));
    st.userRights = st.dbRecordset.field(QStringLiteral("sPopedom")).toString();
    if (common::fullRightsUser(st.currentUser))
        st.userRights = common::fullRights;
    // A digit 8 or 9 grants nothing: such a user is refused like one without
    // the right.
    if (common::getRight(QStringLiteral("sj_yy"), 2, QString(), st.userRights) != 1)
        refuse(QStringLiteral("您无操作此功能之权限！"));
    st.dbRecordset.close();
}

void runIgnoringFailure(platform::Connection& connection, const char* sql) {
    try {
        connection.execute(QString::fromLatin1(sql));
    } catch (const AppError&) {
    }
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// The column upgrades of the start-up, held back until the main window's
// first page is on screen: their statements would otherwise keep the page
// from loading. A key or a click that comes first finds them done, so no
// action of the user ever meets a table without its columns.
class PendingUpgrades : public QObject {
public:
    explicit PendingUpgrades(frmSJ& w) : QObject(&w) {
        qApp->installEventFilter(this);
        // Queued: the page is painted before the statements run.
        connect(w.WebEdit, &platform::Browser::documentComplete, this, &PendingUpgrades::run, Qt::QueuedConnection);
    }

    void run() {
        AppState& st = state();
        if (st.columnsUpgraded)
            return;
        st.columnsUpgraded = true;
        qApp->removeEventFilter(this);
        upgradeFoodTab();
        upgradeCheckTab();
        upgradeTables2();
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (isUserInput(e->type()))
            run();
        return false;
    }
};

[[noreturn]] void startupFailed(const QString& description) {
    AppState& st = state();
    st.closeRecordsets();
    st.localConnection.close();
    delete st.mainWindow.data();
    platform::ui::message(QStringLiteral("连接数据库错误！") + description);
    platform::ui::endProgram();
}

}  // namespace

void initPageSetup() {
    AppState& st = state();
    const QString section = QStringLiteral("repair");
    st.leftPad = platform::settings::get(app, section, QStringLiteral("leftPad"), QStringLiteral("30"));
    st.rightPad = platform::settings::get(app, section, QStringLiteral("rightPad"), QStringLiteral("30"));
    st.topPad = platform::settings::get(app, section, QStringLiteral("topPad"), QStringLiteral("30"));
    delete st.mainWindow.data();
    auto* w = new frmSJ;
    st.mainWindow = w;
    for (const auto& attach : st.mainWindowAttachments)
        attach(*w);
    w->Form_Load();
    w->showMaximized();
}

void upgradeFoodTab() {
    platform::Connection& db = state().dbConnection;
    runIgnoringFailure(db, "alter table foodtab_new  add iN1 int(11) ");
    runIgnoringFailure(db, "alter table foodtab_new  add iCY1 int(11) ");
    runIgnoringFailure(db, "alter table foodtab_new  add iCY2 int(11) ");
    runIgnoringFailure(db, "alter table foodtab_new  add iCY3 int(11) ");
    runIgnoringFailure(db, "alter table foodtab_new  add iFS int(11) ");
}

void upgradeCheckTab() { runIgnoringFailure(state().localConnection, "alter table checkTab  add COLUMN iSex integer  "); }

void upgradeTables2() {
    AppState& st = state();
    runIgnoringFailure(st.dbConnection, "alter table foodtab_new add iUpdate int(11) default 0");
    runIgnoringFailure(st.localConnection, "alter table checkTab add  COLUMN  iType Byte");
    runIgnoringFailure(st.localConnection, "alter table checkTab  add COLUMN sTMP1 Text  ");
}

void Main() {
    AppState& st = state();
    platform::ui::setProgramTitle(programCaption());
    try {
        st.currentUser = platform::settings::get(app, QStringLiteral("mcv"), QStringLiteral("nowlogon"));
        if (st.currentUser.isEmpty()) {
            platform::ui::message(QStringLiteral("未正常登录！"));
            platform::ui::endProgram();
        }
        common::connectDatabase(QStringLiteral("vanto"));
        readSharedParameters();
        checkUser();
        common::openLocalDatabase(st.localConnection, common::localDatabasePath(localDbFile));
        initPageSetup();
        new PendingUpgrades(*st.mainWindow);
    } catch (const AppError& e) {
        startupFailed(e.description());
    }
}

}  // namespace nutrition
