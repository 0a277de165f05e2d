/*
 * Creates the Qt application first, then the application folder and the three registrations, all
 * before nutrition::Main() runs the start-up. What Main() leaves in the shared state's mainWindow
 * decides whether the event loop is entered.
 */
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modMain.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/guidance/guidance.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nutrane"));
    platform::ensureAppFolder();
    nutrition::registerFoodLibrary();
    nutrition::registerDietSurvey();
    nutrition::registerGuidance();
    nutrition::Main();
    nutrition::frmSJ* w = nutrition::state().mainWindow;
    // With no visible main window the loop would have nothing on screen to close it, so the
    // process ends with 0 here.
    if (!w || !w->isVisible())
        return 0;
    // For the start-up benchmark: end once the help page has been shown.
    if (qEnvironmentVariableIsSet("VANTO_QUIT_AFTER_FIRST_PAGE"))
        QObject::connect(w->WebEdit, &platform::Browser::documentComplete, &app, [] { std::_Exit(0); });
    return app.exec();
}
