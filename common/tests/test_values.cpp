/*
 * Checks the conversions between stored or typed text and numbers, times, ages, vision results,
 * pinyin initials and text files, mostly as tables of an input and its expected result.
 * errorNumberOf turns a thrown AppError into its number, so that a test can name the error it
 * expects. The file tests go through fileBytes and putBytes, which handle raw bytes: what
 * writeTextFile puts on disk and what readTextFile makes of it are thus judged separately, not
 * only by a round trip.
 */
#include "common/values.h"

#include "platform/base/apperror.h"
#include "platform/base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace common;

namespace {

// Gives 0 when f ends normally, so comparing with an expected error number also fails if nothing
// was thrown. An exception of another type passes through and fails the test.
long errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::AppError& e) {
        return e.number();
    }
    return 0;
}

// A file that cannot be opened gives the same empty result as an empty file; callers compare with
// bytes that are not empty, so a missing file still fails.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE leaves only this function, not the test that called it, and needs the void
    // return type. The file is opened without the Text flag, so line ends reach the disk as given.
    // It is closed when f goes out of scope, before the caller reads it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

// ---- toInt / toDouble ----------------------------------------------------

struct IntCase {
    const char* text;
    int expected;
};

// Blanks and commas go first, wherever they stand, so "85,5" is 855 and not 85.5. What is left
// must be a number as a whole: "12abc" is 0, not 12, and a tab is not dropped. A tie goes to the
// even neighbour (2.5 gives 2, 3.5 gives 4, -0.5 gives 0), except that 0.5 gives 1.
TEST(ToInt, TextsRoundAndClean) {
    const IntCase cases[] = {
        {"1,234", 1234},  {" 12 ", 12},    {"85,5", 855},     {"1 2 3", 123},
        {"0.5", 1},       {"0.49", 0},     {"0.999", 1},      {"0.0001", 0},
        {"1", 1},         {"1.5", 2},      {"2.5", 2},        {"3.5", 4},
        {"16.5", 16},     {"17.5", 18},    {"2.51", 3},       {"-0.5", 0},
        {"-0.4", 0},      {"-0.6", -1},    {"-1.5", -2},      {"-2.5", -2},
        {"+7", 7},        {".5", 1},       {"5.", 5},         {"1e3", 1000},
        {"2.5E1", 25},    {"1e-999", 0},   {"abc", 0},        {"", 0},
        {"12abc", 0},     {"1e", 0},       {"--1", 0},        {"1-", 0},
        {".", 0},         {"inf", 0},      {"nan", 0},        {"0x10", 0},
        {"12\t", 0},      {"1.2.3", 0},    {"2147483647.4", 2147483647},
        {"-2147483648", -2147483648},      {"-2147483648.5", -2147483648},
        // Plain whole numbers, read without the general path, and its edges.
        {"007", 7},       {"-0", 0},       {"-", 0},          {"999999999", 999999999},
        {"-999999999", -999999999},        {"1234567890", 1234567890},
        // Full-width digits, blank and comma count as their ASCII forms.
        {"１２", 12},     {"1，234", 1234}, {"\u3000" "12\u3000", 12},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(toInt(QString::fromUtf8(c.text)), c.expected) << c.text;
        // The same text inside a QVariant must convert alike, so the two overloads cannot drift
        // apart.
        EXPECT_EQ(toInt(QVariant(QString::fromUtf8(c.text))), c.expected) << c.text;
    }
}

// The range is judged after rounding. 2147483647.4 still fits, while 2147483647.5 is a tie that
// goes to the even 2147483648 and overflows; at the other end -2147483648.5 goes back to
// -2147483648, and only -2147483648.6 is out.
TEST(ToInt, OutsideThirtyTwoBitsIsOverflow) {
    for (const char* text : {"99999999999", "2147483647.5", "2147483648", "-2147483649",
                             "-2147483648.6", "1e10", "1e999", "-1e999"}) {
        EXPECT_EQ(errorNumberOf([&] { toInt(QString::fromLatin1(text)); }), platform::errOverflow)
            << text;
    }
    // The cast makes the shift 64 bits wide; shifting an int by 40 would be undefined.
    EXPECT_EQ(errorNumberOf([] { toInt(QVariant(qlonglong(1) << 40)); }), platform::errOverflow);
    EXPECT_EQ(errorNumberOf([] { toInt(3e9); }), platform::errOverflow);
}

