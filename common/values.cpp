#include "common/values.h"

#include "common/acuity.h"
#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace common {

namespace {

using platform::AppError;

// The descriptions that go with these run-time error numbers in the error
// window and in the dispatchers' "发生错误！" messages.
const QString overflowText = QStringLiteral("溢出");
const QString subscriptText = QStringLiteral("下标越界");
const QString invalidArgumentText = QStringLiteral("无效的过程调用或参数");
const QString fileNotFoundText = QStringLiteral("文件未找到");
constexpr long errFileAccess = 75;
const QString fileAccessText = QStringLiteral("路径/文件访问错误");

// Optional sign, digits with an optional point and fraction (at least one
// digit), optional exponent; nothing else ("inf", "0x10" and "1e" are not
// numbers here, though QString::toDouble would take some of them).
// A text may end in one line feed, as a pattern's end anchor allows. Scanned
// by hand: reports read thousands of values, and a pattern match per value
// cost more than the rest of reading it.
bool isNumberSyntax(const QString& t) {
    qsizetype n = t.size();
    if (n > 0 && t.at(n - 1) == u'\n')
        --n;
    const auto digit = [&](qsizetype i) { return i < n && t.at(i) >= u'0' && t.at(i) <= u'9'; };
    qsizetype i = 0;
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    qsizetype mantissa = 0;
    while (digit(i)) {
        ++i;
        ++mantissa;
    }
    if (i < n && t.at(i) == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++mantissa;
        }
    }
    // Digits on either side of the point count together, so "5." and "-.5" are numbers while "."
    // and "+" are not.
    if (mantissa == 0)
        return false;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

// The number a cleaned text reads as; nullopt when it is none. A magnitude
// too large for a double reads as an infinity.
std::optional<double> readNumber(const QString& raw) {
    const QString t = cleanNumberText(raw);
    if (!isNumberSyntax(t))
        return std::nullopt;
    return t.toDouble();  // C locale; an underflow gives 0
}

// The text of a value: a double is written as numberText writes it, so that a
// number and its text convert alike.
QString valueText(const QVariant& value) {
    // A null value becomes an empty text, which the readers then take as 0.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return numberText(value.toDouble());
    return value.toString();
}

// Nearest integer, a half going to the even neighbour; nullopt outside 32 bits.
std::optional<int> roundToInt32(double x) {
    // Values from 0.5 up to 1 give 1, so 0.5 itself gives 1. Outside the first two branches a half
    // goes to the even side: 1.5 and 2.5 both give 2, and -0.5 gives 0.
    double r;
    if (x > 0 && x < 0.5)
        r = 0;
    else if (x >= 0.5 && x < 1)
        r = 1;
    else {
        const double f = std::floor(x);
        const double diff = x - f;
        if (diff > 0.5)
            r = f + 1;
        else if (diff < 0.5)
            r = f;
        else
            r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    }
    // The range is tested on the double, since casting an out-of-range double to int is undefined.
    // An infinity reaches this line still infinite and is turned away here.
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

std::optional<int> plainWholeNumber(const QString& text) {
    const qsizetype n = text.size();
    const qsizetype start = n > 0 && text.at(0) == u'-' ? 1 : 0;
    // Nine digits at most keep v below 1,000,000,000, so the sum cannot overflow an int. Longer
    // texts are left to the caller, as are an empty text, a lone "-" and a leading "+".
    if (n == start || n - start > 9)
        return std::nullopt;
    int v = 0;
    for (qsizetype i = start; i < n; ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v = v * 10 + (ch - u'0');
    }
    return start ? -v : v;
}

namespace {

// The quick path gives what the full reading would for short plain integers. Everything else goes
// through a double, so "1e2" gives 100 and "92.5" gives 92. Text that is no number gives 0, but a
// number outside 32 bits throws.
int toIntFromText(const QString& text) {
    if (const std::optional<int> v = plainWholeNumber(text))
        return *v;
    const std::optional<double> x = readNumber(text);
    if (!x)
        return 0;
    const std::optional<int> r = roundToInt32(*x);
    if (!r)
        throw AppError(platform::errOverflow, QStringLiteral("toInt"), overflowText);
    return *r;
}

// toDouble never fails: a number too large to hold counts as no number.
double toDoubleFromText(const QString& text) {
    const double x = readNumber(text).value_or(0.0);
    return std::isinf(x) ? 0.0 : x;
}

// A double as 15 significant decimal digits d1..d15 and the exponent e of
// d1.d2d3... x 10^e, rounded to nearest by the C library.
struct Decimal15 {
    bool negative = false;
    QByteArray digits;  // exactly 15 digits
    int exponent = 0;
};

// 92.5 prints as "9.25000000000000e+01" and gives the digits 925000000000000 with exponent 1. The
// value must be finite, because "inf" has no digits to collect; numberText and formatFixed both
// see to that before they call. A carry in rounding, as from 9.9999999999999999 to 10, is already
// in the exponent.
Decimal15 toDecimal15(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    Decimal15 d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    d.digits.append(*p++);
    ++p;  // the point
    while (*p >= '0' && *p <= '9')
        d.digits.append(*p++);
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    return d;
}

// Adds one to a string of decimal digits.
QByteArray incrementDigits(QByteArray n) {
    // A carry past the front makes the result one digit longer: "199" gives "200", but "99" gives
    // "100".
    int i = n.size() - 1;
    while (i >= 0 && n[i] == '9') {
        n[i] = '0';
        --i;
    }
    if (i < 0)
        n.prepend('1');
    else
        n[i] = char(n[i] + 1);
    return n;
}

bool allZeros(const QByteArray& n) {
    for (char c : n)
        if (c != '0')
            return false;
    return true;
}

// Both ends belong to the range. The codes are two GB bytes with the lead byte in the high half,
// as pinyinInitial puts them together.
struct PinyinRange {
    char letter;
    quint16 first;
    quint16 last;
};

// The level-1 hanzi of GB2312 lie in pinyin order; i, u and v begin no syllable.
constexpr PinyinRange pinyinRanges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9},
    {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6},
    {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9}, {'q', 0xC6DA, 0xC8BA},
    {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD1B8}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// Length in UTF-16 units of the character that starts at i.
qsizetype charLength(const QString& text, qsizetype i) {
    // A surrogate without its partner counts as one unit, so a loop that steps by this length
    // always advances. The index must lie inside the text.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\u3000'; }

}  // namespace

// Commas and blanks are dropped wherever they stand: "1,234" gives "1234", and "92,5" gives "925".
// Full-width points and signs are left alone, so a text holding one fails the syntax test
// afterwards.
QString cleanNumberText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u',' || u == u'\u3000' || u == u'\uFF0C')
            continue;
        if (u >= u'\uFF10' && u <= u'\uFF19')
            out.append(QChar(char16_t(u'0' + (u - u'\uFF10'))));
        else
            out.append(c);
    }
    return out;
}

