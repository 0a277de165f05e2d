/*
 * Keeps string values in one INI file per application, finding sections and keys whatever their
 * case. get(), save() and remove() each open a short-lived Store, resolve the names to the
 * spelling already in the file, and then act on that path; the two that change something sync
 * before returning.
 */
#include "platform/settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform::settings {

namespace {

QString configRoot() {
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The stored spelling of a section or key that equals name ignoring case.
QString stored(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return name;
}

struct Store {
    explicit Store(const QString& application)
        : s(storePath(application), QSettings::IniFormat) {}
    QString groupOf(const QString& section) { return stored(s.childGroups(), section); }
    // Expects group as groupOf() returned it, because childKeys() lists only the keys of the group
    // just entered. With Width stored under [Window], a request for "window" and "WIDTH" becomes
    // "Window/Width". Without this, a save in another case could add a second key.
    QString keyOf(const QString& group, const QString& key) {
        s.beginGroup(group);
        QString k = stored(s.childKeys(), key);
        s.endGroup();
        return group + QLatin1Char('/') + k;
    }
    QSettings s;
};

}  // namespace

QString storePath(const QString& application) {
    return configRoot() + QStringLiteral("/vanto/") + application + QStringLiteral(".ini");
}

QString get(const QString& application, const QString& section, const QString& key,
            const QString& defaultValue) {
    Store st(application);
    QString path = st.keyOf(st.groupOf(section), key);
    return st.s.value(path, defaultValue).toString();
}

void save(const QString& application, const QString& section, const QString& key,
          const QString& value) {
    QDir().mkpath(QFileInfo(storePath(application)).absolutePath());
    Store st(application);
    QString path = st.keyOf(st.groupOf(section), key);
    st.s.setValue(path, value);
    st.s.sync();
}

void remove(const QString& application, const QString& section, const QString& key) {
    Store st(application);
    st.s.remove(st.keyOf(st.groupOf(section), key));
    st.s.sync();
}

}  // namespace platform::settings