TEST(ToInt, NonTextValues) {
    EXPECT_EQ(toInt(QVariant()), 0);
    EXPECT_EQ(toInt(platform::Value()), 0);
    // The comma is dropped inside a stored value too, so "1,5" is 15.
    EXPECT_EQ(toInt(platform::Value(QStringLiteral("1,5"))), 15);
    EXPECT_EQ(toInt(QVariant(-7)), -7);
    EXPECT_EQ(toInt(QVariant(qlonglong(2147483647))), 2147483647);
    EXPECT_EQ(toInt(QVariant(2.5)), 2);
    EXPECT_EQ(toInt(QVariant(0.5)), 1);
    EXPECT_EQ(toInt(QVariant(true)), 0);  // its text "true" is no number
    EXPECT_EQ(toInt(QVariant(QDate(2021, 3, 15))), 0);
    EXPECT_EQ(toInt(16.5), 16);
    EXPECT_EQ(toInt(-3.5), -4);
    EXPECT_EQ(toInt("1,234"), 1234);
    // A double converts through its 15-digit text, as a number shown and
    // typed back would: 0.49999999999999994 is written "0.5".
    EXPECT_EQ(toInt(0.49999999999999994), 1);
}

// The text is cleaned as for toInt, but nothing is rounded. An exponent needs digits ("1e+" is 0),
// while the point may lack them on one side ("5.e1" is 50).
TEST(ToDouble, CleansLikeToInt) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1,234.5", 1234.5}, {"x1", 0},      {"", 0},      {" -0.25 ", -0.25}, {"1e-999", 0},
        {"85,5", 855},       {"４.５", 4.5}, {"1.2.3", 0}, {"+.5", 0.5},       {"inf", 0},
        {"5.e1", 50},        {"-.5E+1", -5}, {"1e+", 0},   {"+", 0},           {"e5", 0},
        {"-", 0},            {"1.5e2x", 0},  {".", 0},     {"-.", 0},          {"1..5", 0},
        {"+-1", 0},          {"1e5.5", 0},   {"00.50", 0.5},
        // One line feed at the end reads as the number; anything more does not.
        {"5\n", 5},          {"5\n\n", 0},   {"\n", 0},    {"\n5", 0},         {"5\r\n", 0},
        {"\t5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toDouble(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(toDouble(QVariant()), 0);
    // 0.1 + 0.2 is 0.30000000000000004 as a double. It equals 0.3 here only because a double is
    // read through its 15-digit text.
    EXPECT_EQ(toDouble(QVariant(0.1 + 0.2)), 0.3);
    EXPECT_EQ(toDouble(platform::Value(QStringLiteral("36.5"))), 36.5);
    // never fails: a magnitude too large for a double counts as no number
    EXPECT_EQ(toDouble("1e999"), 0);
    // toInt reports such a magnitude as an overflow; here it quietly becomes 0, so a caller cannot
    // tell it from text that is no number.
    EXPECT_EQ(toDouble("-1e400"), 0);
}

// A divisor of -0.0 compares equal to 0 and counts as zero too. Plain division would give an
// infinity, or for 0 / 0 a NaN, which equals nothing.
TEST(SafeDivide, ZeroDivisorGivesZero) {
    EXPECT_EQ(safeDivide(1, 0), 0);
    EXPECT_EQ(safeDivide(0, 0), 0);
    EXPECT_EQ(safeDivide(-3, -0.0), 0);
    EXPECT_EQ(safeDivide(1, 4), 0.25);
}

// ---- numberText / formatFixed --------------------------------------------

