#include "platform/office/desktopopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform::office {

namespace {
OpenHook& hook() {
    static OpenHook h;
    return h;
}
}  // namespace

bool openWithDefaultApp(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (hook())
        return hook()(path);
    if (qEnvironmentVariable("VANTO_NO_DESKTOP_OPEN") == QLatin1String("1"))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

OpenHook setOpenHook(OpenHook h) {
    OpenHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

}  // namespace platform::office
