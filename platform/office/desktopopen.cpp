#include "platform/office/desktopopen.h"

#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace platform::office {

namespace {
OpenHook& hook() {
    static OpenHook h;
    return h;
}
// Whether the desktop names a program for the file's type. Its opener starts
// and reports success even when no program takes the type, so the desktop is
// asked first.
bool desktopHasProgramFor(const QString& path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    const std::optional<QByteArray> program =
        platform::shell::runForOutput(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type}, 5000);
    return !program || !program->trimmed().isEmpty();
}

}  // namespace

bool openWithDefaultApp(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (hook())
        return hook()(path);
    if (qEnvironmentVariable("VANTO_NO_DESKTOP_OPEN") == QLatin1String("1"))
        return true;
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return desktopHasProgramFor(file) && platform::shell::start(xdgOpen, {file}, platform::shell::Show::Hidden);
}

OpenHook setOpenHook(OpenHook h) {
    OpenHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

}  // namespace platform::office
