#include "platform/base/processlocale.h"

#include <QtCore/private/qlocale_p.h>

#include <array>
#include <clocale>
#include <optional>

namespace platform {

namespace {

constexpr std::array<const char*, 3> kLocaleVariables = {"LANG", "LC_ALL", "LANGUAGE"};
const QByteArray kChinese = QByteArrayLiteral("zh_CN.UTF-8");

// What the variables held when the program started; nothing for one that
// was not set. Written once, before the application object exists.
struct DesktopLocale {
    bool saved = false;
    std::array<std::optional<QByteArray>, kLocaleVariables.size()> values;
};

DesktopLocale& desktopLocale() {
    static DesktopLocale d;
    return d;
}

}  // namespace

void useChineseLocale() {
    DesktopLocale& d = desktopLocale();
    if (d.saved)
        return;
    d.saved = true;
    for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
        if (qEnvironmentVariableIsSet(kLocaleVariables[i]))
            d.values[i] = qgetenv(kLocaleVariables[i]);
        qputenv(kLocaleVariables[i], kChinese);
    }
    // The C library's categories follow when the system has the Chinese
    // locale installed. Qt reads its locale from the variables alone; where
    // the C library lacks zh_CN, its texts stay UTF-8 (Qt would otherwise
    // fall back to C.UTF-8 itself and say so on every start).
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C.UTF-8");
    // Qt reads the system's locale from the variables once, when a locale is
    // first asked for, and keeps it. In a program linked with the browser
    // engine that is before main: a library of the engine's (Qt Quick) makes
    // a locale in its static initializers as it is loaded. A system locale
    // object made for a moment has Qt read the variables again at its next
    // use.
    { const QSystemLocale rereadAtNextUse; }
}

QProcessEnvironment startEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const DesktopLocale& d = desktopLocale();
    if (!d.saved)
        return env;
    for (size_t i = 0; i < kLocaleVariables.size(); ++i) {
        const QString name = QString::fromLatin1(kLocaleVariables[i]);
        if (d.values[i])
            env.insert(name, QString::fromLocal8Bit(*d.values[i]));
        else
            env.remove(name);
    }
    return env;
}

}  // namespace platform
