#pragma once
#include "common/dbstate.h"
#include "common/procedures.h"
#include "common/querystring.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QList>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <random>

namespace nutrition {

class frmSJ;
class frmWEB_C;

// What a page action of the report window gets: the window (to show the next
// page in it or to close it), the click's pairs and, for "updateFood", the
// record id of the pair "id" (-1 for "addFood", 0 otherwise).
struct ReportAction {
    frmWEB_C& window;
    const common::ParamPairs& pairs;
    int recordId;
};
using ReportActionHandler = std::function<void(const ReportAction&)>;

// One sub-category of the food library (a foodsorttab_new row whose iFId is
// not 0).
struct FoodSort {
    int id = 0;
    int iFoodClass = 0;
    QString sFoodClassName;
    int iLock = 0;
};

// The program-wide state of nutrane: set by the start-up and read everywhere
// until the program ends. Tests reset it with resetState().
struct AppState : common::DbState {
    AppState();
    ~AppState();

    QString currentUser;
    QString userRights;
    // The local SQLite file: checkTab, the local appParamTab and the growth
    // reference tables.
    platform::Connection localConnection;
    QString companyName;
    QString companyTel;
    QString age0Guide;
    // The food library's sub-categories in ascending order of code, as the
    // last getFoodSort that found any left them.
    QList<FoodSort> foodSorts;
    // Reloads the food library window's list after the food editor stored a
    // food; set by that window while it is open.
    std::function<void()> reloadFoodList;
    // The one food library window while it is open, in either mode.
    QPointer<QDialog> foodLibraryWindow;
    // Print margins in pixels, as text (settings section "repair").
    QString leftPad;
    QString rightPad;
    QString topPad;
    // The page to show next (showPage writes it to the page file).
    QString pageHtml;

    // The growth standard 1..6 and the meal shares of the day's energy in
    // per cent (breakfast, lunch, supper), loaded with the main window.
    int whModel = 1;
    std::array<double, 3> mealShares{30, 45, 25};

    // Today's date for the windows; tests set a fixed day.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The guidance report of the main window's current entries; "" until the
    // guidance registers its builder.
    std::function<QString(frmSJ&)> guidanceReport;

    // The one random generator of the recipes, seeded once per program;
    // tests seed it to get known draws.
    std::mt19937 random;

    // The main window, made by the start-up; owned here so that a reset or a
    // failed start-up leaves no window behind.
    QPointer<frmSJ> mainWindow;
    // Whether the start-up's column upgrades have run: they wait for the
    // main window's first page, or for the user's first key or click.
    bool columnsUpgraded = false;

    // Page actions of the report window, registered by name (ignoring case)
    // by the modules that own them: "addFood", "updateFood", "updateAge0".
    common::NamedRegistry<ReportActionHandler> reportActions;
    // Called with the main window when it has been made, before it loads:
    // the diet survey and the guidance connect their controls' handlers here.
    QList<std::function<void(frmSJ&)>> mainWindowAttachments;
};

AppState& state();
// A fresh state; the registrations of the program's modules outlive it.
void resetState();

}  // namespace nutrition
