#include "platform/ui/datepicker.h"
#include "testsupport/datekeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::ui::DatePicker;
using testsupport::clickDatePart;
using testsupport::pressTab;
using testsupport::typeKeys;

constexpr int Year = 0, Month = 1, Day = 2, TabIn = -1;
const QDate kShown(2026, 2, 4);
const QDate kBlank(1900, 1, 1);

// A picker between two text boxes, in a window of its own on the screen.
struct Form {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    DatePicker* picker = new DatePicker(&window);
    QLineEdit* after = new QLineEdit(&window);

    explicit Form(bool blank = false) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        if (blank) {
            // A picker that shows no date until one is given.
            picker->setMinimumDate(kBlank);
            picker->setSpecialValueText(QStringLiteral(" "));
            picker->setDate(kBlank);
        } else {
            picker->setDate(kShown);
        }
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* line() const { return picker->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly); }
    QString selected() const { return line()->selectedText(); }
    void enter(int part) {
        if (part == TabIn) {
            before->setFocus();
            pressTab();
        } else {
            clickDatePart(picker, part);
        }
    }
};

std::string ymd(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

TEST(DatePicker, TypedAfterAClickOnAPartOrATabIntoItGivesTheDateTyped) {
    struct Case {
        int part;
        const char* typed;
        QDate expected;
    } cases[] = {
        {Year, "2024-01-10", QDate(2024, 1, 10)},
        {Year, "2024-1-10", QDate(2024, 1, 10)},
        {Year, "2024/1/10", QDate(2024, 1, 10)},
        {Year, "2024.01.10", QDate(2024, 1, 10)},
        {Year, "2024", QDate(2024, 2, 4)},
        {Year, "2019-12-31", QDate(2019, 12, 31)},
        // A separator on a part not typed moves past it and keeps it.
        {Year, "-01-10", QDate(2026, 1, 10)},
        {Year, "--10", QDate(2026, 2, 10)},
        {Month, "01-10", QDate(2026, 1, 10)},
        {Month, "1-10", QDate(2026, 1, 10)},
        {Month, "1/10", QDate(2026, 1, 10)},
        {Month, "12", QDate(2026, 12, 4)},
        // No month begins with 3: the edit moves on at once, and the
        // separator after it is the same step.
        {Month, "3-5", QDate(2026, 3, 5)},
        {Month, "3.5", QDate(2026, 3, 5)},
        {Day, "15", QDate(2026, 2, 15)},
        {Day, "7", QDate(2026, 2, 7)},
        // The last part has nowhere to go: a separator there changes nothing.
        {Day, "15-", QDate(2026, 2, 15)},
        {TabIn, "2024-01-10", QDate(2024, 1, 10)},
        {TabIn, "2024/1/10", QDate(2024, 1, 10)},
        {TabIn, "2024", QDate(2024, 2, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("part %1 typed %2").arg(c.part).arg(c.typed).toStdString());
        Form f;
        f.enter(c.part);
        typeKeys(QString::fromLatin1(c.typed));
        pressTab();
        EXPECT_EQ(ymd(f.picker->date()), ymd(c.expected));
    }
}

// A blank has no parts: a click anywhere on it, or Tab, and the date typed.
TEST(DatePicker, ABlankPickerTakesADateTypedIntoIt) {
    for (bool click : {true, false}) {
        for (const char* typed : {"2024-01-10", "2024-1-10", "2024/1/10"}) {
            SCOPED_TRACE(QStringLiteral("click %1 typed %2").arg(click).arg(typed).toStdString());
            Form f(true);
            if (click)
                QTest::mouseClick(f.line(), Qt::LeftButton, Qt::NoModifier, f.line()->rect().center());
            else
                f.enter(TabIn);
            typeKeys(QString::fromLatin1(typed));
            pressTab();
            EXPECT_EQ(ymd(f.picker->date()), "2024-01-10");
        }
    }
    // Without a key the blank stays blank.
    Form f(true);
    QTest::mouseClick(f.line(), Qt::LeftButton, Qt::NoModifier, f.line()->rect().center());
    EXPECT_TRUE(f.picker->hasFocus());
    pressTab();
    EXPECT_EQ(f.picker->date(), kBlank);
    EXPECT_EQ(f.picker->text(), " ");
}

TEST(DatePicker, AClickSelectsThePartUnderItEveryTime) {
    Form f;
    const struct {
        int part;
        const char* text;
    } parts[] = {{Year, "2026"}, {Month, "02"}, {Day, "04"}, {Day, "04"}, {Year, "2026"}};
    for (const auto& p : parts) {
        clickDatePart(f.picker, p.part);
        EXPECT_EQ(f.picker->hasFocus(), true);
        EXPECT_EQ(f.selected(), p.text) << p.part;
    }
    // A double click, too, selects the part and not a word of the text.
    QTest::mouseDClick(f.line(), Qt::LeftButton, Qt::NoModifier, testsupport::datePartPoint(f.picker, Month));
    EXPECT_EQ(f.selected(), "02");
    // Typing after a part was typed and another clicked goes to the part clicked.
    clickDatePart(f.picker, Day);
    typeKeys("1");
    clickDatePart(f.picker, Year);
    typeKeys("2023");
    pressTab();
    EXPECT_EQ(ymd(f.picker->date()), "2023-02-01");
}

TEST(DatePicker, TabSelectsAsTheDateEditDoesAndLeavesFromTheLastPart) {
    Form f;
    f.before->setFocus();
    pressTab();
    EXPECT_TRUE(f.picker->hasFocus());
    EXPECT_EQ(f.selected(), "2026");
    // Tab moves through the parts and then on to the next box.
    pressTab();
    EXPECT_EQ(f.selected(), "02");
    pressTab();
    EXPECT_EQ(f.selected(), "04");
    pressTab();
    EXPECT_TRUE(f.after->hasFocus());
    // Back into it from behind: the last part.
    QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.picker->hasFocus());
    EXPECT_EQ(f.selected(), "04");
    EXPECT_EQ(f.picker->date(), kShown);
}

TEST(DatePicker, ShowsYearMonthDayWithACalendarAndKeepsItsMinimum) {
    Form f;
    EXPECT_EQ(f.picker->displayFormat(), "yyyy-MM-dd");
    EXPECT_TRUE(f.picker->calendarPopup());
    EXPECT_EQ(f.picker->text(), "2026-02-04");
    f.picker->setMinimumDate(QDate(2025, 1, 1));
    clickDatePart(f.picker, Year);
    typeKeys("2024");
    pressTab();
    EXPECT_GE(f.picker->date(), QDate(2025, 1, 1));
}

}  // namespace
