#pragma once
#include <QtGlobal>

// What an Office file (.xlsx, .docx, .xls) may hold before a reader refuses
// it with its error: far beyond what a real workbook or template holds, and
// small enough that a hostile file cannot exhaust the machine (a zip part of
// a few kilobytes can unpack to gigabytes, an .xls sheet of a few bytes can
// claim sixteen million cells).
namespace platform::office {

// Parts (zip entries) of a package.
inline constexpr qint64 maxPackageParts = 10000;
// Bytes of one part once unpacked.
inline constexpr qint64 maxPartSize = qint64(64) << 20;
// A .docx template is read whole.
inline constexpr qint64 maxDocumentFileSize = qint64(256) << 20;
// Entries of a workbook's shared-string table.
inline constexpr qint64 maxSharedStrings = 1000000;
// Rows of a sheet: the format's own limit.
inline constexpr int maxSheetRows = 1048576;
// Cells held of a sheet, counting the empty ones before a cell in its row.
// An .xls workbook is read with all its sheets, each as wide and long as it
// says it is: there the cells of all sheets count.
inline constexpr qint64 maxSheetCells = 2000000;
// An .xls file is read whole.
inline constexpr qint64 maxBinaryWorkbookSize = qint64(64) << 20;
// Sheets of an .xls workbook.
inline constexpr qsizetype maxWorkbookSheets = 1000;

}  // namespace platform::office