int toInt(const QVariant& value) { return toIntFromText(valueText(value)); }
int toInt(const QString& text) { return toIntFromText(text); }
int toInt(const char* text) { return toIntFromText(QString::fromUtf8(text)); }
// Going through numberText rounds to 15 digits before the integer rounding, which absorbs binary
// noise: 1.4999999999999998 becomes "1.5" and then 2. A value that is not finite gives 0.
int toInt(double value) { return toIntFromText(numberText(value)); }
int toInt(const platform::Value& value) { return toIntFromText(value.toString()); }

double toDouble(const QVariant& value) { return toDoubleFromText(valueText(value)); }
double toDouble(const QString& text) { return toDoubleFromText(text); }
double toDouble(const char* text) { return toDoubleFromText(QString::fromUtf8(text)); }
double toDouble(const platform::Value& value) { return toDoubleFromText(value.toString()); }

// Unlike toInt, this throws on empty or unreadable text and removes no commas. The source is the
// place name the error carries.
int strictInt(const QString& text, const QString& source) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw AppError(13, source, QStringLiteral("类型不匹配"));
    const double r = std::nearbyint(d);  // half to even
    if (r > 2147483647.0 || r < -2147483648.0)
        throw AppError(platform::errOverflow, source, QStringLiteral("溢出"));
    return static_cast<int>(r);
}

double safeDivide(double a, double b) { return b == 0 ? 0.0 : a / b; }

QString padString(const QString& value, int length, const QString& padText, bool padLeft) {
    // An empty pad would never lengthen the text and the loop below would not end. The check comes
    // first, so it throws even when no padding is needed.
    if (padText.isEmpty())
        throw AppError(platform::errInvalidArgument, QStringLiteral("padString"), invalidArgumentText);
    QString out = value;
    // Whole copies of the pad are added, so a pad of several characters can overshoot: "7" padded
    // to 4 with "ab" on the right becomes "7abab". A value already long enough is returned uncut.
    while (out.size() < length)
        out = padLeft ? padText + out : out + padText;
    return out;
}

