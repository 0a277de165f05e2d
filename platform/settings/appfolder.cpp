/*
 * Locates the install folder, fills it from a template and reads and writes the program settings
 * kept inside it. Every path derives from appFolder(), which looks at the environment on each
 * call, and each settings function opens the INI file anew, so no state is held here between
 * calls.
 */
#include "platform/settings/appfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace platform {

QString appFolder() {
    QString f = qEnvironmentVariable("VANTO_APP_FOLDER");
    if (f.isEmpty())
        f = QDir::homePath() + QStringLiteral("/.local/share/vanto");
    // A relative folder is resolved against the current directory, and cleanPath() drops a
    // trailing slash: "/srv/app/" becomes "/srv/app".
    f = QDir::cleanPath(QDir(f).absolutePath());
    return f;
}

QString appFolderTemplate() {
    QString env = qEnvironmentVariable("VANTO_APP_TEMPLATE");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs an application object, so without one the built-in folder is
    // used. A program in /usr/bin looks in /usr/share/vanto/appfolder.
    if (QCoreApplication::instance()) {
        QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vanto/appfolder");
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(VANTO_TEMPLATE_DIR);
}

void ensureAppFolder() {
    const QString root = appFolder();
    const QString tpl = appFolderTemplate();
    QDir().mkpath(root);
    QDirIterator it(tpl, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(tpl).relativeFilePath(src);
        const QString dst = root + QLatin1Char('/') + rel;
        QFileInfo fi(src);
        if (fi.isDir()) {
            QDir().mkpath(dst);
        } else if (!QFileInfo::exists(dst)) {
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(src, dst);
            // The copy takes on the template's permissions, which may be read-only; the owner
            // needs to be able to change the file.
            QFile::setPermissions(dst, fi.permissions() | QFileDevice::WriteOwner);
        }
    }
    for (const char* sub : {"appWeb", "data", "ocx", "config", "server/vanto-data/data"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
}

QString programSettingsPath() { return appFolder() + QStringLiteral("/config/program.ini"); }

QString programSetting(const QString& key, const QString& defaultValue) {
    QSettings s(programSettingsPath(), QSettings::IniFormat);
    QVariant v = s.value(key);
    if (!v.isValid())
        return defaultValue;
    // QSettings reads an unquoted value with commas as a list, for which toString() would give an
    // empty string. A line holding a,b comes back as "a, b".
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void setProgramSetting(const QString& key, const QString& value) {
    const QString path = programSettingsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    // Set after the write, since the first save is what creates the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList programCommand(const QString& key) {
    QSettings s(programSettingsPath(), QSettings::IniFormat);
    QStringList cmd = s.value(key).toStringList();
    for (QString& part : cmd)
        part = part.trimmed();
    // Blank parts go first, so that cmd.first() is the program. A bare name counts as relative
    // too: "tool, -x" gives <appFolder>/tool with the argument -x, with no search of PATH. A
    // missing key gives an empty list.
    cmd.removeAll(QString());
    if (!cmd.isEmpty() && QDir::isRelativePath(cmd.first()))
        cmd.first() = appFolder() + QLatin1Char('/') + cmd.first();
    return cmd;
}

}  // namespace platform
