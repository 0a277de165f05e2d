#pragma once
#include <QString>
#include <QStringList>

// The install folder and the program settings file inside it.
namespace platform {

// VANTO_APP_FOLDER when set, else ~/.local/share/vanto; no trailing "/".
QString appFolder();

// Creates a missing install folder (and missing files in it) from the
// installed template. Never overwrites a file that is there.
void ensureAppFolder();

// The template folder the install folder is made from.
QString appFolderTemplate();

// appFolder()/config/program.ini, mode 0600: database host, port, driver,
// passwords, outside commands. Keys are "section/key".
QString programSettingsPath();
QString programSetting(const QString& key, const QString& defaultValue = QString());
void setProgramSetting(const QString& key, const QString& value);
// A command stored as a list: program first, then its arguments. A relative
// program is taken inside the install folder.
QStringList programCommand(const QString& key);

}  // namespace platform
