#pragma once
#include <QDateTime>
#include <QString>

#include <map>
#include <utility>

namespace platform::office {

// A new .xlsx workbook with one worksheet, built in memory and written by
// save(). Rows and columns count from 0: cell (0, 0) is A1, (11, 27) is AB12.
// Cells that are never set stay missing from the sheet.
class WorkbookWriter {
public:
    explicit WorkbookWriter(QString sheetName = QStringLiteral("sheet1"));

    // Setting a cell again replaces its value and its boldness. Negative
    // positions or positions beyond the sheet's limits make save() fail.
    void setText(int row, int col, const QString& text, bool bold = false);
    void setNumber(int row, int col, double value, bool bold = false);
    // A date (yyyy-mm-dd) or a date with its time of day (yyyy-mm-dd hh:mm:ss)
    // as the spreadsheet's own date value. An invalid one makes save() fail.
    void setDate(int row, int col, const QDate& date, bool bold = false);
    void setDateTime(int row, int col, const QDateTime& dateTime, bool bold = false);
    // Width in characters of the default font, as the spreadsheet counts it.
    void setColumnWidth(int col, double width);

    // Writes the workbook to path, replacing a file that is there only once
    // the new one is complete. False when the sheet name, a cell or the file
    // cannot be written; then nothing at path has changed.
    bool save(const QString& path) const;

private:
    enum class Kind { Text, Number, Date, DateTime };
    struct Cell {
        Kind kind = Kind::Text;
        QString text;
        double number = 0;
        QDateTime when;
        bool bold = false;
    };
    QString sheetName_;
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, double> widths_;
};

}  // namespace platform::office
