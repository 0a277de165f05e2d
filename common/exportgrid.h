#pragma once
#include <QString>
#include <QStringList>

class QTableWidget;

namespace platform {
class Recordset;
}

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

// Whether the grid's column 0 goes into the workbook: never (it is the row
// headers), or when cell (0, 0) holds a title, as its first column.
enum class GridColumn0 { Drop, KeepWhenTitled };

// The grid's content in a new workbook, opened with the desktop's default
// application (in place of a new workbook in a running spreadsheet
// program). The workbook is a new file under the install folder's
// appWeb/excel/, never one that was there; its sheet "sheet1" holds grid
// cell (r, c) at sheet row r + 1, column c, as text, for every column from
// 1 whose width is above 0 (a hidden column stays empty, so the sheet keeps
// the grid's column numbers); the header row is bold. With KeepWhenTitled
// and a title in cell (0, 0) every column from 0 goes one sheet column
// further right (grid column 0 in sheet column 1).
// Returns the file's path, or the empty text when the export failed; a
// failure is not shown to the user.
QString exportGridToExcel(const GridSource& grid, GridColumn0 column0 = GridColumn0::Drop);

// A plain table: its horizontal header is grid row 0 and its vertical
// header grid column 0, so table cell (r, c) is grid cell (r + 1, c + 1);
// hidden columns are columns of width 0.
QString exportGridToExcel(const QTableWidget& grid);

// The records of rs from its current row on in a new workbook named and
// opened as exportGridToExcel's: titles in row 1 (column k holds title k),
// the records from row 2, one column per field in the query's order. A
// number field's value is a number cell, a date field's a date cell (when
// it reads as one), anything else text; NULL leaves the cell empty. The set
// is read to its end. The path, or "" when nothing was written.
QString exportRecordsToExcel(platform::Recordset& rs, const QStringList& titles);

}  // namespace common