QString padString(qint64 value, int length, const QString& padText, bool padLeft) {
    return padString(QString::number(value), length, padText, padLeft);
}

bool isValidTime(QString& time) {
    if (time.isEmpty())
        return false;
    // The caller's text keeps this replacement even when the time turns out to be invalid.
    // normalizeTime depends on it when it splits at the ASCII colon.
    time.replace(u'：', u':');
    if (!time.contains(u':'))
        return false;
    // Joined, the fields may hold one sign at the very front and one point in all. "1:+5"
    // therefore fails here, although "+5" would pass as a field of its own.
    QString digits = time;
    digits.remove(u':');
    if (!isNumberSyntax(cleanNumberText(digits)))
        return false;
    const QStringList fields = time.split(u':');
    // A field must read as a number whose rounded value lies in [0, limit].
    auto inRange = [](const QString& field, int limit) {
        const QString t = cleanNumberText(field);
        if (!isNumberSyntax(t))
            return false;
        const std::optional<int> v = roundToInt32(t.toDouble());
        return v && *v >= 0 && *v <= limit;
    };
    // The colon found above guarantees two fields, and a count other than 2 then means a third
    // exists. The limits are inclusive, so hour 24 and minute or second 60 pass.
    if (!inRange(fields[0], 24) || !inRange(fields[1], 60))
        return false;
    return fields.size() == 2 || inRange(fields[2], 60);
}

// The fields are put back as they were typed, without zeros added: "8:5" gives "8:5:00".
QString normalizeTime(QString& time) {
    if (!isValidTime(time))
        return QStringLiteral("00:00:00");
    const QStringList fields = time.split(u':');
    const QString seconds = fields.size() == 2 ? QStringLiteral("00") : fields[2];
    return fields[0] + u':' + fields[1] + u':' + seconds;
}

QDate parseDateText(const QString& text) {
    // "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss", the forms the database gives
    // dates and times in, without the pattern's cost.
    if (text.size() == 19 && text[10] == u' ' && text[13] == u':' && text[16] == u':') {
        int t[3] = {0, 0, 0};
        for (int f = 0; f < 3; ++f)
            for (int i = 11 + f * 3; i < 13 + f * 3; ++i) {
                const char16_t c = text[i].unicode();
                // A character that is no digit makes the field negative, and it stays negative if
                // a digit follows (-100 * 10 + 9 is -991), so the time test below rejects it.
                t[f] = (c < u'0' || c > u'9') ? -100 : t[f] * 10 + (c - u'0');
            }
        if (!QTime::isValid(t[0], t[1], t[2]))
            return {};
        // Ten characters cannot enter this branch again, so the recursion is one level deep. A
        // date written with slashes then goes on to the pattern.
        return parseDateText(text.left(10));
    }
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        int v[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int f = 0; f < 3 && digits; ++f)
            for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                v[f] = v[f] * 10 + (c - u'0');
            }
        if (digits)
            return QDate(v[0], v[1], v[2]);
    }
    // The back reference demands the same separator twice: "2024/5/6" matches, "2024-5/6" does
    // not. The time is optional, but a bad one, such as hour 24, voids the whole date.
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})"
        "(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (m.hasCaptured(5)) {
        const int seconds = m.hasCaptured(7) ? m.captured(7).toInt() : 0;
        if (!QTime(m.captured(5).toInt(), m.captured(6).toInt(), seconds).isValid())
            return {};
    }
    return date;
}

QString shortDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-M-d")) : QString();
}

// 1900-01-01 stands for no reference given. Today's date is written into the caller's variable, so
// the caller can see which day the age was counted to.
AgeArray ageYearsMonths(const QString& birth, QDate& reference) {
    if (reference == QDate(1900, 1, 1))
        reference = QDate::currentDate();
    return ageYearsMonths(parseDateText(birth), std::as_const(reference));
}

