#pragma once
#include <QString>

// The per-user settings store: values by application, section and key, kept
// as one INI file per application in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config): <config>/vanto/<application>.ini, one
// INI section per section. Keys and sections are matched ignoring case.
namespace platform::settings {

QString get(const QString& application, const QString& section, const QString& key,
            const QString& defaultValue = QString());
void save(const QString& application, const QString& section, const QString& key,
          const QString& value);
void remove(const QString& application, const QString& section, const QString& key);

QString storePath(const QString& application);

}  // namespace platform::settings
