#pragma once
#include <QString>

namespace common {

// The rights text of a user with every right.
inline const QString fullRights = QStringLiteral("777777777777777");

// adm and qvd (ignoring case) get fullRights whatever their stored text says.
bool fullRightsUser(const QString& userName);

// The position (1..11) of a module code in the rights text, ignoring case;
// 0 for a code that names no module.
int modulePosition(const QString& moduleCode);

// 1 when the rights text grants right kind 0, 1 or 2 on the module, else 0.
// The digit at the module's position holds kind 0 in bit 4, kind 1 in bit 2
// and kind 2 in bit 1, and kind 2 (use of the module) also comes with kind 0
// or 1. An empty rights means userRights, the logged-on user's text. Unknown
// modules, positions past the text's end, characters that are no digit, the
// digits 8 and 9 and a kind outside 0..2 all give 0.
int getRight(const QString& moduleCode, int kind, const QString& rights, const QString& userRights);

}  // namespace common
