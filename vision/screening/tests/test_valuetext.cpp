#include "vision/screening/modHealthItem.h"
#include "vision/screening/valuetext.h"
#include "vision/testing/visiontest.h"

#include <gtest/gtest.h>

namespace {

class ValueText : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        openLocal();
        vision::loadHealthItems();
    }
};

TEST_F(ValueText, TypedValuesAreStoredInOneSpelling) {
    const struct {
        int item;
        const char* typed;
        const char* stored;
    } cases[] = {
        {12, "４．８", "4.8"},
        {12, "４。８", "4.8"},
        {12, "4、8", "4.8"},
        {12, "1 .5", "1.5"},
        {131, "－１．２５Ｄ", "-1.25d"},
        {131, "+1.50ｄ", "+1.50d"},
        {131, "＋１.50D", "+1.50d"},
        {132, " - 0 . 7 5 d ", "-0.75d"},
        {12, "4,8", "4,8"},        // a comma stays but for the items 1 and 2
        {1, "1,05.5", "105.5"},
        {2, "１，2,3", "1，23"},   // only the ASCII comma goes
        {12, "4.8　", "4.8　"},    // the ideographic space is not a blank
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

}  // namespace