TEST(NumberText, FifteenDigitsWithoutExponent) {
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen significant digits are kept and zeros fill the rest: 123456789012345678 becomes
    // 123456789012346 followed by 000. Zeros just after the point do not count as digits.
    // 999999999999999.9 has sixteen digits, so it rounds up to 1000000000000000. Negative zero
    // loses its sign.
    const Case cases[] = {
        {12.5, "12.5"},
        {0.1, "0.1"},
        {100, "100"},
        {85, "85"},
        {0, "0"},
        {-0.0, "0"},
        {-100, "-100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {1e-5, "0.00001"},
        {-1.5e-7, "-0.00000015"},
        {999999999999999.9, "1000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Rounding works on the decimal text, not the binary value: 1.005 is stored slightly below itself,
// yet gives 1.01. Ties go away from zero, unlike in toInt, so 2.5 becomes 3 here and 2 there. A
// result that rounds to zero carries no minus sign, as -0.04 shows.
TEST(FormatFixed, HalfAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {6.25, 1, "6.3"},      {-6.25, 1, "-6.3"},      {6.35, 1, "6.4"},    {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},    {9.995, 2, "10.00"},     {999.96, 1, "1000.0"},
        {0, 2, "0.00"},        {-0.04, 1, "0.0"},       {0.005, 2, "0.01"},  {0.004, 2, "0.00"},
        {0.05, 1, "0.1"},      {0.0499999, 1, "0.0"},   {12, 2, "12.00"},    {12.3, 1, "12.3"},
        {1.5, 0, "2"},         {2.5, 0, "3"},           {-2.5, 0, "-3"},     {0.5, 0, "1"},
        {0.4, 0, "0"},         {1e-9, 2, "0.00"},       {1e20, 2, "100000000000000000000.00"},
        {0.1 + 0.2, 2, "0.30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " " << c.decimals;
}

// ---- padString, sexText, joinNonEmpty, myopiaText ------------------------

TEST(PadString, PadsToAtLeastTheLength) {
    EXPECT_EQ(padString(7, 2, QStringLiteral("0"), true), u"07");
    // The length is a minimum: a longer text is never cut.
    EXPECT_EQ(padString(123, 2, QStringLiteral("0"), true), u"123");
    EXPECT_EQ(padString(QStringLiteral("7"), 3, QStringLiteral("0"), false), u"700");
    // The padding is added whole until the length is reached, so it can overshoot: "x" grows to
    // "abx" (3), then to "ababx" (5) for a length of 4.
    EXPECT_EQ(padString(QStringLiteral("x"), 4, QStringLiteral("ab"), true), u"ababx");
    EXPECT_EQ(padString(QString(), 2, QStringLiteral("0"), true), u"00");
    // The minus sign counts as a character and the padding goes in front of it, so the result is
    // no longer a number.
    EXPECT_EQ(padString(-5, 3, QStringLiteral("0"), true), u"0-5");
    // An empty padding could never reach the length, so it is an error.
    EXPECT_EQ(errorNumberOf([] { padString(7, 2, QString(), true); }), platform::errInvalidArgument);
}

TEST(SexText, OnlyExactCodes) {
    EXPECT_EQ(sexText(QStringLiteral("1")), u"男");
    EXPECT_EQ(sexText(QStringLiteral("0")), u"女");
    // The code is compared as text: " 1" and "01" would equal 1 as numbers but are unknown here.
    for (const char* code : {" 1", "1 ", "2", "", "01", "男"})
        EXPECT_EQ(sexText(QString::fromUtf8(code)), u"未知") << code;
}

TEST(JoinNonEmpty, SeparatorOnlyBetweenItems) {
    EXPECT_EQ(joinNonEmpty(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(",")), u"a,b");
    EXPECT_EQ(joinNonEmpty(QString(), QStringLiteral("b"), QStringLiteral(",")), u"b");
    // Only an empty first item drops the separator; with an empty second item it stays at the end.
    EXPECT_EQ(joinNonEmpty(QStringLiteral("a"), QString(), QStringLiteral(",")), u"a,");
}

TEST(MyopiaText, AnyNonZeroFlag) {
    EXPECT_EQ(myopiaText(1), u"近视");
    EXPECT_EQ(myopiaText(-1), u"近视");
    EXPECT_EQ(myopiaText(0), QString());
}

// ---- times ----------------------------------------------------------------

TEST(Time, ValidityNormalFormAndColonReplacement) {
    struct Case {
        const char* text;
        bool valid;
        const char* normal;
        const char* afterwards;  // the caller's text after the call
    };
    // Hour and minute are required, seconds are optional but not empty after a colon, and a fourth
    // part is dropped. The limits 24, 60 and 60 are themselves allowed and are checked on the
    // rounded number, while the normal form keeps each part as typed, without padding: "8：5" gives
    // "8:5:00". An hour too large for an int must come out as invalid, not as an overflow error.
    const Case cases[] = {
        {"8:30", true, "8:30:00", "8:30"},
        {"8：30", true, "8:30:00", "8:30"},
        {"8：5", true, "8:5:00", "8:5"},
        {"24:60:60", true, "24:60:60", "24:60:60"},
        {"1:2:3:4", true, "1:2:3", "1:2:3:4"},
        {"12.5:30", true, "12.5:30:00", "12.5:30"},
        {"24.5:00", true, "24.5:00:00", "24.5:00"},  // 24.5 rounds to 24
        {"08:05:09", true, "08:05:09", "08:05:09"},
        {"0:0", true, "0:0:00", "0:0"},
        {"25:00", false, "00:00:00", "25:00"},
        {"25.5:00", false, "00:00:00", "25.5:00"},
        {"8:61", false, "00:00:00", "8:61"},
        {"8:30:61", false, "00:00:00", "8:30:61"},
        {"-1:00", false, "00:00:00", "-1:00"},
        {"8", false, "00:00:00", "8"},
        {"8:", false, "00:00:00", "8:"},
        {"8:30:", false, "00:00:00", "8:30:"},
        {":30", false, "00:00:00", ":30"},
        {"", false, "00:00:00", ""},
        {"a:b", false, "00:00:00", "a:b"},
        {"8:-5", false, "00:00:00", "8:-5"},
        {"99999999999:00", false, "00:00:00", "99999999999:00"},
    };
    for (const Case& c : cases) {
        // Both functions write the replaced colon back into their argument, so each gets a fresh
        // copy; otherwise normalizeTime would never see the full-width colon.
        QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(isValidTime(t), c.valid) << c.text;
        EXPECT_EQ(t, QString::fromUtf8(c.afterwards)) << c.text;
        QString n = QString::fromUtf8(c.text);
        EXPECT_EQ(normalizeTime(n), QString::fromUtf8(c.normal)) << c.text;
        EXPECT_EQ(n, QString::fromUtf8(c.afterwards)) << c.text;
    }
}

// ---- ages -------------------------------------------------------------------

TEST(Age, YearsAndCompletedMonths) {
    struct Case {
        const char* birth;
        QDate reference;
        int years;
        int months;
    };
    // A month counts once its day is reached: from 2019-03-15 to 2021-04-14 is 25 calendar months
    // less one, so 24, or 2 years 0 months. Months stay within 0 to 11 even for a later birthday:
    // 2021-05-20 against 2021-03-10 is -3 months, written as -1 year and 9 months. Mixed
    // separators, a two-digit year or an impossible time make the whole text no date.
    const Case cases[] = {
        {"2019-03-15", QDate(2021, 3, 15), 2, 0},
        {"2019-03-15", QDate(2021, 3, 14), 1, 11},
        {"2019-03-15", QDate(2021, 4, 14), 2, 0},
        {"2019-03-15", QDate(2019, 3, 15), 0, 0},
        {"2019-3-15", QDate(2021, 3, 15), 2, 0},
        {"2019/3/5", QDate(2021, 3, 4), 1, 11},
        {"2019-03-15 10:20:30", QDate(2021, 3, 15), 2, 0},
        {" 2019-03-15 ", QDate(2021, 3, 15), 2, 0},
        {"2020-01-31", QDate(2020, 2, 29), 0, 0},
        {"2020-02-29", QDate(2021, 2, 28), 0, 11},
        // A birthday after the check date gives negative years.
        {"2022-03-15", QDate(2021, 3, 15), -1, 0},
        {"2021-05-20", QDate(2021, 3, 10), -1, 9},
        // No date: 0 years 0 months.
        {"abc", QDate(2021, 3, 15), 0, 0},
        {"", QDate(2021, 3, 15), 0, 0},
        {"2019-02-30", QDate(2021, 3, 15), 0, 0},
        {"2019-13-01", QDate(2021, 3, 15), 0, 0},
        {"2019-03/15", QDate(2021, 3, 15), 0, 0},
        {"2019-03-15 25:00:00", QDate(2021, 3, 15), 0, 0},
        {"19-03-15", QDate(2021, 3, 15), 0, 0},
    };
    for (const Case& c : cases) {
        // The reference is passed as a variable that the function may change, so the constant
        // table entry is copied. An ordinary date must come back unchanged.
        QDate ref = c.reference;
        const AgeArray age = ageYearsMonths(QString::fromLatin1(c.birth), ref);
        EXPECT_EQ(age[0], c.years) << c.birth << " " << c.reference.toString().toStdString();
        EXPECT_EQ(age[1], c.months) << c.birth << " " << c.reference.toString().toStdString();
        EXPECT_EQ(ref, c.reference);
    }
}

TEST(Age, NineteenHundredStandsForToday) {
    const QDate today = QDate::currentDate();
    // The birthday is derived from the clock so that the age is 3 years 2 months on whatever day
    // the test runs. Where the target month is shorter, Qt takes its last day, which still leaves
    // the months complete.
    const QString birth = today.addYears(-3).addMonths(-2).toString(QStringLiteral("yyyy-MM-dd"));

    QDate ref(1900, 1, 1);
    const AgeArray age = ageYearsMonths(birth, ref);
    // The placeholder was replaced in the caller's variable, so later code there works with the
    // real date.
    EXPECT_EQ(ref, QDate::currentDate());
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(age, (AgeArray{3, 2}));

    // A temporary reference works the same, with nothing to write back.
    EXPECT_EQ(ageYearsMonths(birth, QDate(1900, 1, 1)), (AgeArray{3, 2}));

    // The placeholder birthday 1900-01-01 itself is an ordinary date.
    QDate ref2(2000, 1, 1);
    EXPECT_EQ(ageYearsMonths(QStringLiteral("1900-01-01"), ref2), (AgeArray{100, 0}));
}

// Different containers are accepted, and fewer than two entries give the error text. A birthday
// that cannot be read does not: ageYearsMonths turns it into 0 and 0, which looks like a newborn's
// age.
TEST(Age, FormatAge) {
    EXPECT_EQ(formatAge(AgeArray{2, 5}), u"2岁5个月");
    EXPECT_EQ(formatAge(AgeArray{-1, 9}), u"-1岁9个月");
    EXPECT_EQ(formatAge(QList<int>{10, 11}), u"10岁11个月");
    EXPECT_EQ(formatAge(QList<int>{1}), u"年龄错误");
    EXPECT_EQ(formatAge(std::vector<int>{}), u"年龄错误");
    QDate ref(2021, 3, 15);
    EXPECT_EQ(formatAge(ageYearsMonths(QStringLiteral("不是日期"), ref)), u"0岁0个月");
    EXPECT_EQ(formatAge(AgeArray{0, 0}), u"0岁0个月");
    // The longest numbers an int can give. The lowest is written as a subtraction because
    // 2147483648 itself does not fit an int.
    EXPECT_EQ(formatAge(AgeArray{-2147483647 - 1, 2147483647}), u"-2147483648岁2147483647个月");
}

TEST(Dates, IsoDateTextWritesAsTheDatePatternDoes) {
    // Qt's own formatting is the yardstick, including years of fewer or more than four digits and
    // a negative one, where padding and sign are easily got wrong.
    for (const QDate& d : {QDate(2009, 3, 20), QDate(2024, 12, 31), QDate(1, 1, 1), QDate(999, 10, 5),
                           QDate(10, 2, 3), QDate(9999, 12, 31), QDate(1900, 1, 1), QDate(10000, 1, 1),
                           QDate(-5, 6, 7)})
        EXPECT_EQ(isoDateText(d), d.toString(QStringLiteral("yyyy-MM-dd"))) << d.toJulianDay();
    EXPECT_EQ(isoDateText(QDate(2009, 3, 20)), u"2009-03-20");
    EXPECT_EQ(isoDateText(QDate()), u"");
}

// ---- vision -----------------------------------------------------------------

TEST(Vision, BelowNormalForAge) {
    struct Case {
        int years;
        const char* vision;
        int slModel;
        bool below;
    };
    // With decimal notation a value is below normal under 0.5 up to age three, under 0.6 at four,
    // and at five 0.7 is below but 0.8 is not. Notation 0 uses the scale around 5.0, with 4.7 and
    // 4.8 as the first normal values at three and four. Negative years fall in the youngest group.
    // Zero, blank, negative or unreadable text is never reported as below normal.
    const Case cases[] = {
        {3, "0.4", 1, true},    {3, "0.5", 1, false},   {2, "0.49", 1, true},  {-1, "0.4", 1, true},
        {4, "0.59", 1, true},   {4, "0.6", 1, false},   {5, "0.7", 1, true},   {5, "0.8", 1, false},
        {3, "4.6", 0, true},    {3, "4.7", 0, false},   {4, "4.7", 0, true},   {4, "4.8", 0, false},
        {5, "4.8+1", 0, true},  {5, "4.8＋1", 0, true}, {5, "5.0", 0, false},  {6, "4.9", 0, false},
        {3, " 0 . 4 ", 1, true}, {3, "0.4", 2, true},   // any non-zero notation is decimal
        {3, "0", 1, false},     {3, "0", 0, false},     {5, "0", 1, false},    {5, "0", 0, false},
        {3, "", 1, false},      {3, "   ", 1, false},   {3, "abc", 1, false},  {3, "-0.3", 1, false},
        {5, "4.9-1", 0, false}, {5, "+4.0", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVisionBelowNormal(AgeArray{c.years, 0}, QString::fromUtf8(c.vision), c.slModel),
                  c.below)
            << c.years << " " << c.vision << " " << c.slModel;
}

TEST(Vision, AgeWithoutYearsIsASubscriptError) {
    EXPECT_EQ(errorNumberOf([] { isVisionBelowNormal(std::vector<int>{}, QStringLiteral("0.4"), 1); }),
              platform::errSubscript);
    // Without a vision value the answer is false before the age is looked at, so the missing years
    // raise no error here.
    EXPECT_FALSE(isVisionBelowNormal(std::vector<int>{}, QString(), 1));
}

// ---- pinyin -----------------------------------------------------------------

TEST(Pinyin, InitialsByCodeRange) {
    struct Case {
        const char* ch;
        const char* letter;
    };
    // Neighbouring codes on both sides of a letter's boundary are tested, so a limit shifted by
    // one fails. Only the level-1 hanzi of GB2312 are ordered by pinyin; level-2 ones are ordered
    // by radical, so their code tells no initial.
    const Case cases[] = {
        {"花", "h"}, {"园", "y"}, {"啊", "a"},  // B0A1, first code of a
        {"澳", "a"}, {"芭", "b"},               // B0C4 | B0C5
        {"怖", "b"}, {"擦", "c"},               // B2C0 | B2C1
        {"祸", "h"}, {"击", "j"},               // BBF6 | BBF7
        {"哦", "o"}, {"沤", "o"},               // the whole of o
        {"孕", "y"}, {"匝", "z"}, {"座", "z"},  // D4D0 | D4D1, D7F9 the last
        {"亍", ""},                             // level-2 hanzi
        {"喆", ""},  {"玥", ""},  {"𠀀", ""},   // outside GB2312
        {"A", ""},   {"1", ""},   {" ", ""},   {"，", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyinInitial(QString::fromUtf8(c.ch)), QString::fromLatin1(c.letter)) << c.ch;
    EXPECT_EQ(pinyinInitial(QChar(u'花')), u"h");
}

TEST(Pinyin, InitialsOfText) {
    EXPECT_EQ(pinyinInitials(QStringLiteral("花园A")), u"hy");
    EXPECT_EQ(pinyinInitials(QStringLiteral("Kindergarten 1")), QString());
    EXPECT_EQ(pinyinInitials(QString()), QString());
    // 𠀀 takes two QChars, a surrogate pair; neither half may add a letter or disturb the
    // characters after it.
    EXPECT_EQ(pinyinInitials(QStringLiteral("张𠀀喆明")), u"zm");
}

// ---- text files -------------------------------------------------------------

class TextFileTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each gets its own empty folder,
    // removed with the fixture.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TextFileTest, WrittenAsGb18030WithCrLfAndReadBack) {
    // The text mixes ASCII, common hanzi, 喆 from outside GB2312 and 𠀀, which needs four bytes in
    // GB18030.
    const QString text = QStringLiteral("幼儿 张喆 堃 𠀀 abc");
    writeTextFile(path("a.txt"), text);
    const QByteArray bytes = fileBytes(path("a.txt"));
    EXPECT_EQ(bytes, platform::toAnsi(text) + "\r\n");
    // A fixed byte pair, because the comparison above uses toAnsi on the expected side and would
    // not notice toAnsi itself choosing another encoding.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("86b4")));  // 喆 in GB18030
    EXPECT_EQ(readTextFile(path("a.txt")), text);
}

TEST_F(TextFileTest, WriteReplacesTheWholeFile) {
    writeTextFile(path("a.txt"), QStringLiteral("a much longer first text"));
    writeTextFile(path("a.txt"), QStringLiteral("短"));
    // The shorter text must leave no tail of the first one.
    EXPECT_EQ(fileBytes(path("a.txt")), platform::toAnsi(QStringLiteral("短")) + "\r\n");
}

TEST_F(TextFileTest, ReadJoinsLinesWithoutBreaks) {
    // Line ends vanish without a blank in their place, so a text with several lines does not
    // survive being written and read back.
    putBytes(path("crlf.txt"), platform::toAnsi(QStringLiteral("第一行\r\n第二行\r\n\r\nend\r\n")));
    EXPECT_EQ(readTextFile(path("crlf.txt")), u"第一行第二行end");
    // A lone line feed and a lone carriage return each end a line too.
    putBytes(path("lf.txt"), "a\nb\rc\n");
    EXPECT_EQ(readTextFile(path("lf.txt")), u"abc");
    putBytes(path("empty.txt"), "");
    EXPECT_EQ(readTextFile(path("empty.txt")), QString());
}

TEST_F(TextFileTest, BytesThatAreNoGb18030ReadAsReplacementCharacters) {
    const QChar bad(0xFFFD);
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Each byte that cannot be decoded gives one mark, and reading resumes at the very next byte:
    // in 81 30 the 0 survives. The literal before "b" is split because \xffb would be read as a
    // single escape. Three bytes of 儿童 are 儿 and the first half of 童.
    const Case cases[] = {
        {platform::toAnsi(QStringLiteral("儿童")) + "\x80", QStringLiteral("儿童") + bad},
        {QByteArray("a\xff\xff") + "b", QStringLiteral("a") + bad + bad + u'b'},
        // A file cut in the middle of a character keeps a mark of it.
        {platform::toAnsi(QStringLiteral("儿童")).left(3), QStringLiteral("儿") + bad},
        {"ab\x81\x30", QStringLiteral("ab") + bad + u'0'},
        {"\x81", QString(bad)},
    };
    for (const Case& c : cases) {
        putBytes(path("bad.txt"), c.bytes);
        // The bytes are shown in hex since they are not printable text.
        EXPECT_EQ(readTextFile(path("bad.txt")), c.text) << c.bytes.toHex().constData();
    }
}

TEST_F(TextFileTest, MissingFileIsErrorFiftyThree) {
    EXPECT_EQ(errorNumberOf([&] { readTextFile(path("missing.txt")); }), platform::errFileNotFound);
}

// The missing folder is not created and the caller is told nothing, so code that needs the file
// must check for it itself.
TEST_F(TextFileTest, WriteFailureIsIgnored) {
    const QString target = path("no-such-folder/a.txt");
    EXPECT_NO_THROW(writeTextFile(target, QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(target));
}