// Counts completed months. Born 2015-09-20 with reference 2024-03-10 starts as 9 years and -6
// months; day 10 is before day 20, which makes -7, and borrowing a year gives 8 years 5 months.
// The months end up between 0 and 11 even when the reference lies before the birth. An invalid
// date on either side gives 0 and 0.
AgeArray ageYearsMonths(const QDate& born, const QDate& givenReference) {
    const QDate reference = givenReference == QDate(1900, 1, 1) ? QDate::currentDate() : givenReference;
    if (!born.isValid() || !reference.isValid())
        return {0, 0};
    int years = reference.year() - born.year();
    int months = reference.month() - born.month();
    if (reference.day() < born.day())
        --months;
    if (months < 0) {
        --years;
        months += 12;
    }
    return {years, months};
}

AgeArray ageYearsMonths(const QString& birth, const QDate& reference) {
    // The copy is a variable that can be changed, which selects the overload taking QDate&;
    // passing reference itself would call this same function without end. It also keeps today's
    // date from reaching the caller.
    QDate ref = reference;
    return ageYearsMonths(birth, ref);
}

namespace {
// Appends the decimal digits of n, a minus sign first when it is negative.
void appendInt(QString& s, int n) {
    // Twelve units hold the ten digits and sign of the smallest int, and widening to long long
    // lets that value be negated. The do loop writes a digit even for 0.
    char16_t digits[12];
    int i = 12;
    long long v = n < 0 ? -static_cast<long long>(n) : n;
    do {
        digits[--i] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (n < 0)
        digits[--i] = u'-';
    s.append(QStringView(digits + i, 12 - i));
}

// Appends n with at least width digits, zeros in front.
void appendPadded(QString& s, int n, int width) {
    // One zero is added for each power of ten that n stays below: 7 at width 4 is below 10, 100
    // and 1000 and becomes "0007". A negative n would get its zeros before the minus sign, so
    // callers pass none.
    for (int limit = 10, w = 1; w < width; ++w, limit *= 10)
        if (n < limit)
            s += u'0';
    appendInt(s, n);
}
}  // namespace

QString isoDateText(const QDate& date) {
    if (!date.isValid())
        return QString();
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Years outside four digits do not fit the padding below and are left to Qt's own format.
    if (y < 0 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString s;
    s.reserve(10);
    appendPadded(s, y, 4);
    s += u'-';
    appendPadded(s, m, 2);
    s += u'-';
    appendPadded(s, d, 2);
    return s;
}

QString formatAge(std::span<const int> age) {
    if (age.size() < 2)
        return QStringLiteral("年龄错误");
    QString s;
    s.reserve(16);
    appendInt(s, age[0]);
    s += u'岁';
    appendInt(s, age[1]);
    s += QStringView(u"个月");
    return s;
}

QString sexText(const QString& code) {
    if (code == u"1")
        return QStringLiteral("男");
    if (code == u"0")
        return QStringLiteral("女");
    return QStringLiteral("未知");
}

// Only the list is tested; an empty item is still added together with its separator.
QString joinNonEmpty(const QString& list, const QString& item, const QString& separator) {
    return list.isEmpty() ? item : list + separator + item;
}

QString readTextFile(const QString& path) {
    QFile file(path);
    // Tested before opening, so that a missing file gets its own error number instead of the
    // access error.
    if (!QFileInfo::exists(path))
        throw AppError(platform::errFileNotFound, QStringLiteral("readTextFile"), fileNotFoundText);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(errFileAccess, QStringLiteral("readTextFile"), fileAccessText);
    QString text = platform::fromAnsi(file.readAll());
    // All line breaks go, not just the last, so lines run together: "ab" and "cd" on two lines
    // read as "abcd". This also removes the line end that writeTextFile adds.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

void writeTextFile(const QString& path, const QString& text) {
    QFile file(path);
    // A failed open returns silently, where readTextFile would throw.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(platform::toAnsi(text) + QByteArrayLiteral("\r\n"));
}

QString pinyinInitial(const QString& ch) {
    if (ch.isEmpty())
        return {};
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(QStringView(ch).left(charLength(ch, 0)));
    // GB18030 uses one, two or four bytes, and the table covers two-byte codes only. ASCII letters
    // and digits therefore give an empty text, and pinyinInitials leaves them out of its result.
    if (bytes.size() != 2)
        return {};
    const quint16 code = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
    // The ranges follow one another without overlap, so at most one row matches: "中" is 0xD6D0 and
    // gives "z". Two-byte characters outside the table give nothing.
    for (const PinyinRange& r : pinyinRanges)
        if (code >= r.first && code <= r.last)
            return QString(QChar(r.letter));
    return {};
}

QString pinyinInitial(QChar ch) { return pinyinInitial(QString(ch)); }

QString pinyinInitials(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = charLength(text, i);
        out += pinyinInitial(text.mid(i, n));
        i += n;
    }
    return out;
}

bool isVisionBelowNormal(std::span<const int> age, const QString& vision, int slModel) {
    // An empty text passes this test as well and counts as not below normal.
    if (std::all_of(vision.begin(), vision.end(), isBlank))
        return false;
    // A value the notation does not hold has no grade, "近视" neither.
    const StoredAcuity acuity = readStoredAcuity(vision, slModel);
    const double x = acuity.value;
    if (!acuity.held || x <= 0)
        return false;
    // Checked only once there is a value to grade, so an empty age together with a blank or unheld
    // vision returns false and does not throw.
    if (age.empty())
        throw AppError(platform::errSubscript, QStringLiteral("isVisionBelowNormal"), subscriptText);
    const int years = age[0];
    const bool decimal = slModel != 0;
    double normal;
    if (years <= 3)
        normal = decimal ? 0.5 : 4.7;
    else if (years == 4)
        normal = decimal ? 0.6 : 4.8;
    else
        normal = decimal ? 0.8 : 4.9;
    // The limit itself is still normal: at 4 years on the scale chosen by slModel 0, a value of
    // 4.7 is below 4.8, while 4.8 is not.
    return x < normal;
}

QString myopiaText(int flag) { return flag != 0 ? QStringLiteral("近视") : QString(); }

// Gives the shortest plain spelling of the value at 15 significant digits, without an exponent, so
// the sum 0.1 + 0.2 reads "0.3". Zero loses all its digits in the trimming and returns early,
// without a sign.
QString numberText(double value) {
    // A value that cannot be written as a number (no caller makes one) reads 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const Decimal15 d = toDecimal15(value);
    QByteArray digits = d.digits;
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    // The number of digits before the point decides the layout. 0.05 has exponent -2, so -1 here,
    // and gets one zero after "0."; 1500 has digits "15" and 4 here, and is filled up with two
    // zeros; 12.5 has 2 and is split.
    const int intDigits = d.exponent + 1;
    QByteArray out;
    if (intDigits <= 0)
        out = "0." + QByteArray(-intDigits, '0') + digits;
    else if (intDigits >= digits.size())
        out = digits + QByteArray(intDigits - digits.size(), '0');
    else
        out = digits.left(intDigits) + '.' + digits.mid(intDigits);
    if (d.negative)
        out.prepend('-');
    return QString::fromLatin1(out);
}

// Rounds half away from zero on the decimal digits instead of the binary value. For 1.005 and 2
// decimals, three digits "100" are kept, the next is 5, and the result is "1.01", although the
// double lies slightly below 1.005.
QString formatFixed(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        value = 0;
    const Decimal15 d = toDecimal15(value);
    // kept: the digits of |value| x 10^decimals before the point.
    const int keep = d.exponent + 1 + decimals;
    QByteArray scaled;
    char next = '0';
    if (keep >= d.digits.size()) {
        scaled = d.digits + QByteArray(keep - d.digits.size(), '0');
    } else if (keep >= 0) {
        scaled = d.digits.left(keep);
        // With nothing kept, the first digit still decides the rounding: 0.05 to one decimal keeps
        // 0 digits, sees 5 and ends as "0.1". A negative keep leaves next at '0', as the value is
        // too small to round up.
        next = d.digits[keep];
    }
    if (scaled.isEmpty())
        scaled = "0";
    if (next >= '5')
        scaled = incrementDigits(scaled);
    // Guarantees a digit before the point: "5" with 2 decimals becomes "005" and then "0.05". The
    // point is placed from the right, so a carry such as 9.96 to "10.0" needs no other handling.
    if (scaled.size() < decimals + 1)
        scaled.prepend(QByteArray(decimals + 1 - scaled.size(), '0'));
    // Strip surplus leading zeros before the point.
    qsizetype lead = 0;
    while (lead < scaled.size() - decimals - 1 && scaled[lead] == '0')
        ++lead;
    scaled.remove(0, lead);
    QByteArray out = scaled;
    if (decimals > 0)
        out.insert(out.size() - decimals, '.');
    // A negative value that rounds to zero loses its sign: -0.04 to one decimal is "0.0".
    if (d.negative && !allZeros(scaled))
        out.prepend('-');
    return QString::fromLatin1(out);
}

}  // namespace common
