#pragma once
#include <QProcessEnvironment>

namespace platform {

// Gives the process the Chinese locale its users read: LANG, LC_ALL and
// LANGUAGE become zh_CN.UTF-8, so that what Qt writes in the system's locale
// (the dates and sizes of every file dialog, also the ones Qt's print dialog
// opens) is Chinese whatever the desktop's language. Qt's idea of the
// system's locale follows at once, also where Qt had read the variables
// before main. Call this before the application object is made; later calls
// change nothing.
void useChineseLocale();

// The environment the program was started with, for the programs it starts:
// they keep the desktop's own locale.
QProcessEnvironment startEnvironment();

}  // namespace platform
