#pragma once
#include "platform/db/value.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <span>

namespace common {

// Numbers read from the database, a page or a form. The value's text loses
// every blank and comma (so "85,5" reads 855); full-width digits count as
// ASCII digits and the full-width blank and comma are removed too, because
// pages and forms filled with a Chinese input method produce them. A text
// that is not a number (sign, digits, optional fraction and exponent) is 0;
// for toDouble, so is a number too large for a double.
// A double is first written with 15 significant digits, as its text.
//
// toInt: 0 < x < 0.5 gives 0, 0.5 <= x < 1 gives 1, anything else rounds to
// the nearest integer with a half going to the even neighbour (2.5 -> 2,
// -2.5 -> -2). A result outside 32 bits throws AppError(errOverflow).
// The text a number is read from: every blank and comma removed, full-width
// digits, blank and comma taken as their ASCII forms (a Chinese input method
// types them easily).
QString cleanNumberText(const QString& text);

// A whole number of up to nine ASCII digits with an optional leading minus,
// as ids and counts are stored: read directly, as the general number path
// would read it; nullopt for any other text. Lists read thousands.
std::optional<int> plainWholeNumber(const QString& text);

int toInt(const QVariant& value);
int toInt(const QString& text);
int toInt(const char* text);
int toInt(double value);
int toInt(const platform::Value& value);

// A whole number read strictly, as a conversion that refuses text does: a
// text that is empty or no number throws AppError(13, "类型不匹配") with the
// source, one outside 32 bits AppError(errOverflow); halves go to the even
// neighbour. Blanks around the number are allowed.
int strictInt(const QString& text, const QString& source);

double toDouble(const QVariant& value);
double toDouble(const QString& text);
double toDouble(const char* text);
double toDouble(const platform::Value& value);

// a / b, or 0 when b is 0.
double safeDivide(double a, double b);

// The value padded with padText on the left (padLeft) or right until it is at
// least length characters long; a longer value is returned unchanged. An
// empty padText throws AppError(errInvalidArgument).
QString padString(const QString& value, int length, const QString& padText, bool padLeft);
QString padString(qint64 value, int length, const QString& padText, bool padLeft);

// Full-width colons in time become ":" (the caller keeps that change). Valid
// when the text holds a ":", reads as a number without its colons, the hour
// rounds to 0..24, the minute to 0..60 and, with three or more fields, the
// second to 0..60. A field too large for toInt makes the time invalid.
bool isValidTime(QString& time);
// "h:m:00" for two fields, "h:m:s" for more (fields as written, later ones
// dropped); "00:00:00" when isValidTime fails.
QString normalizeTime(QString& time);

// Completed years (element 0) and months beyond them (element 1).
using AgeArray = std::array<int, 2>;

// A date text as the programs write one: "yyyy-MM-dd", "yyyy-M-d",
// "yyyy/M/d", optionally followed by a time of day; an invalid QDate when the
// text is no date.
QDate parseDateText(const QString& text);

// The date as the pages, reports and messages write it ("2009-3-20");
// empty for no date.
QString shortDateText(const QDate& date);

// The date as the database stores it ("2009-03-20"), as
// QDate::toString("yyyy-MM-dd") writes it for years 0 to 9999, without
// parsing a format for every date of a list; empty for no date.
QString isoDateText(const QDate& date);

// Age from birth to reference by calendar years and months, one month less
// when the reference's day of the month is before the birth's. A reference of
// 1900-01-01 stands for today; the first form writes today's date back into
// the caller's variable. A birth that is no date (or an invalid reference)
// gives {0, 0}; a birth after the reference gives negative years.
AgeArray ageYearsMonths(const QString& birth, QDate& reference);
AgeArray ageYearsMonths(const QString& birth, const QDate& reference);
// The same from a birth day already read (an invalid one gives {0, 0}).
AgeArray ageYearsMonths(const QDate& born, const QDate& reference);

// years + "岁" + months + "个月"; "年龄错误" when element 0 or 1 is missing.
// Takes an AgeArray, a QList<int> or a std::vector<int>.
QString formatAge(std::span<const int> age);

// "男" for "1", "女" for "0", "未知" for anything else (" 1" included).
QString sexText(const QString& code);

// item when list is empty, else list + separator + item.
QString joinNonEmpty(const QString& list, const QString& item, const QString& separator);

// The lines of a GB18030 file joined without line breaks. A file that cannot
// be opened throws AppError(errFileNotFound).
QString readTextFile(const QString& path);
// Creates or replaces the file with the text and CR LF, in GB18030. Failures
// are ignored: the file may then be missing or incomplete.
void writeTextFile(const QString& path, const QString& text);

// The pinyin initial (a lower-case letter) of the first character of ch, by
// the GB2312 code ranges of the level-1 hanzi; empty for anything else.
QString pinyinInitial(const QString& ch);
QString pinyinInitial(QChar ch);
// pinyinInitial of every character, in order.
QString pinyinInitials(const QString& text);

// True when the acuity (text before a "+" or "＋", blanks removed) is above
// 0 and below the normal value for age[0] years: 3 or less 0.5/4.7, 4 years
// 0.6/4.8, older 0.8/4.9, in decimal (slModel not 0) or five-point notation
// (slModel 0); false for one the notation does not hold (readStoredAcuity).
// An age without element 0 throws AppError(errSubscript).
bool isVisionBelowNormal(std::span<const int> age, const QString& vision, int slModel);

// "近视" when flag is not 0, else "".
QString myopiaText(int flag);

// The plain text of a number: at most 15 significant digits, no exponent,
// no trailing zeros or decimal point ("12.5", "0.1", "100", "-0.00001").
QString numberText(double value);
// The number with exactly `decimals` decimals ("0.00", "0.0"), rounding half
// away from zero on its 15-significant-digit decimal value: 6.25 gives "6.3"
// with one decimal (printf gives "6.2") and 2.675 gives "2.68" with two,
// although the double nearest 2.675 lies below it.
QString formatFixed(double value, int decimals);

}  // namespace common
