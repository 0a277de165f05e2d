#include "platform/office/workbookwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cstdio>

namespace platform::office {

namespace {

constexpr int maxRows = 1048576;
constexpr int maxCols = 16384;

bool inSheet(int row, int col) { return row >= 0 && row < maxRows && col >= 0 && col < maxCols; }

// A name beside the target, so that the finished file can be renamed over
// it in one step; the library creates the file itself, so it gets the
// ordinary permissions of a new file.
QString partName(const QString& path) {
    const QFileInfo fi(path);
    for (;;) {
        const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                             QStringLiteral(".part-") +
                             QString::number(QRandomGenerator::global()->generate64(), 16);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// The file format writes characters XML cannot hold as _xHHHH_; a text
// that holds such a sequence itself must escape its "_" to stay as written.
QString escapeLiteralEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression re(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    return QString(text).replace(re, QStringLiteral("_x005F_\\1"));
}

}  // namespace

WorkbookWriter::WorkbookWriter(QString sheetName) : sheetName_(std::move(sheetName)) {}

void WorkbookWriter::setText(int row, int col, const QString& text, bool bold) {
    cells_[{row, col}] = Cell{Kind::Text, text, 0, {}, bold};
}

void WorkbookWriter::setNumber(int row, int col, double value, bool bold) {
    cells_[{row, col}] = Cell{Kind::Number, QString(), value, {}, bold};
}

void WorkbookWriter::setDate(int row, int col, const QDate& date, bool bold) {
    cells_[{row, col}] = Cell{Kind::Date, QString(), 0, QDateTime(date, QTime(0, 0)), bold};
}

void WorkbookWriter::setDateTime(int row, int col, const QDateTime& dateTime, bool bold) {
    cells_[{row, col}] = Cell{Kind::DateTime, QString(), 0, dateTime, bold};
}

void WorkbookWriter::setColumnWidth(int col, double width) { widths_[col] = width; }

bool WorkbookWriter::save(const QString& path) const {
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return false;
    const QString part = partName(path);
    const QByteArray partBytes = QFile::encodeName(part);

    lxw_workbook* wb = workbook_new(partBytes.constData());
    if (!wb)
        return false;
    bool ok = true;
    const QByteArray sheetName = sheetName_.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.constData());
    lxw_format* bold = workbook_add_format(wb);
    // Date cells by kind and boldness: date, date bold, date-time, date-time bold.
    lxw_format* dates[4] = {workbook_add_format(wb), workbook_add_format(wb), workbook_add_format(wb),
                            workbook_add_format(wb)};
    if (!ws || !bold || !dates[0] || !dates[1] || !dates[2] || !dates[3]) {
        ok = false;
    } else {
        format_set_bold(bold);
        for (int i = 0; i < 4; ++i) {
            format_set_num_format(dates[i], i < 2 ? "yyyy-mm-dd" : "yyyy-mm-dd hh:mm:ss");
            if (i % 2)
                format_set_bold(dates[i]);
        }
        for (const auto& [col, width] : widths_) {
            if (col < 0 || col >= maxCols || width < 0 ||
                worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width, nullptr) != LXW_NO_ERROR)
                ok = false;
        }
        for (const auto& [pos, cell] : cells_) {
            if (!ok)
                break;
            const auto [row, col] = pos;
            if (!inSheet(row, col)) {
                ok = false;
                break;
            }
            lxw_format* f = cell.bold ? bold : nullptr;
            lxw_error e;
            if (cell.kind == Kind::Number) {
                e = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), cell.number, f);
            } else if (cell.kind == Kind::Date || cell.kind == Kind::DateTime) {
                if (!cell.when.isValid()) {
                    ok = false;
                    break;
                }
                const QDate d = cell.when.date();
                const QTime t = cell.when.time();
                lxw_datetime dt = {d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                   t.second() + t.msec() / 1000.0};
                lxw_format* df = dates[(cell.kind == Kind::Date ? 0 : 2) + (cell.bold ? 1 : 0)];
                e = worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(col), &dt, df);
            } else if (cell.text.isEmpty()) {
                // An empty text is a missing cell, unless it carries the bold format.
                e = f ? worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), f) : LXW_NO_ERROR;
            } else {
                const QByteArray utf8 = escapeLiteralEscapes(cell.text).toUtf8();
                e = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8.constData(), f);
            }
            if (e != LXW_NO_ERROR)
                ok = false;
        }
    }
    // The workbook must be closed in any case to free it; it then writes the part file.
    const lxw_error closed = workbook_close(wb);
    ok = ok && closed == LXW_NO_ERROR;
    if (ok)
        ok = std::rename(partBytes.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        QFile::remove(part);
    return ok;
}

}  // namespace platform::office
