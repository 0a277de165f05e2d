/*
 * Turns a typed entry into a stored number spelling or a Chinese refusal text that quotes the
 * entry. readTypedNumber first makes the characters ASCII and trims the ends, then tests syntax
 * and sign, builds the plain form, and tests its length, digit count and range, leaving at the
 * first test that fails. The double is used there only for the range test; a caller gets the text
 * and converts it through TypedNumber::value. readNumberPart runs the same reading for one piece
 * of a longer value, and turns an empty or refused piece into nullopt.
 */
#include "common/typednumber.h"

#include "common/values.h"
#include "platform/ui/entryrule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace common {

namespace {

// A blank, or the line end a text pasted from a cell brings.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\r' || c == u'\n';
}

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
    // "." alone has a point but no digit and fails; "14." and ".5" pass here and get their plain
    // form in plainNumberText.
    return digits > 0 && points <= 1;
}

const QString& notWhole() {
    static const QString text = QStringLiteral("不是整数，没有填入。这里只能填一个整数。");
    return text;
}

QString notANumber(const QString& entry, NumberKind kind) {
    if (!kind.fraction)
        return quoted(entry) + notWhole();
    if (kind.sign)
        return quoted(entry) + QStringLiteral("不是一个数字，没有填入。请只用数字、小数点“.”和正负号。");
    return quoted(entry) + QStringLiteral("不是一个数字，没有填入。请只用数字和小数点“.”。");
}

// The digits that carry the value: all but the zeros in front.
qsizetype significantDigits(QStringView digits) {
    // Zeros right after the point count as leading too, while zeros at the end count as digits:
    // "0.0050" has 2.
    qsizetype n = 0;
    bool leading = true;
    for (const QChar c : digits) {
        if (c == u'.')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++n;
    }
    return n;
}

QString boundText(double bound, bool fraction) {
    return fraction ? numberText(bound) : QString::number(static_cast<long long>(bound));
}

}  // namespace

double TypedNumber::value() const { return refusal || text.isEmpty() ? 0.0 : toDouble(text); }

// Each character is replaced by exactly one other, so the length stays the same. A full-width
// comma becomes an ASCII one rather than vanishing, which lets the syntax test still refuse it.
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
        else if (u == u'，')
            c = QLatin1Char(',');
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

QString plainNumberText(const QString& number, NumberKind kind) {
    QStringView t(number);
    QChar sign;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        sign = t.front();
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(u'.');
    QStringView whole = point < 0 ? t : t.left(point);
    const QStringView after = point < 0 ? QStringView() : t.mid(point + 1);
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    QString out = whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!after.isEmpty())
        out += u'.' + after.toString();
    // The sign is decided last, on the finished digits: "-00.0" becomes "0.0" without its minus,
    // while "-01.50" becomes "-1.50" where the kind takes a sign.
    bool zero = true;
    for (const QChar c : out)
        zero = zero && (c == u'0' || c == u'.');
    if (!sign.isNull() && kind.sign && !zero)
        out.prepend(sign);
    return out;
}

TypedNumber readTypedNumber(const QString& typed, NumberKind kind) {
    const QString text = numberEntryText(typed);
    if (text.isEmpty())
        return {};
    const bool signedText = text.startsWith(u'-') || text.startsWith(u'+');
    const QStringView digits = signedText ? QStringView(text).mid(1) : QStringView(text);
    // Syntax comes before the sign rule, so "-abc" is refused as no number and not as a negative
    // one. plainNumberText relies on this test having passed.
    if (!isDigitsAndPoint(digits, kind.fraction))
        return {{}, notANumber(text, kind)};
    // A "+" is the sign a number without one has.
    if (text.startsWith(u'-') && !kind.sign)
        return {{}, quoted(text) + QStringLiteral("是负数，没有填入。这里只能填") +
                        boundText(std::max(kind.smallest, 0.0), kind.fraction) + QStringLiteral("或更大的数。")};
    const QString plain = plainNumberText(text, kind);
    // The length is that of the plain form, a kept sign included: "0092.5" counts 4 characters,
    // "-1.50" counts 5.
    if (kind.maxLength > 0 && plain.size() > kind.maxLength)
        return {{}, platform::ui::tooLongRefusal(text, kind.maxLength)};
    if (kind.fraction && significantDigits(digits) > kDoubleDigits)
        return {{}, quoted(text) + QStringLiteral("太长，没有填入。这里最多填") + QString::number(kDoubleDigits) +
                        QStringLiteral("位数字。")};
    const double value = plain.toDouble();
    // With sign set and smallest left at 0, the lower bound depends on fraction. For largest 20, a
    // fractional kind takes -20 to 20, while a whole one takes everything from the least int up to
    // 20.
    const double largest = kind.largest > 0      ? kind.largest
                           : kind.fraction       ? std::numeric_limits<double>::max()
                                                 : double(std::numeric_limits<int>::max());
    const double smallest = !kind.sign             ? std::max(kind.smallest, 0.0)
                            : kind.smallest != 0   ? kind.smallest
                            : kind.fraction        ? -largest
                                                   : double(std::numeric_limits<int>::min());
    if (!std::isfinite(value) || value > largest)
        return {{}, quoted(text) + QStringLiteral("太大了，没有填入。这里最多填") + boundText(largest, kind.fraction) +
                        QStringLiteral("。")};
    if (value < smallest)
        return {{}, quoted(text) + QStringLiteral("太小了，没有填入。这里最少填") +
                        boundText(smallest, kind.fraction) + QStringLiteral("。")};
    return {plain, std::nullopt};
}

std::optional<TypedNumber> readNumberPart(const QString& part, NumberKind kind) {
    // The part must already be in the form numberEntryText gives, so " 4.9" or a full-width digit
    // yields nothing even though readTypedNumber alone would accept it.
    if (numberEntryText(part) != part)
        return std::nullopt;
    TypedNumber n = readTypedNumber(part, kind);
    if (!n.taken() || n.isEmpty())
        return std::nullopt;
    return n;
}

}  // namespace common
