#pragma once
#include <QString>

// The start-up of vistrel: the launcher's hand-off, the connections to vanto
// and to the program's local file, the user's right to screen vision, then
// afterConnectInit.
namespace vision {

// The local file of the program in the install folder's vanto-data/data/.
inline const QString localFileName = QStringLiteral("Tessel20040729.qalv");

// The start-up. Every failure ends it with its message and ends the program
// through platform::ui; a passed start-up leaves the first window open.
void Main();

// The second half of the start-up, once both connections are open: sj
// brought up to date, the local parameters, the class cache, the check-item
// catalogue and the first window, the screening window frmSJ. Has no
// handling of its own.
void afterConnectInit();

}  // namespace vision
