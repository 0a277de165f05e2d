/*
 * Pins the grades given to vision screening values: acuity, cylinder, sphere and the difference
 * between two eyes. Most tests are tables whose rows sit on a bound or just beside it, so a
 * changed comparison (below against at most) fails a named row. Values go in as typed text, so
 * cleaning and number reading are tested along with the bounds. Acuity also depends on a notation,
 * passed as an argument or, in one test, read from the shared program state. The last tests cover
 * the wording of the codes and the cleaning helpers.
 */
#include "vision/core/state.h"
#include "vision/screening/modPub.h"

#include <gtest/gtest.h>

using namespace vision;

namespace {

// One row of a table. The value stays a UTF-8 literal, since some rows hold full-width or Chinese
// characters, and is converted with fromUtf8 at the call.
struct AgeCase {
    int years;
    int months;
    const char* value;
    int expected;
};

common::AgeArray age(int years, int months) { return {years, months}; }

// Passes the notation explicitly, so these rows do not depend on state().slModel. EXPECT rather
// than ASSERT lets the remaining rows run after a failure, and the message identifies the row.
void checkAcuity(int slModel, std::initializer_list<AgeCase> cases) {
    for (const AgeCase& c : cases)
        EXPECT_EQ(gradeAcuity(age(c.years, c.months), QString::fromUtf8(c.value), slModel), c.expected)
            << "slModel " << slModel << ", " << c.years << "y" << c.months << "m, '" << c.value << "'";
}

TEST(GradeAcuity, FivePointBoundsByAge) {
    // The same value is judged more strictly with age: 4.8 gives 0 at 3 years, 1 at 4 and 2 at 5.
    // The rows at 2y11m and 3y11m show that the completed year decides, not the nearest one.
    checkAcuity(0, {
        // Under 3 years every value is normal.
        {2, 11, "4.0", 0}, {2, 11, "4.6", 0}, {2, 11, "4.8", 0}, {2, 11, "0.1", 0},
        // 3 years: the upper bound itself is normal.
        {3, 0, "4.59", 2}, {3, 0, "4.6", 2}, {3, 0, "4.61", 1}, {3, 0, "4.7", 1},
        {3, 0, "4.79", 1}, {3, 0, "4.8", 0}, {3, 0, "4.81", 0},
        {3, 11, "4.6", 2}, {3, 11, "4.8", 0},
        // 4 years: the upper bound itself is low.
        {4, 0, "4.69", 2}, {4, 0, "4.7", 2}, {4, 0, "4.71", 1}, {4, 0, "4.8", 1},
        {4, 0, "4.81", 0}, {4, 6, "4.9", 0},
        // 5 years and older.
        {5, 0, "4.79", 2}, {5, 0, "4.8", 2}, {5, 0, "4.81", 1}, {5, 0, "4.9", 1},
        {5, 0, "4.91", 0}, {5, 0, "5.0", 0},
        {9, 6, "4.8", 2}, {9, 6, "4.9", 1}, {9, 6, "5.1", 0},
        // A decimal value judged against the five-point bounds.
        {5, 0, "0.5", 2}, {5, 0, "1.0", 2},
    });
}

TEST(GradeAcuity, DecimalBoundsByAge) {
    // The bounds follow the five-point pattern: at 3 years 0.6 is already normal, while at 4 years
    // 0.6 is still low and 0.61 is the first normal value. Values above 2.0 fall outside the
    // notation.
    checkAcuity(1, {
        {2, 11, "0.1", 0}, {2, 11, "0.6", 0},
        {3, 0, "0.39", 2}, {3, 0, "0.4", 2}, {3, 0, "0.41", 1}, {3, 0, "0.59", 1},
        {3, 0, "0.6", 0}, {3, 0, "0.61", 0},
        {4, 0, "0.49", 2}, {4, 0, "0.5", 2}, {4, 0, "0.51", 1}, {4, 0, "0.6", 1},
        {4, 0, "0.61", 0},
        {5, 0, "0.59", 2}, {5, 0, "0.6", 2}, {5, 0, "0.61", 1}, {5, 0, "0.8", 1},
        {5, 0, "0.81", 0}, {9, 6, "0.8", 1}, {9, 6, "1.0", 0}, {9, 6, "1.5", 0},
        // A five-point value is no decimal one: it gets no grade.
        {5, 0, "4.8", acuityNotHeld}, {5, 0, "2.0", 0}, {5, 0, "2.01", acuityNotHeld},
    });
    // Any notation other than 0 is decimal.
    EXPECT_EQ(gradeAcuity(age(4, 0), "0.6", 2), 1);
    EXPECT_EQ(gradeAcuity(age(4, 0), "0.6", -1), 1);
}

TEST(GradeAcuity, CleaningAndValuesThatAreNoAcuity) {
    // These rows must come out alike in both notations, because they are settled before any age
    // bound is applied.
    for (int sl : {0, 1}) {
        checkAcuity(sl, {
            {5, 0, "", -1}, {5, 0, "   ", -1}, {2, 0, "", -1},
            // The text before "+" is empty and reads 0, as does a text that
            // is no number: no measurement, graded as an empty value (never
            // 正常).
            {5, 0, "+", -1}, {5, 0, "＋", -1}, {5, 0, " + 5", -1},
            {5, 0, "0", -1}, {5, 0, "0.0", -1}, {2, 0, "0", -1}, {5, 0, "abc", -1}, {5, 0, "D", -1},
            {5, 0, "4.8d", -1}, {5, 0, "好", -1},
            // Below 0 is no acuity of either notation, at any age.
            {5, 0, "-4.8", acuityNotHeld}, {5, 0, "-0.6", acuityNotHeld}, {2, 0, "-0.6", acuityNotHeld},
        });
    }
    // Spaces inside the text are dropped and the text is cut at the first plus, half or full
    // width. "4.7 + 1" is thus read as 4.7, which at 3 years gives 1. The five-point notation ends
    // at 5.3.
    checkAcuity(0, {
        {4, 0, "4 .8", 1}, {4, 0, " 4.8 ", 1}, {5, 0, "4.9+2", 1}, {5, 0, "4.9＋2", 1},
        {5, 0, "4.8+", 2}, {3, 0, "4.7 + 1", 1},
        // The comma goes: 50, which no notation holds, even under 3 years.
        {5, 0, "5,0", acuityNotHeld}, {2, 0, "43", acuityNotHeld}, {5, 0, "5.3", 0}, {5, 0, "5.31", acuityNotHeld},
    });
    checkAcuity(1, {{5, 0, "1.0+", 0}, {4, 0, "0. 6", 1}});
}

TEST(GradeAcuity, PlainFormReadsTheProgramsNotation) {
    // The state is shared by the whole process, so it is reset before and after; a leftover
    // slModel could change what a later test reads.
    resetState();
    state().slModel = 0;
    EXPECT_EQ(gradeAcuity(age(4, 0), "0.6"), 2);
    EXPECT_EQ(gradeAcuity(age(4, 0), "4.8"), 1);
    state().slModel = 1;
    EXPECT_EQ(gradeAcuity(age(4, 0), "0.6"), 1);
    // 4.8 is no decimal acuity.
    EXPECT_EQ(gradeAcuity(age(4, 0), "4.8"), acuityNotHeld);
    resetState();
}

TEST(GradeCylinder, BoundsByAgeSignIgnored) {
    // Only the size counts, and a bound belongs to the worse grade, unlike the upper acuity bounds
    // from 4 years. The limits are 1.5 and 2 under 3 years, then 1 and 1.5, so -1.50 gives 1 at
    // 2y11m but 2 at 3y0m. Unreadable text gives 0 here, where acuity gives -1.
    const AgeCase cases[] = {
        {2, 11, "1.49", 0}, {2, 11, "1.5", 1}, {2, 11, "-1.50", 1}, {2, 11, "1.99", 1},
        {2, 11, "2", 2}, {2, 11, "-2.00", 2}, {2, 0, "-1.00D", 0},
        {3, 0, "0.99", 0}, {3, 0, "+0.75", 0}, {3, 0, "1", 1}, {3, 0, "-1.00D", 1},
        {3, 0, "1.49", 1}, {3, 0, "1.5", 2}, {3, 0, "-1.50", 2}, {3, 0, "-2.00", 2},
        {4, 0, "-1.25d", 1}, {5, 0, "1.5", 2}, {9, 6, "0.99", 0}, {9, 6, "-1", 1},
        // not measured, and texts that are no number (read 0)
        {3, 0, "", -1}, {3, 0, "  ", -1}, {3, 0, "d", 0}, {3, 0, "D", 0}, {3, 0, "+", 0},
        {3, 0, "abc", 0}, {3, 0, "- 1 . 5 D", 2}, {3, 0, "+1.5d", 2},
    };
    for (const AgeCase& c : cases)
        EXPECT_EQ(gradeCylinder(age(c.years, c.months), QString::fromUtf8(c.value)), c.expected)
            << c.years << "y" << c.months << "m, '" << c.value << "'";
}

TEST(GradeSphere, BoundsByAgeSignKept) {
    // The sign decides the side: below -0.5 is -2, from -0.5 to under 0.75 is -1, at any age
    // listed. The farsighted limits are 2.5 and 3.5 under 3 years, then 2 and 3. Since -1 and -2
    // are real grades here, an empty value needs its own code, -10.
    const AgeCase cases[] = {
        {2, 11, "-0.51", -2}, {2, 11, "-0.75", -2}, {2, 11, "-0.5", -1}, {2, 11, "0.74", -1},
        {2, 11, "0.75", 0}, {2, 11, "+2.00D", 0}, {2, 11, "2.49", 0}, {2, 11, "2.5", 1},
        {2, 11, "+3.00", 1}, {2, 11, "3.49", 1}, {2, 11, "3.5", 2},
        {3, 0, "-0.51", -2}, {3, 0, "-0.75", -2}, {3, 0, "-0.50", -1}, {3, 0, "0", -1},
        {3, 0, "0.74", -1}, {3, 0, "0.75", 0}, {3, 0, "1.99", 0}, {3, 0, "+2.00D", 1},
        {3, 0, "2", 1}, {3, 0, "2.99", 1}, {3, 0, "+3.00", 2}, {3, 0, "3", 2},
        {4, 0, "+1.50d", 0}, {5, 0, "+2.5", 1}, {9, 6, "+2.00D", 1}, {9, 6, "-3.25d", -2},
        // not measured is -10; a text that is no number reads 0: myopia suspect
        {3, 0, "", -10}, {3, 0, "   ", -10}, {2, 0, "", -10}, {3, 0, "D", -1}, {3, 0, "d", -1},
        {3, 0, "+", -1}, {3, 0, "abc", -1}, {3, 0, "+ 2 d", 1}, {3, 0, "- 0.75", -2},
    };
    for (const AgeCase& c : cases)
        EXPECT_EQ(gradeSphere(age(c.years, c.months), QString::fromUtf8(c.value)), c.expected)
            << c.years << "y" << c.months << "m, '" << c.value << "'";
}

TEST(GradeAnisometropia, DifferenceOfTheTwoEyesEitherOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Signs count in the difference: -1.00 and +1.00 are 2 apart, which gives 2. The limits are
    // 1.5 and 2. One blank eye makes the result -1, but unreadable text counts as 0, so "abc"
    // against 2 also gives 2.
    const Case spheres[] = {
        {"+1.00", "-0.50", 1}, {"0", "1.49", 0}, {"0", "1.5", 1}, {"0.25", "1.75", 1},
        {"0", "1.99", 1}, {"2", "0", 2}, {"-1.00D", "+1.00d", 2}, {"+1.50D", "1.5", 0},
        {"", "1", -1}, {"   ", "1", -1}, {"", "", -1}, {"abc", "2", 2},
    };
    for (const Case& c : spheres) {
        EXPECT_EQ(gradeSphereAnisometropia(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(gradeSphereAnisometropia(c.b, c.a), c.expected) << c.b << " / " << c.a;
    }
    // Cylinder limits are lower, 1 and 1.5: -0.50 against -2.00 differs by 1.5 and gives 2, where
    // a sphere pair that far apart gives 1.
    const Case cylinders[] = {
        {"-0.50", "-1.50", 1}, {"-0.50", "-2.00", 2}, {"-0.50", "-1.25", 0}, {"0", "0.99", 0},
        {"0", "1", 1}, {"0", "1.49", 1}, {"0", "1.5", 2}, {"+0.75D", "-0.25d", 1},
        {"", "-1", -1}, {"d", "1", 1},
    };
    for (const Case& c : cylinders) {
        // gradeAnisometropia is the cylinder grader, though its name does not say so; swapping it
        // with the sphere one shifts the limits.
        EXPECT_EQ(gradeAnisometropia(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(gradeAnisometropia(c.b, c.a), c.expected) << c.b << " / " << c.a;
    }
}

TEST(GradeTexts, EveryCodeAndOutOfTable) {
    struct Case {
        int code;
        const char* acuity;
        const char* cylinder;
        const char* sphere;
    };
    // A code has meaning only together with its measure: -1 is "not measured" for acuity and
    // cylinder but suspected myopia for sphere, whose "not measured" is -10. Codes outside a table
    // yield an empty text.
    const Case cases[] = {
        // -2 is the acuity that the notation does not hold.
        {-10, "", "", "未测"},           {-2, "（超出当前视力标准的范围）", "", "近视异常"},
        {-1, "未测", "未测", "近视可疑"}, {0, "视力正常", "正常", "正常"},
        {1, "视力低常", "可疑", "远视可疑"}, {2, "视力异常", "异常", "远视异常"},
        {5, "", "", ""},                 {-3, "", "", ""},
        {3, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acuityGradeText(c.code), QString::fromUtf8(c.acuity)) << c.code;
        EXPECT_EQ(cylinderGradeText(c.code), QString::fromUtf8(c.cylinder)) << c.code;
        EXPECT_EQ(sphereGradeText(c.code), QString::fromUtf8(c.sphere)) << c.code;
    }
}

TEST(GradeCleaning, TheCallersTextStaysAsItWas) {
    // Named strings are used so that a grader cleaning its argument in place would show up in the
    // comparisons below.
    const QString acuity = " 4.9＋2 ";
    const QString sphere = "+1.50D";
    EXPECT_EQ(gradeAcuity(age(5, 0), acuity, 0), 1);
    EXPECT_EQ(gradeSphere(age(5, 0), sphere), 0);
    EXPECT_EQ(acuity, " 4.9＋2 ");
    EXPECT_EQ(sphere, "+1.50D");
    // The two cleaners treat a plus differently: for acuity it ends the value, for refraction it
    // is a sign that is dropped, while a minus is kept.
    EXPECT_EQ(cleanAcuityText(acuity), "4.9");
    EXPECT_EQ(cleanAcuityText("+"), "");
    EXPECT_EQ(cleanRefractionText(" +1.50D "), "1.50");
    EXPECT_EQ(cleanRefractionText("-0.75d"), "-0.75");
}

}  // namespace
