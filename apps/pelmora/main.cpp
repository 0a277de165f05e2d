#include "clinic/catalogue/catalogue.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/modMain.h"
#include "platform/settings/appfolder.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    platform::ensureAppFolder();
    clinic::registerCatalogue();
    clinic::registerPageWindows();
    clinic::Main();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
