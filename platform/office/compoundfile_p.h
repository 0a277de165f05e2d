#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// The compound file that holds an Excel 97-2003 workbook: a small file
// system of sectors in one file.
namespace platform::office::detail {

// The file starts with the compound file's signature.
bool isCompoundFile(const QByteArray& start);

// The bytes of the stream named "Workbook" (the name compared ignoring
// case), or nullopt with the reason in error when the file is no compound
// file, has no such stream (no workbook, or one of Excel 5.0/95), or its
// tables or the stream claim sectors the file does not hold.
std::optional<QByteArray> readWorkbookStream(const QByteArray& file, QString* error);

// A compound file of 512-byte sectors that holds workbook alone as its
// "Workbook" stream, in sectors one after the other; a stream of less than
// 4096 bytes is padded with zeros to that size, which end a workbook stream.
QByteArray writeWorkbookFile(const QByteArray& workbook);

}  // namespace platform::office::detail
