#include "common/typednumber.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

struct Case {
    const char* typed;
    NumberKind kind;
    const char* stored;   // nullptr: refused
    const char* message;  // what the refusal says after the quoted entry
};

const char* const kNotANumber = "不是一个数字，没有填入。请只用数字和小数点“.”。";
const char* const kNotASigned = "不是一个数字，没有填入。请只用数字、小数点“.”和正负号。";
const char* const kNegative = "是负数，没有填入。这里只能填0或更大的数。";
const char* const kNotWhole = "不是整数，没有填入。这里只能填一个整数。";
const char* const kNotAnInt = "太大了，没有填入。这里最多填2147483647。";
const char* const kBelowAnInt = "太小了，没有填入。这里最少填-2147483648。";
const char* const kTooManyDigits = "太长，没有填入。这里最多填15位数字。";

}  // namespace

TEST(ReadTypedNumber, TakesWhatIsMeantAndRefusesTheRestWhole) {
    const Case cases[] = {
        // Taken, in the stored spelling.
        {"92.5", kNonNegativeNumber, "92.5", nullptr},
        {" 92.5", kNonNegativeNumber, "92.5", nullptr},
        {"92.5 ", kNonNegativeNumber, "92.5", nullptr},
        {"\u300092.5\t", kNonNegativeNumber, "92.5", nullptr},
        {"９２．５", kNonNegativeNumber, "92.5", nullptr},
        {"92。5", kNonNegativeNumber, "92.5", nullptr},
        {"92.50", kNonNegativeNumber, "92.50", nullptr},
        {"0", kNonNegativeNumber, "0", nullptr},
        {".5", kNonNegativeNumber, "0.5", nullptr},
        {"12.", kNonNegativeNumber, "12", nullptr},
        {"950", kNonNegativeNumber, "950", nullptr},
        {"", kNonNegativeNumber, "", nullptr},
        {"   ", kNonNegativeNumber, "", nullptr},
        {"-0.75", kSignedNumber, "-0.75", nullptr},
        {"＋1.50", kSignedNumber, "+1.50", nullptr},
        {"－３", kSignedWholeNumber, "-3", nullptr},
        {"9", kWholeNumber, "9", nullptr},
        // A comma is a slip for the point or a thousands mark: never dropped.
        {"92,5", kNonNegativeNumber, nullptr, kNotANumber},
        {"92，5", kNonNegativeNumber, nullptr, kNotANumber},
        {"1,200", kNonNegativeNumber, nullptr, kNotANumber},
        {"1e2", kNonNegativeNumber, nullptr, kNotANumber},
        {"92.5cm", kNonNegativeNumber, nullptr, kNotANumber},
        {"12..7", kNonNegativeNumber, nullptr, kNotANumber},
        {"12 7", kNonNegativeNumber, nullptr, kNotANumber},
        {".", kNonNegativeNumber, nullptr, kNotANumber},
        {"+5", kNonNegativeNumber, "5", nullptr},
        {"inf", kNonNegativeNumber, nullptr, kNotANumber},
        {"-3", kNonNegativeNumber, nullptr, kNegative},
        {"－3", kNonNegativeNumber, nullptr, kNegative},
        {"--3", kSignedNumber, nullptr, kNotASigned},
        {"4,3", kSignedNumber, nullptr, kNotASigned},
        {"9.5", kWholeNumber, nullptr, kNotWhole},
        {"9,5", kWholeNumber, nullptr, kNotWhole},
        {"-3", kWholeNumber, nullptr, kNegative},
        // One spelling: the plain form of the number, its digits after the
        // point kept.
        {"5.", kNonNegativeNumber, "5", nullptr},
        {"092.5", kNonNegativeNumber, "92.5", nullptr},
        {"14.", kNonNegativeNumber, "14", nullptr},
        {"0175.50", kNonNegativeNumber, "175.50", nullptr},
        {"000", kNonNegativeNumber, "0", nullptr},
        {"00.050", kNonNegativeNumber, "0.050", nullptr},
        {"007", kWholeNumber, "7", nullptr},
        {"-.5", kSignedNumber, "-0.5", nullptr},
        {"+05.", kSignedNumber, "+5", nullptr},
        {"-0.00", kSignedNumber, "0.00", nullptr},
        // A pasted cell's line end is trimmed as a blank is; a "+" where no
        // sign goes is the sign of every such number.
        {"92.5\n", kNonNegativeNumber, "92.5", nullptr},
        {"92.5\r\n", kNonNegativeNumber, "92.5", nullptr},
        {"\n 35\n", kWholeNumber, "35", nullptr},
        {"+92.5", kNonNegativeNumber, "92.5", nullptr},
        {"+35", kWholeNumber, "35", nullptr},
        {"＋35", kWholeNumber, "35", nullptr},
        {"+-3", kSignedNumber, nullptr, kNotASigned},
        // No larger than what reads it: a whole number is an INT, a number
        // with a fraction a double's fifteen digits.
        {"2147483647", kWholeNumber, "2147483647", nullptr},
        {"2147483648", kWholeNumber, nullptr, kNotAnInt},
        {"1234567890123", kWholeNumber, nullptr, kNotAnInt},
        {"00002147483647", kWholeNumber, "2147483647", nullptr},
        {"-2147483648", kSignedWholeNumber, "-2147483648", nullptr},
        {"-2147483649", kSignedWholeNumber, nullptr, kBelowAnInt},
        {"1234567890123", kNonNegativeNumber, "1234567890123", nullptr},
        {"123456789012.345", kNonNegativeNumber, "123456789012.345", nullptr},
        {"1234567890123.456", kNonNegativeNumber, nullptr, kTooManyDigits},
        {"0.0000000000000001", kNonNegativeNumber, "0.0000000000000001", nullptr},
        {"-1234567890123456", kSignedNumber, nullptr, kTooManyDigits},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        const TypedNumber n = readTypedNumber(typed, c.kind);
        if (c.stored) {
            EXPECT_TRUE(n.taken()) << n.refusal.value_or("").toStdString();
            EXPECT_EQ(n.text, QString::fromUtf8(c.stored));
        } else {
            ASSERT_FALSE(n.taken());
            EXPECT_TRUE(n.text.isEmpty());
            EXPECT_EQ(*n.refusal, "“" + numberEntryText(typed) + "”" + QString::fromUtf8(c.message));
        }
    }
}

