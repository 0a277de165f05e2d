#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::office::detail {

// The first worksheet of an Excel 97-2003 workbook (the bytes of its file),
// as readFirstSheet() gives it for an .xlsx workbook.
bool readXlsFirstSheet(const QByteArray& file, QList<QStringList>& rows, QString* error);

}  // namespace platform::office::detail
