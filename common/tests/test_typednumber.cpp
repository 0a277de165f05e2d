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
const char* const kNotAWhole = "不是一个整数，没有填入。这里只能用数字填一个整数。";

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
        {".5", kNonNegativeNumber, ".5", nullptr},
        {"12.", kNonNegativeNumber, "12.", nullptr},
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
        {"+5", kNonNegativeNumber, nullptr, kNotANumber},
        {"inf", kNonNegativeNumber, nullptr, kNotANumber},
        {"-3", kNonNegativeNumber, nullptr, kNegative},
        {"－3", kNonNegativeNumber, nullptr, kNegative},
        {"--3", kSignedNumber, nullptr, kNotASigned},
        {"4,3", kSignedNumber, nullptr, kNotASigned},
        {"9.5", kWholeNumber, nullptr, kNotWhole},
        {"9,5", kWholeNumber, nullptr, kNotAWhole},
        {"-3", kWholeNumber, nullptr, kNegative},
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
            EXPECT_EQ(*n.refusal, "“" + typed + "”" + QString::fromUtf8(c.message));
        }
    }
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
    EXPECT_EQ(asciiNumberChars("－１，２"), "-1，2");
    EXPECT_EQ(asciiNumberChars("4。9＋2"), "4.9+2");
}

TEST(NumberEntryText, IsTheEntryTheReaderJudges) {
    EXPECT_EQ(numberEntryText("\u3000４．９＋２ \t"), "4.9+2");
    EXPECT_EQ(numberEntryText(" ＋1.50Ｄ "), "+1.50Ｄ");  // a letter stays as typed
    EXPECT_EQ(numberEntryText("4 .3"), "4 .3");          // a blank inside stays
    EXPECT_EQ(numberEntryText("   "), "");
}
