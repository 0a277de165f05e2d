#include "common/typednumber.h"

#include "common/values.h"

#include <cmath>

namespace common {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

// Digits with at most one point (none for a whole number), at least one digit.
bool isDigitsAndPoint(QStringView t, bool fraction) {
    qsizetype digits = 0, points = 0;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && fraction)
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

QString notANumber(const QString& typed, NumberKind kind) {
    if (!kind.fraction)
        return quoted(typed) + QStringLiteral("不是一个整数，没有填入。这里只能用数字填一个整数。");
    if (kind.sign)
        return quoted(typed) + QStringLiteral("不是一个数字，没有填入。请只用数字、小数点“.”和正负号。");
    return quoted(typed) + QStringLiteral("不是一个数字，没有填入。请只用数字和小数点“.”。");
}

}  // namespace

double TypedNumber::value() const { return refusal || text.isEmpty() ? 0.0 : toDouble(text); }

QString asciiNumberChars(QString typed) {
    for (QChar& c : typed) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(char16_t(u'0' + (u - u'０')));
        else if (u == u'．' || u == u'。')
            c = QLatin1Char('.');
        else if (u == u'－')
            c = QLatin1Char('-');
        else if (u == u'＋')
            c = QLatin1Char('+');
    }
    return typed;
}

QString numberEntryText(const QString& typed) {
    const QString ascii = asciiNumberChars(typed);
    qsizetype first = 0, end = ascii.size();
    while (first < end && isBlank(ascii[first]))
        ++first;
    while (end > first && isBlank(ascii[end - 1]))
        --end;
    return ascii.mid(first, end - first);
}

TypedNumber readTypedNumber(const QString& typed, NumberKind kind) {
    const QString text = numberEntryText(typed);
    if (text.isEmpty())
        return {};
    const bool signedText = text.startsWith(u'-') || text.startsWith(u'+');
    const QStringView digits = signedText ? QStringView(text).mid(1) : QStringView(text);
    if (!isDigitsAndPoint(digits, kind.fraction)) {
        // "9.5" where a whole number goes says what it is.
        if (!kind.fraction && isDigitsAndPoint(digits, true))
            return {{}, quoted(typed) + QStringLiteral("不是整数，没有填入。这里只能填一个整数。")};
        return {{}, notANumber(typed, kind)};
    }
    if (signedText && !kind.sign) {
        if (text.startsWith(u'-'))
            return {{}, quoted(typed) + QStringLiteral("是负数，没有填入。这里只能填0或更大的数。")};
        return {{}, notANumber(typed, kind)};
    }
    // A number no double holds would read as 0 later.
    if (!std::isfinite(text.toDouble()))
        return {{}, quoted(typed) + QStringLiteral("太大了，没有填入。")};
    return {text, std::nullopt};
}

}  // namespace common