TEST(ReadTypedNumber, HoldsAPlaceToItsRangeAndLength) {
    struct RangeCase {
        const char* typed;
        NumberKind kind;
        const char* stored;   // nullptr: refused
        const char* message;  // after the quoted entry
    };
    const RangeCase cases[] = {
        {"20", upTo(kWholeNumber, 20), "20", nullptr},
        {"021", upTo(kWholeNumber, 20), nullptr, "太大了，没有填入。这里最多填20。"},
        {"１２３４５６７８９０１２３", upTo(kWholeNumber, 20), nullptr, "太大了，没有填入。这里最多填20。"},
        {"300.5", upTo(kNonNegativeNumber, 300), nullptr, "太大了，没有填入。这里最多填300。"},
        // A place that starts above 0 names where it starts, for a negative
        // number as for one below it.
        {"1", atLeast(upTo(kWholeNumber, 20), 1), "1", nullptr},
        {"-1", atLeast(upTo(kWholeNumber, 20), 1), nullptr, "是负数，没有填入。这里只能填1或更大的数。"},
        {"-0", atLeast(upTo(kWholeNumber, 20), 1), nullptr, "是负数，没有填入。这里只能填1或更大的数。"},
        {"0", atLeast(upTo(kWholeNumber, 20), 1), nullptr, "太小了，没有填入。这里最少填1。"},
        {"00", atLeast(upTo(kWholeNumber, 20), 1), nullptr, "太小了，没有填入。这里最少填1。"},
        {"0.4", atLeast(kNonNegativeNumber, 0.5), nullptr, "太小了，没有填入。这里最少填0.5。"},
        {"-2", atLeast(kNonNegativeNumber, 0.5), nullptr, "是负数，没有填入。这里只能填0.5或更大的数。"},
        {"0.5", atLeast(kNonNegativeNumber, 0.5), "0.5", nullptr},
        {"", atLeast(upTo(kWholeNumber, 20), 1), "", nullptr},
        // A signed place's own least.
        {"-3", atLeast(kSignedWholeNumber, -2), nullptr, "太小了，没有填入。这里最少填-2。"},
        {"-2", atLeast(kSignedWholeNumber, -2), "-2", nullptr},
        // Kept as text: the column's characters are counted on the stored
        // spelling, which a leading zero or a "+" does not lengthen.
        {"12345", keptIn(kWholeNumber, 5), "12345", nullptr},
        {"0012345", keptIn(kWholeNumber, 5), "12345", nullptr},
        {"123456", keptIn(kWholeNumber, 5), nullptr, "太长，没有填入。这里最多填5个字符。"},
        {"1234.5", keptIn(kNonNegativeNumber, 5), nullptr, "太长，没有填入。这里最多填5个字符。"},
    };
    for (const RangeCase& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        const TypedNumber n = readTypedNumber(typed, c.kind);
        if (c.stored) {
            EXPECT_TRUE(n.taken()) << n.refusal.value_or("").toStdString();
            EXPECT_EQ(n.text, QString::fromUtf8(c.stored));
        } else {
            ASSERT_FALSE(n.taken());
            EXPECT_EQ(*n.refusal, "“" + numberEntryText(typed) + "”" + QString::fromUtf8(c.message));
        }
    }
    // A 300-digit number is refused in every kind of place, whole or not.
    for (const NumberKind kind : {kNonNegativeNumber, kSignedNumber, kWholeNumber, kSignedWholeNumber})
        EXPECT_FALSE(readTypedNumber(QString(300, u'9'), kind).taken());
}

