#pragma once
#include <QProcessEnvironment>

namespace platform {

// Gives the process the Chinese locale its users read: LANG, LC_ALL and
// LANGUAGE become zh_CN.UTF-8, so that what Qt writes in the system's locale
// (the dates and sizes of every file dialog, also the ones Qt's print dialog
// opens) is Chinese whatever the desktop's language. Qt reads the system's
// locale once, when it is first asked: call this before the application
// object is made. Later calls change nothing.
void useChineseLocale();

// The environment the program was started with, for the programs it starts:
// they keep the desktop's own locale.
QProcessEnvironment startEnvironment();

}  // namespace platform
