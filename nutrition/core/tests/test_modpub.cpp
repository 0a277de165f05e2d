/*
 * Pins down how the nutrition helpers turn text into numbers, split parameter strings into pairs,
 * clean food names and draw random numbers. The conversion and text tests walk tables of cases and
 * print the failing input. Parsed pairs and drawn lists are first brought into a simpler form by
 * pairsText and numbers. The drawing tests share the generator held in state(), which their
 * fixture resets and seeds before each test.
 */
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nutrition;

namespace {

// Text that is not wholly a number gives 0, so a blank on either side, a decimal comma or
// full-width digits do too. Halves go to the even neighbour in 1.5, 2.5, 3.5 and -1.5 (2, 2, 4,
// -2), but 0.5 and .5 give 1 while -0.5 gives 0.
TEST(NutritionValues, ToIntReadsTextAsItStands) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"0.5", 1},    {"0.4", 0},    {"2.5", 2},    {"3.5", 4},     {"-0.5", 0},  {"007", 7},
        {"-1.5", -2},  {"0.99", 1},   {"1.5", 2},    {"abc", 0},     {"", 0},      {"40000", 40000},
        {"85,5", 0},   {" 5", 0},     {"5 ", 0},     {"１２", 0},    {"1e3", 1000}, {"+3", 3},
        {"1e400", 0},  {"0x10", 0},   {".5", 1},     {"-", 0},       {"-12", -12}, {"-0", 0},
        {"999999999", 999999999},     {"1234567890", 1234567890},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInt(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(toInt(QVariant()), 0);
    EXPECT_EQ(toInt(platform::Value()), 0);
    EXPECT_EQ(toInt(QVariant(2.5)), 2);
    EXPECT_EQ(toInt(QVariant(40000)), 40000);
    EXPECT_EQ(toInt(platform::Value(QStringLiteral("32768"))), 32768);
}

// A finite number too large for int throws, unlike 1e400 in the table above, which gives 0.
TEST(NutritionValues, ToIntBeyondThirtyTwoBitsIsAnOverflow) {
    EXPECT_THROW(toInt(QStringLiteral("3000000000")), platform::AppError);
    EXPECT_EQ(toInt(QStringLiteral("2147483647")), 2147483647);
}

TEST(NutritionValues, ToDoubleReadsTextAsItStands) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1.25", 1.25}, {"abc", 0}, {"", 0}, {"1,5", 0}, {" 1.5", 0}, {"-2", -2}, {"1e400", 0}, {"12.50", 12.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toDouble(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(toDouble(QVariant()), 0);
    EXPECT_EQ(toDouble(QVariant(1.25)), 1.25);
}

// An empty list gives an empty string, while a pair with empty name and value gives (,), so the
// two results stay distinguishable.
QString pairsText(const ParamPairs& pairs) {
    QStringList out;
    for (const auto& p : pairs)
        out << "(" + p.name + "," + p.value + ")";
    return out.join(QString());
}