TEST(ReadTypedNumber, NamesTheEntryOnOneLineAsThePlaceShowsIt) {
    // Full-width digits and marks as a cell shows them while typed, the line
    // end of a paste left out: the message is one line, and the same for the
    // same keys wherever they are typed.
    EXPECT_EQ(*readTypedNumber("４，３").refusal, "“4,3”" + QString::fromUtf8(kNotANumber));
    EXPECT_EQ(*readTypedNumber("4，3").refusal, *readTypedNumber("4,3").refusal);
    EXPECT_EQ(*readTypedNumber("92,5\r\n").refusal, "“92,5”" + QString::fromUtf8(kNotANumber));
    EXPECT_FALSE(readTypedNumber("9.5\n", kWholeNumber).refusal->contains(u'\n'));
}

TEST(ReadTypedNumber, ItsValueIsTheNumberTyped) {
    EXPECT_EQ(readTypedNumber("９２．５").value(), 92.5);
    EXPECT_EQ(readTypedNumber(" 7.5 ").value(), 7.5);
    EXPECT_EQ(readTypedNumber("-0.25", kSignedNumber).value(), -0.25);
    EXPECT_EQ(readTypedNumber("").value(), 0.0);
    EXPECT_TRUE(readTypedNumber("").isEmpty());
    EXPECT_EQ(readTypedNumber("92,5").value(), 0.0);
    EXPECT_FALSE(readTypedNumber("92,5").isEmpty());
    // A number no double holds is refused, not read as 0.
    EXPECT_FALSE(readTypedNumber(QString(400, u'9')).taken());
}

TEST(AsciiNumberChars, KeepsEveryCharacterInItsPlace) {
    EXPECT_EQ(asciiNumberChars("９２．５"), "92.5");
    EXPECT_EQ(asciiNumberChars("－１，２"), "-1,2");
    EXPECT_EQ(asciiNumberChars("4。9＋2"), "4.9+2");
}

TEST(NumberEntryText, IsTheEntryTheReaderJudges) {
    EXPECT_EQ(numberEntryText("\u3000４．９＋２ \t"), "4.9+2");
    EXPECT_EQ(numberEntryText(" ＋1.50Ｄ "), "+1.50Ｄ");  // a letter stays as typed
    EXPECT_EQ(numberEntryText("4 .3"), "4 .3");          // a blank inside stays
    EXPECT_EQ(numberEntryText("   "), "");
    EXPECT_EQ(numberEntryText("4.9+2\r\n"), "4.9+2");
}
