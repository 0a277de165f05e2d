#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/gradepages.h"
#include "clinic/catalogue/itempages.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/catalogue/settingspages.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkuplists/checkuplists.h"
#include "clinic/core/dbswitch.h"
#include "clinic/register/register.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    platform::ui::prepareApplication();
    platform::ensureAppFolder();
    clinic::registerCatalogue();
    clinic::registerSettingsPages();
    clinic::registerCheckupEditors();
    clinic::registerListEditors();
    clinic::registerGradePages();
    clinic::registerItemPages();
    clinic::registerPageWindows();
    clinic::registerDatabaseSwitch();
    clinic::registerChildRegister();
    clinic::registerCheckupEntry();
    clinic::registerCheckupLists();
    clinic::Main();
    // For the start-up benchmark: end once the first page has been shown.
    if (qEnvironmentVariableIsSet("VANTO_QUIT_AFTER_FIRST_PAGE")) {
        clinic::frmWEB* w = clinic::state().webForms.value(1);
        if (!w)
            return 1;
        QObject::connect(w->WebEdit, &platform::Browser::documentComplete, &app, [] { std::_Exit(0); });
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
