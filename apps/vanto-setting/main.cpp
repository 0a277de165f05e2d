/*
 * Reads or writes one setting from the command line through platform::settings. The argument
 * counts include the program name, so get needs exactly 5 and set exactly 6; other input prints
 * the usage and returns 2.
 */
#include "platform/settings/settings.h"

#include <QCoreApplication>
#include <QTextStream>

// vanto-setting get|set APPLICATION SECTION KEY [VALUE]
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    if (a.size() == 5 && a[1] == QLatin1String("get")) {
        out << platform::settings::get(a[2], a[3], a[4]) << Qt::endl;
        return 0;
    }
    if (a.size() == 6 && a[1] == QLatin1String("set")) {
        platform::settings::save(a[2], a[3], a[4], a[5]);
        return 0;
    }
    QTextStream(stderr) << "usage: vanto-setting get|set APPLICATION SECTION KEY [VALUE]" << Qt::endl;
    return 2;
}
