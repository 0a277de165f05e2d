/*
 * Builds a workbook from a grid or a set of records and opens it for the user. Both exports fill
 * the book cell by cell and then hand it to saveAndOpen, which claims a new file name before it
 * writes and opens the file. A plain table goes through the grid export too, by way of an adapter
 * that puts its headers in row 0 and column 0. An exception during the filling or saving ends as
 * an empty path, so a caller must test the returned text.
 */
#include "common/exportgrid.h"

#include "common/openfile.h"
#include "common/values.h"
#include "platform/db/recordset.h"
#include "platform/office/workbookwriter.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>

namespace common {

namespace {

// Shifts the table by one row and one column to make room for its headers: grid cell (3, 2) is
// table item (2, 1). It keeps only a reference, so the table must outlive it.
class TableWidgetGrid : public GridSource {
public:
    explicit TableWidgetGrid(const QTableWidget& t) : t_(t) {}
    int rows() const override { return t_.rowCount() + 1; }
    int cols() const override { return t_.columnCount() + 1; }
    int columnWidth(int c) const override {
        if (c == 0)
            return t_.verticalHeader()->isHidden() ? 0 : t_.verticalHeader()->width();
        return t_.isColumnHidden(c - 1) ? 0 : t_.columnWidth(c - 1);
    }
    QString text(int r, int c) const override {
        // The corner has no title, so column 0 of a plain table would be left out even with
        // KeepWhenTitled.
        if (r == 0 && c == 0)
            return QString();
        // The model is asked because a header without an item of its own still has a label there:
        // its number, such as "3" for table column 2.
        if (r == 0)
            return t_.model()->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        if (c == 0)
            return t_.model()->headerData(r - 1, Qt::Vertical, Qt::DisplayRole).toString();
        const QTableWidgetItem* item = t_.item(r - 1, c - 1);
        // A table cell that was never filled has no item and counts as empty.
        return item ? item->text() : QString();
    }

private:
    const QTableWidget& t_;
};

// Claims a name that no file has (a file made to keep it), so that two
// exports in one second, or from two programs, never share a workbook.
QString reserveExportFile(const QString& prefix) {
    const QString folder = platform::appFolder() + QStringLiteral("/appWeb/excel");
    if (!QDir().mkpath(folder))
        return QString();
    const QString stem = folder + QLatin1Char('/') + prefix + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // The first try carries no number, the second ends in "-2" and the last in "-9999"; when all
    // are taken the result is empty.
    for (int n = 1; n < 10000; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-") + QString::number(n)) +
                             QStringLiteral(".xlsx");
        QFile f(path);
        // NewOnly makes the test for the name and the creation of the file one step. Testing first
        // and creating afterwards would let two programs take the same name.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!f.exists())
            return QString();  // the folder refuses new files
    }
    return QString();
}

// Writes the book into a new file of the export folder and opens it; the
// path, or "" (and no file) when it could not be written.
QString saveAndOpen(const platform::office::WorkbookWriter& book, const QString& prefix) {
    const QString path = reserveExportFile(prefix);
    if (path.isEmpty())
        return QString();
    if (!book.save(path)) {
        // The claimed name already stands as a file, so a save that returns false has to remove
        // it.
        QFile::remove(path);
        return QString();
    }
    openWrittenFile(path, QStringLiteral("表格"), QStringLiteral("导出的表格"));
    return path;
}

}  // namespace

QString exportGridToExcel(const GridSource& grid, GridColumn0 column0) {
    try {
        platform::office::WorkbookWriter book(QStringLiteral("sheet1"));
        const int rows = grid.rows();
        const int cols = grid.cols();
        // The sheet column (from 0) of grid column c is c - 1, or c when
        // column 0 goes along.
        const bool keep0 = column0 == GridColumn0::KeepWhenTitled && rows > 0 && cols > 0 &&
                           !grid.text(0, 0).isEmpty();
        // With a shift of 1 grid column 3 lands in sheet column 2, with 0 in sheet column 3. The
        // loop starts at the same number as the shift, so the target is never negative.
        const int shift = keep0 ? 0 : 1;
        for (int c = keep0 ? 0 : 1; c < cols; ++c) {
            if (grid.columnWidth(c) <= 0)
                continue;
            for (int r = 0; r < rows; ++r)
                book.setText(r, c - shift, grid.text(r, c), r == 0);
        }
        return saveAndOpen(book, QStringLiteral("grid"));
    } catch (...) {
        return QString();
    }
}

QString exportRecordsToExcel(platform::Recordset& rs, const QStringList& titles) {
    try {
        platform::office::WorkbookWriter book(QStringLiteral("sheet1"));
        // The titles are not matched against the fields: a surplus title heads an empty column,
        // and a field without one has no heading.
        for (int k = 0; k < titles.size(); ++k)
            book.setText(0, k, titles[k]);
        const int fields = rs.fieldCount();
        // Row 0 belongs to the titles. A set that is already at its end gives a workbook with the
        // titles alone.
        for (int row = 1; !rs.eof(); ++row, rs.moveNext()) {
            for (int c = 0; c < fields; ++c) {
                const platform::Value v = rs.field(c);
                if (v.isNull())
                    continue;
                const QString text = v.toString();
                // The kind only decides which cell is tried first; a value that does not read as
                // its kind is kept as text, not dropped.
                switch (rs.fieldKind(c)) {
                case platform::FieldKind::Number: {
                    bool ok = false;
                    // "12.50" becomes the number 12.5, while "1,234" does not convert and stays
                    // text.
                    const double number = text.trimmed().toDouble(&ok);
                    ok ? book.setNumber(row, c, number) : book.setText(row, c, text);
                    break;
                }
                case platform::FieldKind::Date:
                case platform::FieldKind::DateTime: {
                    const QDate day = parseDateText(text);
                    const QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    // A time of 08:30:00 gives a cell with date and time. Midnight counts as no
                    // time, so such a value goes on to the plain date test.
                    if (when.isValid() && when.time() != QTime(0, 0))
                        book.setDateTime(row, c, when);
                    else if (day.isValid())
                        book.setDate(row, c, day);
                    else
                        book.setText(row, c, text);
                    break;
                }
                case platform::FieldKind::Text:
                    book.setText(row, c, text);
                    break;
                }
            }
        }
        return saveAndOpen(book, QStringLiteral("list"));
    } catch (...) {
        return QString();
    }
}

// The adapter lasts until the call returns, and being a GridSource it selects the overload above,
// with column 0 dropped.
QString exportGridToExcel(const QTableWidget& grid) { return exportGridToExcel(TableWidgetGrid(grid)); }

}  // namespace common
