#pragma once
#include <QString>

namespace clinic {

// Start-up of pelmora: the launcher's hand-off, the connection, the
// parameters, the user's rights and the catalogue.
void Main();
void mainSub1();
void mainSub();
void getAppParam();

// Opens the first page window; set by the page-window module when it is
// linked into the program. Without it a passed start-up ends normally.
extern void (*openFirstPageWindow)();

}  // namespace clinic
