#pragma once
#include <QString>

class QTableWidget;

namespace common {

// What the export reads of a grid. Row 0 is the header row and column 0 the
// fixed row-header column; a column of width 0 is hidden.
struct GridSource {
    virtual ~GridSource() = default;
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int columnWidth(int c) const = 0;
    virtual QString text(int r, int c) const = 0;
};

// The grid's content in a new workbook, opened with the desktop's default
// application (in place of a new workbook in a running spreadsheet
// program). The workbook is a new file under the install folder's
// appWeb/excel/, never one that was there; its sheet "sheet1" holds grid
// cell (r, c) at sheet row r + 1, column c, as text, for every column from
// 1 whose width is above 0 (a hidden column stays empty, so the sheet keeps
// the grid's column numbers); the header row is bold.
// Returns the file's path, or the empty text when the export failed; a
// failure is not shown to the user.
QString exportGridToExcel(const GridSource& grid);

// A plain table: its horizontal header is grid row 0 and its vertical
// header grid column 0, so table cell (r, c) is grid cell (r + 1, c + 1);
// hidden columns are columns of width 0.
QString exportGridToExcel(const QTableWidget& grid);

}  // namespace common
