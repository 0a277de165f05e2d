/*
 * Turns a workbook cell's number into the text the spreadsheet shows. A cell's format, known by a
 * built-in id or by its format code, is first reduced to a DateKind, and that kind then decides
 * between a plain decimal and a date, a time or both. Serials outside the accepted range fall back
 * from the date path to the plain decimal.
 */
#include "platform/office/cellformat_p.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace platform::office::detail {

QString numberText(double x) {
    if (!std::isfinite(x))
        return QString();
    if (x == 0)
        return QStringLiteral("0");
    // Fourteen decimals after the leading digit make 15 significant ones, so 0.1 + 0.2 reads 0.3.
    // The digits and the exponent are then put together by hand: 1234.5 gives "12345" and 3, so
    // the point goes after four digits; 0.00125 gives "125" and -3, so two zeros follow "0.".
    const QString e = QString::number(std::fabs(x), 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits)
            out = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        else
            out = digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
    } else {
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return x < 0 ? QLatin1Char('-') + out : out;
}

DateKind builtInKind(int id) {
    // 27 to 36 and 50 to 58 are the East Asian built-in formats.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 ||
        id == 58)
        return DateKind::Date;
    if (id == 22)
        return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    return DateKind::None;
}

// What a number format shows of a serial number: the letters outside quoted
// texts, escapes and bracketed colours or locales decide ("m" is a month
// unless the format also has hours or seconds).
DateKind formatKind(const QString& code) {
    bool y = false, d = false, m = false, h = false, s = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        // Only the first section of the code, the one before an unquoted semicolon, decides the
        // kind.
        if (ch == QLatin1Char(';'))
            break;
        if (ch == QLatin1Char('"')) {
            // Jumps to the closing quote; without one the scan ends and the letters found so far
            // decide.
            i = code.indexOf(QLatin1Char('"'), i + 1);
            if (i < 0)
                break;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // Each of these marks takes the next character as its argument, so that character must
            // not count as a date letter.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            // Elapsed times such as [h] count as time letters, while [Red] must be skipped whole
            // or its "d" would make a date.
            if (elapsed.match(inner).hasMatch())
                (inner.startsWith(QLatin1Char('h')) ? h : inner.startsWith(QLatin1Char('m')) ? m : s) = true;
            i = end;
        } else {
            switch (ch.toLower().unicode()) {
            case 'y': y = true; break;
            case 'd': d = true; break;
            case 'm': m = true; break;
            case 'h': h = true; break;
            case 's': s = true; break;
            default: break;
            }
        }
    }
    const bool time = h || s;
    const bool date = y || d || (m && !time);
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return DateKind::None;
}

QString serialText(double serial, DateKind kind, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)  // beyond 9999-12-31
        return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    // Rounding to whole seconds can reach a full day: 1.999999 gives day 1 and 86400 seconds,
    // which must become day 2 at 00:00:00. Without the carry the time would wrap to midnight on
    // the day before.
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    if (kind == DateKind::Time)
        return time;
    QString dateText;
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(days).toString(Qt::ISODate);
    } else if (days == 60) {
        dateText = QStringLiteral("1900-02-29");  // the day the 1900 system counts although it never was
    } else {
        // The base moves by one day around serial 60: 59 gives 1900-02-28 and 61 gives 1900-03-01.
        dateText = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days).toString(Qt::ISODate);
    }
    return kind == DateKind::DateTime ? dateText + QLatin1Char(' ') + time : dateText;
}

}  // namespace platform::office::detail
