#include "common/exportgrid.h"

#include "platform/office/desktopopen.h"
#include "platform/office/workbookwriter.h"
#include "platform/settings/appfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>

namespace common {

namespace {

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
        if (r == 0 && c == 0)
            return QString();
        if (r == 0)
            return t_.model()->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        if (c == 0)
            return t_.model()->headerData(r - 1, Qt::Vertical, Qt::DisplayRole).toString();
        const QTableWidgetItem* item = t_.item(r - 1, c - 1);
        return item ? item->text() : QString();
    }

private:
    const QTableWidget& t_;
};

// Claims a name that no file has (a file made to keep it), so that two
// exports in one second, or from two programs, never share a workbook.
QString reserveExportFile() {
    const QString folder = platform::appFolder() + QStringLiteral("/appWeb/excel");
    if (!QDir().mkpath(folder))
        return QString();
    const QString stem = folder + QStringLiteral("/grid-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 1; n < 10000; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-") + QString::number(n)) +
                             QStringLiteral(".xlsx");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!f.exists())
            return QString();  // the folder refuses new files
    }
    return QString();
}

}  // namespace

QString exportGridToExcel(const GridSource& grid) {
    try {
        platform::office::WorkbookWriter book(QStringLiteral("sheet1"));
        const int rows = grid.rows();
        const int cols = grid.cols();
        for (int c = 1; c < cols; ++c) {
            if (grid.columnWidth(c) <= 0)
                continue;
            for (int r = 0; r < rows; ++r)
                book.setText(r, c - 1, grid.text(r, c), r == 0);
        }
        const QString path = reserveExportFile();
        if (path.isEmpty())
            return QString();
        if (!book.save(path)) {
            QFile::remove(path);
            return QString();
        }
        // The workbook is written; whether a program shows it is the desktop's affair.
        platform::office::openWithDefaultApp(path);
        return path;
    } catch (...) {
        return QString();
    }
}

QString exportGridToExcel(const QTableWidget& grid) { return exportGridToExcel(TableWidgetGrid(grid)); }

}  // namespace common
