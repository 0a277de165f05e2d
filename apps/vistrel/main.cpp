#include "platform/settings/appfolder.h"
#include "platform/ui/application.h"
#include "vision/app/program.h"
#include "vision/core/modMain.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel"));
    platform::ensureAppFolder();
    vision::registerVisionModules();
    vision::Main();
    // For the run command's test: the start-up has passed; end here.
    if (qEnvironmentVariableIsSet("VANTO_QUIT_AFTER_START")) {
        std::fputs("vistrel: started\n", stderr);
        return 0;
    }
    // The program lives in the events of the windows the start-up left open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
