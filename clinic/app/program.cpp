/*
 * Assembles and runs a clinic program. The start function passed in registers the modules, sets
 * the variants and opens the main window, and the runner around it supplies the Qt application and
 * the event loop. Registration and variants are process-wide state, so they are in place before
 * Main runs.
 */
#include "clinic/app/program.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/gradepages.h"
#include "clinic/catalogue/itempages.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/catalogue/settingspages.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/frmSJrules.h"
#include "clinic/checkup/report.h"
#include "clinic/checkuplists/checkuplists.h"
#include "clinic/core/dbswitch.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "clinic/pageengine/engine.h"
#include "clinic/register/register.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace clinic {

void registerClinicModules() {
    registerCatalogue();
    registerSettingsPages();
    registerCheckupEditors();
    registerListEditors();
    registerGradePages();
    registerItemPages();
    registerPageWindows();
    registerDatabaseSwitch();
    registerChildRegister();
    registerCheckupEntry();
    registerCheckupLists();
    registerPageEngine();
}

void installPelmoraVariants() {
    // Whole default objects are assigned, so no single field of another variant can survive.
    checkupRules() = CheckupRules{};
    checkupEntryRules() = CheckupEntryRules{};
    checkupReportLayout() = CheckupReportLayout{};
    toolbarLayout() = pelmoraToolbar();
    frmSchool::saveCaption() = frmSchool::defaultSaveCaption();
    programGetAppParam = getAppParam;
}

void startPelmora() {
    registerClinicModules();
    installPelmoraVariants();
    Main();
}

int runClinicProgram(int argc, char** argv, const char* applicationName, void (*start)()) {
    // The application object comes first, since start() creates widgets.
    platform::ui::Application app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(applicationName));
    platform::ensureAppFolder();
    start();
    if (qEnvironmentVariableIsSet("VANTO_QUIT_AFTER_FIRST_PAGE")) {
        // Slot 1 is the first page window. If start() left it empty there is no page to wait for,
        // and the run ends with 1.
        frmWEB* w = state().webForms.value(1);
        if (!w)
            return 1;
        // _Exit ends the process at once with status 0, without destructors or exit handlers.
        QObject::connect(w->WebEdit, &platform::Browser::documentComplete, &app, [] { std::_Exit(0); });
    }
    // If start() returned without a visible window, entering the event loop could leave the
    // program waiting with nothing to close, so it ends with 0.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}

}  // namespace clinic
