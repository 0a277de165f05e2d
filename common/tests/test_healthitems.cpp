#include "common/healthitems.h"

#include <gtest/gtest.h>

using common::getSmallItemResult;
using common::healthItemGrade;

namespace {

using Result = std::pair<QString, QString>;

healthItemGrade grade(double from, double to, const QString& name, int needCure) {
    healthItemGrade g;
    g.fEveryGradeStartNum = from;
    g.fEveryGradeEndNum = to;
    g.sEveryGradeName = name;
    g.iNeedCure = needCure;
    return g;
}

const QList<healthItemGrade> kBands = {grade(0, 3, "正常", 0), grade(3, 5, "轻度", 1),
                                       grade(5, 999999999, "重度", 1)};

TEST(SmallItemResult, NumericBandsAreHalfOpen) {
    struct Case {
        const char* value;
        int cure;
        Result expected;
    };
    const Case cases[] = {
        {"0", 1, {"正常", ""}},
        {"2.99", -1, {"正常", ""}},        // a normal band has no correction text
        {"3", 0, {"轻度", "未矫治"}},
        {"4.99", 1, {"轻度", "已矫治"}},
        {"4", -1, {"轻度", "未知"}},
        {"4", 7, {"轻度", "未知"}},
        {"5", 0, {"重度", "未矫治"}},
        {"999999998.5", 1, {"重度", "已矫治"}},
        {"999999999", 0, {"", ""}},          // the top band's bound is excluded
        {"-1", 0, {"", ""}},                 // below the first band
        {"abc", 0, {"正常", ""}},            // not a number reads as 0
        {"1,200", 0, {"重度", "未矫治"}},    // the comma is dropped: 1200
        {" 4 ", 1, {"轻度", "已矫治"}},
        {"4 .5", 1, {"轻度", "已矫治"}},     // blanks inside are ignored too
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSmallItemResult(c.value, c.cure, 1, kBands), c.expected) << c.value << " / " << c.cure;
}

TEST(SmallItemResult, HandsBackTheNumberAsItWasRead) {
    QString cleaned = "stale";
    EXPECT_EQ(getSmallItemResult(" 1,2 00 ", 0, 1, kBands, &cleaned), Result("重度", "未矫治"));
    EXPECT_EQ(cleaned, "1200");
    // options and free text are names, not numbers: handed back as given
    EXPECT_EQ(getSmallItemResult("a, b", 0, 2, {}, &cleaned), Result());
    EXPECT_EQ(cleaned, "a, b");
    EXPECT_EQ(getSmallItemResult("x y", 1, 3, {}, &cleaned), Result("", "已矫治"));
    EXPECT_EQ(cleaned, "x y");
}

TEST(SmallItemResult, EarlierBandWinsAndUnfilledEntriesMatchNothing) {
    const QList<healthItemGrade> overlapping = {grade(0, 10, "A", 0), grade(5, 20, "B", 1)};
    EXPECT_EQ(getSmallItemResult("7", 0, 1, overlapping), Result("A", ""));
    EXPECT_EQ(getSmallItemResult("15", 0, 1, overlapping), Result("B", "未矫治"));

    // an entry that no grade row filled: both bounds 0, no name
    const QList<healthItemGrade> partly = {healthItemGrade{}, grade(1, 2, "X", 1)};
    EXPECT_EQ(getSmallItemResult("0", 0, 1, partly), Result());
    EXPECT_EQ(getSmallItemResult("1", 1, 1, partly), Result("X", "已矫治"));
    EXPECT_EQ(getSmallItemResult("1", 1, 1, {}), Result());
}

TEST(SmallItemResult, ChoiceGivesOnlyTheCorrectionText) {
    const QList<healthItemGrade> options = {grade(0, 1, "Normal", 0), grade(1, 2, "ABNORMAL", 1),
                                            grade(2, 3, "异常", 1)};
    struct Case {
        const char* value;
        int cure;
        Result expected;
    };
    const Case cases[] = {
        {"ABNORMAL", 0, {"", "未矫治"}},
        {"abnormal", 1, {"", "已矫治"}},  // options compare ignoring case
        {"Abnormal", -1, {"", "未知"}},
        {"异常", 0, {"", "未矫治"}},
        {"normal", 0, {"", ""}},
        {"1", 0, {"", ""}},               // the stored number of an option is no option name
        {"其他", 1, {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSmallItemResult(c.value, c.cure, 2, options), c.expected) << c.value << " / " << c.cure;
    EXPECT_EQ(getSmallItemResult("x", 0, 2, {}), Result());
}

TEST(SmallItemResult, FreeTextAndSpecialItems) {
    EXPECT_EQ(getSmallItemResult("龋齿2颗", 0, 3, {}), Result("", "未矫治"));
    EXPECT_EQ(getSmallItemResult("anything", 1, 3, {}), Result("", "已矫治"));
    EXPECT_EQ(getSmallItemResult("", 1, 3, {}), Result("", "已矫治"));
    EXPECT_EQ(getSmallItemResult("anything", -1, 3, {}), Result());  // no "未知" for free text
    EXPECT_EQ(getSmallItemResult("anything", 2, 3, {}), Result());
    // special and unknown kinds: nothing, even with bands that would match
    for (int type : {0, 4, -1})
        EXPECT_EQ(getSmallItemResult("4", 0, type, kBands), Result()) << type;
}

}  // namespace