// The parsers differ on empty text: the query form gives no pair, the dashed form one empty pair.
// In both, a third piece is dropped (a=1=2 gives a and 1) and a trailing separator adds an empty
// pair.
TEST(NutritionPairs, ParsersGivePairsForWellFormedAndMalformedTexts) {
    struct Case {
        bool dashed;
        const char* text;
        const char* expected;
    } cases[] = {
        {false, "iFId=1&iFoodClass=101", "(iFId,1)(iFoodClass,101)"},
        {false, "a=1=2", "(a,1)"},
        {false, "", ""},
        {false, "a", "(a,)"},
        {false, "a=1&", "(a,1)(,)"},
        {false, "&&", "(,)(,)(,)"},
        {true, "a---1-+-b---2", "(a,1)(b,2)"},
        {true, "", "(,)"},
        {true, "a", "(a,)"},
        {true, "a---1---2", "(a,1)"},
        {true, "a---1-+-", "(a,1)(,)"},
        {true, "a=1", "(a=1,)"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(pairsText(c.dashed ? parseDashedPairs(text) : parseQueryString(text)), QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(NutritionPairs, GetParamTakesTheFirstPairIgnoringCase) {
    const ParamPairs pairs{{"Action", "x"}, {"action", "y"}};
    EXPECT_EQ(getParam(pairs, "action"), "x");
    EXPECT_EQ(getParam(pairs, "ACTION"), "x");
    EXPECT_EQ(getParam(pairs, "id"), "");
    EXPECT_EQ(getParam({}, "action"), "");
}

// A group of one character such as (瘦) stays. In 豆腐(北豆腐)(南方的) only the first longer group goes,
// yet 菜(小白菜)汤(小白菜), with the same group twice, loses both. Digits go as well, which turns (1) into
// ().
TEST(NutritionTexts, CleanFoodName) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"鸡蛋[白皮]", "鸡蛋"},
        {"米饭(蒸)", "米饭(蒸)"},
        {"猪肉(瘦)(里脊肉)", "猪肉(瘦)"},
        {"豆腐(北豆腐)(南方的)", "豆腐(南方的)"},
        {"牛奶250ml", "牛奶ml"},
        {"面条（富强粉）", "面条"},
        {"菜(小白菜)汤(小白菜)", "菜汤"},
        {"", ""},
        {"苹果", "苹果"},
        {"只有(左括号", "只有(左括号"},
        {"只有)右括号", "只有)右括号"},
        // A ")" before its "(": that part stays, the next one is still cleaned.
        {"甲)乙(丙丁戊", "甲)乙(丙丁戊"},
        {"甲)乙(丙丁)", "甲)乙"},
        {"甲(乙)丙)丁(戊己庚", "甲(乙)丙)丁(戊己庚"},
        {"(1)", "()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanFoodName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(NutritionTexts, ToHalfWidthReplacesTheListedSignsOnly) {
    EXPECT_EQ(toHalfWidth("１２０．５"), "120．5");
    EXPECT_EQ(toHalfWidth("，。（）－；！０１２３４５６７８９＃＠？"), ",.()-;!0123456789#@?");
    EXPECT_EQ(toHalfWidth("ａｂ　："), "ａｂ　：");
}

class RandomNumbers : public ::testing::Test {
protected:
    // Seeding comes after the reset, so that nothing the reset does to the generator can undo the
    // fixed seed.
    void SetUp() override {
        resetState();
        state().random.seed(20040729);
    }
    void TearDown() override { resetState(); }
};

QList<int> numbers(const QString& text) {
    QList<int> out;
    // Splitting an empty string yields one empty part, which toInt would turn into a false 0.
    if (text.isEmpty())
        return out;
    for (const QString& part : text.split(','))
        out << part.toInt();
    return out;
}

// count goes in as the wish and comes back as the number drawn: 1 to 3 holds three values, so 5
// becomes 3.
TEST_F(RandomNumbers, CountIsCappedAndNumbersDiffer) {
    int count = 5;
    const QList<int> drawn = numbers(randomNumbers(1, 3, count, 0));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_EQ(QSet<int>(drawn.begin(), drawn.end()), (QSet<int>{1, 2, 3}));

    count = 0;
    EXPECT_EQ(randomNumbers(1, 3, count, 0), "");
    // 5 to 4 is an empty range, so count falls to 0.
    count = 4;
    EXPECT_EQ(randomNumbers(5, 4, count, 0), "");
    EXPECT_EQ(count, 0);
}

TEST_F(RandomNumbers, TheGeneratorIsNotReseededPerDraw) {
    int count = 8;
    const QString first = randomNumbers(1, 1000, count, 0);
    const QString second = randomNumbers(1, 1000, count, 0);
    EXPECT_NE(first, second);
    for (const QString& text : {first, second}) {
        const QList<int> drawn = numbers(text);
        EXPECT_EQ(QSet<int>(drawn.begin(), drawn.end()).size(), 8) << text.toStdString();
        for (int n : drawn) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 1000);
        }
    }
    // The same seed gives the same draws: tests can rely on known recipes.
    state().random.seed(20040729);
    // count must still be 8 here, or the text would differ from first in length.
    EXPECT_EQ(randomNumbers(1, 1000, count, 0), first);
}

TEST_F(RandomNumbers, RepeatsStayWhenAllowed) {
    int count = 50;
    // With the last argument 1 duplicates may occur, so only the size is checked.
    const QList<int> drawn = numbers(randomNumbers(1, 100, count, 1));
    ASSERT_EQ(drawn.size(), 50);
    count = 30;
    const QList<int> two = numbers(randomNumbers(7, 8, count, 1));
    EXPECT_EQ(count, 2);  // the cap holds with repeats too
    EXPECT_EQ(two.size(), 2);
}

}  // namespace
