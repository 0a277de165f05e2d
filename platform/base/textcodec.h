#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// The programs' "ANSI" text files (pages, snowdb.txt, definitions) are GB18030:
// a superset of GB2312 that browsers decode under the gb2312 label, so names
// outside GB2312 survive.
QByteArray toAnsi(const QString& text);
// Bytes that are no GB18030, also a character cut off at the end, read as
// U+FFFD.
QString fromAnsi(const QByteArray& bytes);

}  // namespace platform
