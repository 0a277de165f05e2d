#include "common/acuity.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

const QString kFiveRange = QStringLiteral("视力标准为对数值时，视力在0到5.3之间。");
const QString kDecimalRange = QStringLiteral("视力标准为非对数值时，视力在0到2.0之间。");

QString notAnAcuity(const char* typed, int slModel) {
    return QStringLiteral("“") + QString::fromUtf8(typed) +
           QStringLiteral("”不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如") +
           (slModel == 0 ? QStringLiteral("4.9、5.0；加的行数写在“+”后，如4.9+2。")
                         : QStringLiteral("0.8、1.0；加的行数写在“+”后，如0.8+2。"));
}
QString beyond(const char* typed, int slModel) {
    return QStringLiteral("“") + QString::fromUtf8(typed) + QStringLiteral("”超出了视力的范围，没有填入。") +
           (slModel == 0 ? kFiveRange : kDecimalRange);
}
QString negative(const char* typed, int slModel) {
    return QStringLiteral("“") + QString::fromUtf8(typed) + QStringLiteral("”是负数，没有填入。") +
           (slModel == 0 ? kFiveRange : kDecimalRange);
}

}  // namespace

// What a person types is read by the notation in force: the forgotten point
// ("43" for 4.3) and a value of the other notation are refused, never taken
// as an acuity that no eye has.
TEST(TypedAcuity, TakenInItsNotationWithTheLinesItAdds) {
    struct Case {
        int slModel;
        const char* typed;
        const char* stored;  // when taken
        QString told;        // empty: taken
    };
    const Case cases[] = {
        {0, "4.3", "4.3", {}},
        {0, "43", "", beyond("43", 0)},
        {0, "92.5", "", beyond("92.5", 0)},
        {0, "5.3", "5.3", {}},
        {0, "5.31", "", beyond("5.31", 0)},
        {0, "0", "0", {}},
        {0, "0.5", "0.5", {}},  // within 0 to 5.3: the grade judges it
        {0, "4.9+2", "4.9+2", {}},
        {0, "4.9+", "4.9+", {}},
        {0, "５．０＋１", "5.0+1", {}},
        {0, " 4.9+2 ", "4.9+2", {}},
        {0, "5.3+2", "5.3+2", {}},
        {0, "5.4+2", "", beyond("5.4+2", 0)},
        {0, "-4.3", "", negative("-4.3", 0)},
        {0, "4,3", "", notAnAcuity("4,3", 0)},
        {0, "4.9+x", "", notAnAcuity("4.9+x", 0)},
        {0, "4.9+2.5", "", notAnAcuity("4.9+2.5", 0)},
        {0, "4.9+-1", "", notAnAcuity("4.9+-1", 0)},
        {0, "4.9 +2", "", notAnAcuity("4.9 +2", 0)},
        {0, "4.9+ 2", "", notAnAcuity("4.9+ 2", 0)},
        {0, "4.9++2", "", notAnAcuity("4.9++2", 0)},
        {0, "+4.9", "", notAnAcuity("+4.9", 0)},
        {0, "+", "", notAnAcuity("+", 0)},
        {0, "1e0", "", notAnAcuity("1e0", 0)},
        {0, "4.3cm", "", notAnAcuity("4.3cm", 0)},
        {0, "", "", {}},
        {0, "  ", "", {}},
        {1, "0.5", "0.5", {}},
        {1, "2.0", "2.0", {}},
        {1, "2.01", "", beyond("2.01", 1)},
        {1, "4.3", "", beyond("4.3", 1)},
        {1, "43", "", beyond("43", 1)},
        {1, "92.5", "", beyond("92.5", 1)},
        {1, "5.3", "", beyond("5.3", 1)},
        {1, "4.9+2", "", beyond("4.9+2", 1)},
        {1, "1.0+", "1.0+", {}},
        {1, "0.8+2", "0.8+2", {}},
        {1, "-0.5", "", negative("-0.5", 1)},
        {1, "0,5", "", notAnAcuity("0,5", 1)},
        // Any notation other than 0 is the decimal one.
        {2, "4.3", "", beyond("4.3", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.slModel));
        const TypedNumber n = readTypedAcuity(QString::fromUtf8(c.typed), c.slModel);
        EXPECT_EQ(n.refusal.value_or(QString()), c.told);
        EXPECT_EQ(n.text, QString::fromUtf8(c.stored));
    }
}

// A stored value is graded in the notation in force only when that notation
// holds it; what is no number reads 0, as stored values always did.
TEST(StoredAcuity, HeldOnlyWithinTheNotationInForce) {
    struct Case {
        int slModel;
        const char* stored;
        double value;
        bool held;
    };
    const Case cases[] = {
        {0, "4.3", 4.3, true},     {1, "4.3", 4.3, false},   {0, "5.0", 5.0, true},   {1, "5.0", 5.0, false},
        {0, "4.9+", 4.9, true},    {1, "4.9+", 4.9, false},  {0, "4.9+2", 4.9, true}, {1, "0.8+2", 0.8, true},
        {0, "4.9＋2", 4.9, true},  {0, "4 .8", 4.8, true},   {0, "5.3", 5.3, true},   {0, "5.31", 5.31, false},
        {1, "2.0", 2.0, true},     {1, "2.01", 2.01, false}, {0, "43", 43, false},    {1, "0.5", 0.5, true},
        {0, "0.5", 0.5, true},     {0, "-4.8", -4.8, false}, {1, "-0.6", -0.6, false}, {0, "0", 0, true},
        {0, "", 0, true},          {0, "abc", 0, true},      {0, "+", 0, true},       {0, "5,0", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " in " + std::to_string(c.slModel));
        const StoredAcuity a = readStoredAcuity(QString::fromUtf8(c.stored), c.slModel);
        EXPECT_DOUBLE_EQ(a.value, c.value);
        EXPECT_EQ(a.held, c.held);
    }
    EXPECT_EQ(acuityNumberText(QStringLiteral(" 4.9 ＋2")), "4.9");
    EXPECT_EQ(acuityNumberText(QStringLiteral("+")), "");
}

namespace {

// The notation stored beside an acuity is the one it is read in; a row that
// has none (written before the notation was kept) is read in the one in
// force. The mark names the acuity's own notation only where the other is
// in force.
TEST(StoredAcuity, IsReadInTheNotationStoredBesideIt) {
    struct Case {
        const char* stored;
        int inForce;
        int notation;
    };
    const Case cases[] = {
        {"0", 1, 0}, {"1", 0, 1}, {"", 0, 0}, {"", 1, 1}, {"", 7, 1}, {" 1 ", 0, 1},
        {"2", 0, 1}, {"-1", 0, 1}, {"abc", 1, 1}, {"abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\" with " + std::to_string(c.inForce) + " in force");
        EXPECT_EQ(storedAcuityNotation(QString::fromUtf8(c.stored), c.inForce), c.notation);
    }
    EXPECT_EQ(storedNotationOf(0), 0);
    EXPECT_EQ(storedNotationOf(1), 1);
    EXPECT_EQ(storedNotationOf(3), 1);
    EXPECT_EQ(acuityNotationMarkBeside(1, 0), "（非对数值）");
    EXPECT_EQ(acuityNotationMarkBeside(0, 1), "（对数值）");
    EXPECT_EQ(acuityNotationMarkBeside(0, 0), "");
    EXPECT_EQ(acuityNotationMarkBeside(1, 3), "");
}

}  // namespace
