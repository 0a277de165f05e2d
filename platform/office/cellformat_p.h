#pragma once
#include <QString>

// How a workbook cell's number reads as text: the same for both workbook
// formats, so that one child list gives the same rows whichever way it was
// saved.
namespace platform::office::detail {

enum class DateKind { None, Date, DateTime, Time };

// What a built-in number format (by its id) shows of a serial number.
DateKind builtInKind(int id);
// What a format code ("yyyy\-mm\-dd", "0.00", "[h]:mm") shows of one.
DateKind formatKind(const QString& code);

// A number with at most 15 significant digits, written without exponent, as
// the spreadsheet shows a general number; "" for infinities and NaN.
QString numberText(double x);
// A serial number as yyyy-MM-dd, yyyy-MM-dd hh:mm:ss or hh:mm:ss; outside
// the years the spreadsheet counts, as a plain number.
QString serialText(double serial, DateKind kind, bool date1904);
// A cell's number in a format of that kind.
inline QString cellNumberText(double x, DateKind kind, bool date1904) {
    return kind == DateKind::None ? numberText(x) : serialText(x, kind, date1904);
}

}  // namespace platform::office::detail
