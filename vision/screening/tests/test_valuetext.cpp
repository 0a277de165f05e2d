#include "bodyitems.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/valuetext.h"
#include "vision/testing/visiontest.h"
#include "typedvalues.h"

#include <gtest/gtest.h>

namespace {

class ValueText : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        openLocal();
        bodyitems::add(local());
        vision::loadHealthItems();
    }
};

// A value that is taken is stored as the number reader spells it, a vision
// value with its syntax; a text as the one spelling of the texts.
TEST_F(ValueText, TypedValuesAreStoredInOneSpelling) {
    const struct {
        int item;
        const char* typed;
        const char* stored;
    } cases[] = {
        {12, "４．８", "4.8"},
        {12, "４。８", "4.8"},
        {12, " 4.8\u3000", "4.8"},  // blanks around it, the ideographic one too
        {12, "4.9＋2", "4.9+2"},
        {11, "5.0+", "5.0+"},
        {131, "－１．２５Ｄ", "-1.25d"},
        {131, "+1.50ｄ", "+1.50d"},
        {131, "＋１.50D", "+1.50d"},
        {132, " -0.75d ", "-0.75d"},
        {130, "0.50", "0.50"},
        {bodyitems::height, " ９２．５", "92.5"},
        {bodyitems::weight, "18.50", "18.50"},
        {bodyitems::caries, "３", "3"},
        {bodyitems::note, "近视 、散光Ｄ", "近视.散光d"},  // a text keeps the text spelling
        {bodyitems::note, "12,7", "12,7"},
        {148, " 其 他", "其他"},
        {131, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vision::normaliseValueText(QString::fromUtf8(c.typed), c.item), QString::fromUtf8(c.stored))
            << c.typed;
}

TEST_F(ValueText, AnOptionNameIsStoredAsItsStartNumber) {
    const struct {
        int item;
        const char* typed;
        const char* stored;
    } cases[] = {
        {148, "正位", "0"}, {147, "斜视", "1"}, {148, " 其 他", "2"},
        {148, "内斜", "内斜"},     // no option of that name: as typed
        {148, "１", "1"},          // a number is a text like any other
        {131, "正位", "正位"},     // not a choice item
        {999, "５", "5"},          // an item the catalogue lacks
    };
    for (const auto& c : cases)
        EXPECT_EQ(vision::storedItemValue(QString::fromUtf8(c.typed), c.item), QString::fromUtf8(c.stored))
            << c.typed;

    // Names compared ignoring case, start numbers in their shortest form.
    st().healthItems[0].smallItems[6].grades[0].sEveryGradeName = "Ortho";
    st().healthItems[0].smallItems[6].grades[0].fEveryGradeStartNum = 0.5;
    ASSERT_EQ(st().healthItems[0].smallItems[6].id, 147);
    EXPECT_EQ(vision::storedItemValue("ORTHO", 147), QString("0.5"));
}

// A vision value is taken when its grader reads it as a number, as it was
// meant: the graders read "4,3" as 43, "1e3" as 1000 and "12..7" as 0, and
// so graded each 正常 or worse at random. An acuity is one its notation holds.
TEST_F(ValueText, AVisionValueIsTakenWhenItsGraderReadsItAsTheNumberMeant) {
    using namespace typedvalues;
    const struct {
        int item;
        int slModel;
        const char* typed;
        QString told;  // empty: taken
    } cases[] = {
        // acuity, five-point
        {12, 0, "4.3", {}},
        {12, 0, "４．３", {}},
        {12, 0, "4 .3", notAnAcuity("4 .3", 0)},  // a blank between digits joins nothing
        {12, 0, "4、3", notAnAcuity("4、3", 0)},   // the enumeration comma is no point
        {12, 0, "4.9+2", {}},
        {12, 0, "5.0＋", {}},
        {12, 0, "5.3", {}},
        {12, 0, "0", {}},
        {12, 0, "", {}},
        {12, 0, "  ", {}},
        {11, 0, "4,3", notAnAcuity("4,3", 0)},
        {12, 0, "12,7", notAnAcuity("12,7", 0)},
        {12, 0, "12，7", notAnAcuity("12,7", 0)},
        {12, 0, "1e3", notAnAcuity("1e3", 0)},
        {12, 0, "12..7", notAnAcuity("12..7", 0)},
        {12, 0, "+1.50D", notAnAcuity("+1.50D", 0)},
        {12, 0, "+", notAnAcuity("+", 0)},
        {12, 0, "1.5d", notAnAcuity("1.5d", 0)},
        {12, 0, "4.9-1", notAnAcuity("4.9-1", 0)},
        {12, 0, "4.9+x", notAnAcuity("4.9+x", 0)},
        {12, 0, "4.9+1.5", notAnAcuity("4.9+1.5", 0)},
        {12, 0, "4.9 +2", notAnAcuity("4.9 +2", 0)},
        {12, 0, "-3", negativeAcuity("-3", 0)},
        {12, 0, "－0.5", negativeAcuity("-0.5", 0)},
        {12, 0, "43", tooLarge("43", 0)},
        {12, 0, "60", tooLarge("60", 0)},
        {12, 0, "5.31", tooLarge("5.31", 0)},
        {12, 0, "１２．７", tooLarge("12.7", 0)},
        {12, 0, "12.7 ", tooLarge("12.7", 0)},
        // acuity, decimal
        {12, 1, "1.0", {}},
        {12, 1, "1.0+", {}},
        {12, 1, "2.0", {}},
        {12, 1, "2.01", tooLarge("2.01", 1)},
        {11, 1, "4.3", tooLarge("4.3", 1)},
        {12, 1, "60", tooLarge("60", 1)},
        {12, 1, "-3", negativeAcuity("-3", 1)},
        {12, 1, "12,7", notAnAcuity("12,7", 1)},
        // sphere and cylinder: any size, the sign kept
        {131, 0, "-3", {}},
        {129, 1, "-3", {}},
        {131, 0, "+1.50D", {}},
        {131, 0, "＋１.50Ｄ", {}},
        {129, 0, "1.5d", {}},
        {132, 0, "-0.75D", {}},
        {130, 0, " -0.75d ", {}},
        {130, 0, " - 0 . 7 5 d ", notARefraction("- 0 . 7 5 d")},
        {131, 0, "-0.75 d", notARefraction("-0.75 d")},
        {131, 0, "12.7 ", {}},
        {131, 0, "１２．７", {}},
        {131, 0, "43", {}},
        {131, 0, "60", {}},
        {129, 0, "", {}},
        {131, 0, "12,7", notARefraction("12,7")},
        {131, 0, "12，7", notARefraction("12,7")},
        {132, 0, "1e3", notARefraction("1e3")},
        {131, 0, "12..7", notARefraction("12..7")},
        {131, 0, "-0.75DS", notARefraction("-0.75DS")},  // the grader would read 0
        {131, 0, "4.9+2", notARefraction("4.9+2")},      // the grader would read 4.92
        {130, 0, "1d5", notARefraction("1d5")},          // ... 15
        {131, 0, "d1.5", notARefraction("d1.5")},
        {131, 0, "+", notARefraction("+")},
        // height, weight and items graded by numeric bands: numbers of 0 or more
        {bodyitems::height, 0, "92.5", {}},
        {bodyitems::height, 1, " 92.5", {}},
        {bodyitems::height, 0, "９２．５", {}},
        {bodyitems::height, 0, "950", {}},  // no range: the bands rate it
        {bodyitems::height, 0, "92,5", notANumber("92,5")},
        {bodyitems::height, 0, "92，5", notANumber("92,5")},
        {bodyitems::height, 0, "1e2", notANumber("1e2")},
        {bodyitems::height, 0, "92.5cm", notANumber("92.5cm")},
        {bodyitems::height, 0, "-3", negativeNumber("-3")},
        {bodyitems::weight, 0, "18,5", notANumber("18,5")},
        {bodyitems::caries, 0, "1,200", notANumber("1,200")},
        // not numbers: any text
        {148, 0, "斜视", {}},
        {147, 0, "4,3", {}},
        {bodyitems::note, 0, "12,7", {}},
        {999, 0, "12,7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.item << " " << c.typed << " notation " << c.slModel);
        EXPECT_EQ(vision::valueRefusal(c.item, QString::fromUtf8(c.typed), c.slModel).value_or(QString()), c.told);
    }
    // The cell's rule judges in the notation in force when the entry ends.
    const platform::Grid::EntryRule rule = vision::valueEntryRule(12);
    ASSERT_TRUE(rule);
    st().slModel = 1;
    EXPECT_EQ(rule("4.3").refusal.value_or(QString()), tooLarge("4.3", 1));
    st().slModel = 0;
    EXPECT_FALSE(rule("4.3").refusal);
    // A text item's cell takes any text its column holds.
    for (const int item : {148, int(bodyitems::note)}) {
        const platform::Grid::EntryRule text = vision::valueEntryRule(item);
        EXPECT_TRUE(!text || !text("12,7").refusal) << item;
    }
    ASSERT_TRUE(vision::valueEntryRule(bodyitems::caries));
    EXPECT_EQ(vision::valueEntryRule(bodyitems::caries)("1,200").refusal.value_or(QString()), notANumber("1,200"));
    // A value taken is kept as it is stored.
    EXPECT_EQ(vision::valueEntryRule(131)(" ＋１.50Ｄ").kept.value_or(QString()), QString("+1.50d"));
    EXPECT_EQ(vision::valueEntryRule(bodyitems::height)("９２．５ ").kept.value_or(QString()), QString("92.5"));
}

}  // namespace
