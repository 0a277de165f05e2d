#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::office {

// The first worksheet of a workbook as texts: an .xlsx workbook or an Excel
// 97-2003 one (.xls), told by the file's content, not its name. rows[r][c]
// is the cell at sheet row r + 1 and column c + 1 (rows[0][0] is A1,
// rows[11][27] is AB12), so the sheet's positions are kept whatever cells are
// missing. Rows run up to the last row that has a value and each row up to
// its own last cell with a value; missing cells read as empty texts (use
// sheetCell() to read without bounds checks).
//
// A cell's text, the same in both formats: a string as written; a number
// with at most 15 significant digits and no exponent (0.30000000000000004
// gives "0.3"); a number whose cell is formatted as a date as yyyy-MM-dd
// (with " hh:mm:ss" when it has a time of day; a time-only format gives
// hh:mm:ss), in the workbook's 1900 or 1904 date system; a boolean as
// "TRUE"/"FALSE"; a formula as its stored result.
//
// False, with rows emptied and the reason in error, when the file is missing,
// is neither format, has no readable first worksheet, is protected with a
// password, or is damaged or beyond the limits of officelimits.h (an .xls
// also when it claims more sheets, strings or sectors than it holds).
bool readFirstSheet(const QString& path, QList<QStringList>& rows, QString* error = nullptr);

// rows[row][col], or the empty text outside the rows read.
QString sheetCell(const QList<QStringList>& rows, int row, int col);
// The number of columns up to the rightmost cell with a value in any row.
int sheetColumnCount(const QList<QStringList>& rows);

// "AB12" -> row 11, column 27 (0-based). False when ref is no cell reference
// within the sheet's limits (1048576 rows, 16384 columns).
bool parseCellReference(const QString& ref, int& row, int& col);

}  // namespace platform::office
