#include "platform/settings/appfolder.h"
#include "vision/core/modMain.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vistrel"));
    platform::ensureAppFolder();
    vision::Main();
    // The program lives in the events of the windows the start-up left open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
