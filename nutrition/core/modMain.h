#pragma once
#include <QString>

namespace nutrition {

// The local file's name in the install folder's vanto-data/data/.
inline const QString localDbFile = QStringLiteral("Tessel20040729.wdx");

// The start-up of nutrane: the launcher's hand-off, the connection to vanto,
// the organisation texts and the feeding guide, the user's right "sj_yy",
// the local file, the print margins and the main window. The table upgrades
// follow once the main window's first page has loaded, or at the user's
// first key or click if that comes sooner. A refusal shows its message and
// ends the program; any other failure shows "连接数据库错误！" with the
// description, closes the local file and ends the program with no window
// left. Nothing in vanto is changed before the main window is shown.
void Main();

// Reads the print margins (settings section "repair", default "30") and shows
// the main window, which loads first.
void initPageSetup();

// The columns later releases added; each statement runs on its own, and one
// that fails (a column that exists already, a table that is not there) is
// passed over.
void upgradeFoodTab();
void upgradeCheckTab();
void upgradeTables2();

}  // namespace nutrition
