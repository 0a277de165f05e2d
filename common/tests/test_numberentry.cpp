// The number rule of the places where staff type a number, on the real grid
// and a real box, typed by keys: what is shown, kept and told.
#include "common/fieldlimits.h"
#include "common/numberentry.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/entryrule.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::Grid;
using testsupport::negative;
using testsupport::notANumber;
using testsupport::releaseTestMouse;

namespace {

const QString kNotWhole = QStringLiteral("”不是整数，没有填入。这里只能填一个整数。");

class NumberEntry : public ::testing::Test {
protected:
    void SetUp() override {
        releaseTestMouse();
        grid.resize(400, 300);
        grid.setRows(4);
        grid.setCols(4);
        grid.show();
    }
    Grid grid;
};

}  // namespace

// A number column takes a decimal number of 0 or more whole, or refuses the
// entry whole: no key is ever dropped (a dropped "," made 12,7 into 127, a
// dropped "e" 1e3 into 13), the cell keeps its text and the user reads why.
TEST_F(NumberEntry, NumberColumnsTakeANumberWholeOrRefuseItWithAReason) {
    testsupport::ScriptedResponder responder;
    common::setNumberColumn(&grid, 2);
    const QList<testsupport::CellEntryCase> cases = {
        {"12.7", "12.7", "12.7", {}},
        {"１２．７", "12.7", "12.7", {}},
        {"12。7", "12.7", "12.7", {}},
        {".5", ".5", "0.5", {}},
        {"012.70", "012.70", "12.70", {}},
        {"12.", "12.", "12", {}},
        {"+12.7", "+12.7", "12.7", {}},
        {"0.4", "0.4", "0.4", {}},
        // Blanks around the number say nothing and are trimmed, a full-width
        // one too; one inside it would join the digits.
        {" 12.7 ", " 12.7 ", "12.7", {}},
        {"12.7　", "12.7　", "12.7", {}},
        {"12 7", "12 7", "5", notANumber("12 7")},
        {"12,7", "12,7", "5", notANumber("12,7")},
        {"12，7", "12,7", "5", notANumber("12,7")},
        {"1e3", "1e3", "5", notANumber("1e3")},
        {"1a2 b", "1a2 b", "5", notANumber("1a2 b")},
        {"12..7", "12..7", "5", notANumber("12..7")},
        {".", ".", "5", notANumber(".")},
        {"92.5cm", "92.5cm", "5", notANumber("92.5cm")},
        {"-5", "-5", "5", negative("-5")},
        {"－３", "-3", "5", negative("-3")},
        // Negative still, with a blank before or after it.
        {"-3 ", "-3 ", "5", negative("-3")},
        {" -2.5", " -2.5", "5", negative("-2.5")},
        // No more digits than a double keeps.
        {"1234567890123456", "1234567890123456", "5",
         "“1234567890123456”太长，没有填入。这里最多填15位数字。"},
    };
    testsupport::expectCellEntries(grid, 2, cases, [&] { return responder.takeTexts(); });
}

// A column of whole numbers (a month, a count) refuses a fraction as what it
// is, and a comma as no whole number.
TEST_F(NumberEntry, AWholeNumberColumnRefusesAFractionAndAComma) {
    testsupport::ScriptedResponder responder;
    common::setNumberColumn(&grid, 1, common::kWholeNumber);
    struct Case {
        const char* typed;
        const char* kept;  // the cell's text after it; "3" when refused
        QString told;
    };
    const Case cases[] = {
        {"９", "9", {}},
        {" 18 ", "18", {}},
        {"018", "18", {}},
        {"+18", "18", {}},
        {"9,5", "3", "“9,5" + kNotWhole},
        {"9.5", "3", "“9.5" + kNotWhole},
        {"-1", "3", "“-1”是负数，没有填入。这里只能填0或更大的数。"},
        {"2147483648", "3", "“2147483648”太大了，没有填入。这里最多填2147483647。"},
    };
    for (const auto& [typed, kept, told] : cases) {
        SCOPED_TRACE(typed);
        responder.messages.clear();
        grid.setCellText(1, 1, "3");
        grid.setCurrentCell(1, 1);
        testsupport::typeOnCell(grid, QString::fromUtf8(typed));
        testsupport::pressEnter(grid);
        EXPECT_EQ(grid.cellText(1, 1), QString::fromUtf8(kept));
        EXPECT_EQ(responder.texts(), told.isEmpty() ? QStringList() : QStringList{told});
    }
}

namespace {

// A form as the dialogs have them: a number box, a text box, a date picker,
// a grid and a save button whose click reads the form through its window.
struct Form {
    QWidget window;
    QLineEdit* number = new QLineEdit(&window);
    QLineEdit* text = new QLineEdit(&window);
    platform::ui::DatePicker* date = new platform::ui::DatePicker(&window);
    Grid* grid = new Grid(&window);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), &window);
    QList<bool> saves;
    QStringList readOnSave;

    Form() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(number), static_cast<QWidget*>(text), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(save)})
            layout->addWidget(w);
        common::setNumberBox(number);
        date->setDate(QDate(2024, 3, 5));
        grid->setRows(2);
        grid->setCols(3);
        common::setNumberColumn(grid, 1);
        QObject::connect(save, &QPushButton::clicked, save, [this] {
            const bool taken = platform::ui::commitForSave(&window);
            saves << taken;
            if (taken)
                readOnSave << number->text();
        });
        window.resize(400, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace

// A number box takes its entry as a number cell does: every key in sight,
// the entry kept in its stored spelling once the box is left, or refused
// whole and the box back on what it held; a save clicked straight from a
// refused entry tells it and stops, the next one goes ahead.
TEST(NumberBox, TakesANumberWholeOrRefusesItAndASaveStraightFromItStops) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    Form f;
    struct Case {
        const char* typed;
        const char* kept;  // the box once left; the earlier "3.5" when refused
        QString told;
    };
    const Case cases[] = {
        {"92.5", "92.5", {}},
        {" 92.5", "92.5", {}},
        {"９２．５", "92.5", {}},
        {"", "", {}},
        {"92,5", "3.5", notANumber("92,5")},
        {"92，5", "3.5", notANumber("92,5")},  // the box shows the comma as typed in ASCII
        {"1e2", "3.5", notANumber("1e2")},
        {"92.5cm", "3.5", notANumber("92.5cm")},
        {"-3", "3.5", negative("-3")},
        {"092.50", "92.50", {}},
        {"+92.5", "92.5", {}},
        {"92.", "92", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        responder.messages.clear();
        f.number->setText("3.5");
        testsupport::typeInto(f.number, QString());
        f.number->selectAll();
        testsupport::typeKeys(QString::fromUtf8(k.typed));
        if (QString::fromUtf8(k.typed).isEmpty())
            QTest::keyClick(f.number, Qt::Key_Delete);
        // Every key stays in sight while it is typed, full-width ones as ASCII.
        EXPECT_EQ(f.number->text(), common::asciiNumberChars(QString::fromUtf8(k.typed)));
        testsupport::pressTab();
        QTest::qWait(20);
        EXPECT_EQ(f.number->text(), QString::fromUtf8(k.kept));
        EXPECT_EQ(responder.texts(), k.told.isEmpty() ? QStringList() : QStringList{k.told});
    }

    // A save clicked straight from the refused entry: the press takes the
    // focus from the box, the click's save tells the refusal and stops.
    responder.messages.clear();
    f.saves.clear();
    f.number->setText("3.5");
    testsupport::typeInto(f.number, QString());
    f.number->selectAll();
    testsupport::typeKeys("12,7");
    testsupport::clickOn(f.save);
    QTest::qWait(20);
    EXPECT_EQ(f.saves, QList<bool>{false});
    EXPECT_EQ(responder.texts(), QStringList{notANumber("12,7")});
    EXPECT_EQ(f.number->text(), "3.5");
    testsupport::clickOn(f.save);
    EXPECT_EQ(f.saves, QList<bool>({false, true}));
    EXPECT_EQ(f.readOnSave, QStringList{"3.5"});

    // A text the program put there that is no number (read from an earlier
    // database) is never emptied: every save is told it and stops.
    responder.messages.clear();
    f.number->setText("12,7");
    testsupport::clickOn(f.save);
    testsupport::clickOn(f.save);
    EXPECT_EQ(f.saves, QList<bool>({false, true, false, false}));
    EXPECT_EQ(responder.texts(), QStringList({notANumber("12,7"), notANumber("12,7")}));
    EXPECT_EQ(f.number->text(), "12,7");
    // The text box beside it takes any text.
    f.number->setText("");
    testsupport::typeInto(f.text, "12,7");
    testsupport::clickOn(f.save);
    EXPECT_EQ(f.saves.last(), true);
    EXPECT_EQ(f.text->text(), "12,7");
}

// One call commits every place of the window: the cell still in its editor,
// the date still being typed and the box, each refusal told, and the save
// stops; once told, the next save reads what each place holds.
TEST(CommitForSave, CommitsEveryPlaceOfTheWindowAndTellsEachRefusal) {
    releaseTestMouse();
    testsupport::ScriptedResponder responder;
    Form f;
    f.number->setText("4");
    testsupport::typeInto(f.number, QString());
    f.number->selectAll();
    testsupport::typeKeys("1e3");
    testsupport::clickDatePart(f.date, 0);
    testsupport::typeKeys("2024-2-30");
    f.grid->setCurrentCell(1, 1);
    f.grid->table()->setFocus();
    testsupport::typeOnCell(*f.grid, "12,7");
    ASSERT_NE(f.grid->editor(), nullptr);
    responder.messages.clear();
    EXPECT_FALSE(platform::ui::commitForSave(&f.window));
    QStringList told = responder.texts();
    told.sort();
    QStringList expected{notANumber("1e3"), testsupport::notAnExistingDate("2024-2-30"), notANumber("12,7")};
    expected.sort();
    EXPECT_EQ(told, expected);
    EXPECT_EQ(f.grid->cellText(1, 1), "");
    EXPECT_EQ(f.date->date(), QDate(2024, 3, 5));
    EXPECT_EQ(f.number->text(), "4");
    responder.messages.clear();
    EXPECT_TRUE(platform::ui::commitForSave(f.grid));
    EXPECT_TRUE(responder.texts().isEmpty());
}

// A field or grid column that holds a column of numbers of vanto takes a
// number by the rule, a whole one for an integer column; a text column keeps
// its length.
TEST(NumberEntryOfColumns, AFieldTakesWhatItsColumnHolds) {
    QLineEdit month, name, band;
    common::limitToColumn(&month, "jk_month_tj", "iMonth");
    common::limitToColumn(&name, "jk_month_tj", "sName");
    common::limitToColumn(&band, "checkBodyGradeTab", "fEveryGradeStartNum");
    ASSERT_TRUE(platform::ui::entryRule(&month));
    EXPECT_EQ(platform::ui::entryRule(&month)("9,5").refusal, "“9,5" + kNotWhole);
    EXPECT_EQ(platform::ui::entryRule(&month)("1234567890123").refusal,
              "“1234567890123”太大了，没有填入。这里最多填2147483647。");
    EXPECT_EQ(platform::ui::entryRule(&month)(" ９ ").kept, "9");
    // A text column's length refuses a longer entry whole: no key is cut.
    ASSERT_TRUE(platform::ui::entryRule(&name));
    EXPECT_EQ(name.maxLength(), 32767);
    EXPECT_FALSE(platform::ui::entryRule(&name)(QString(50, u'名')).refusal);
    EXPECT_EQ(platform::ui::entryRule(&name)(QString(51, u'名')).refusal,
              "“" + QString(51, u'名') + "”太长，没有填入。这里最多填50个字符。");
    EXPECT_EQ(platform::ui::entryRule(&band)("12.5").kept, "12.5");
    EXPECT_TRUE(platform::ui::entryRule(&band)("12,5").refusal);

    Grid g;
    g.setCols(3);
    common::limitToColumn(&g, 1, "jk_yfjz_sort", "iStartMonth");
    common::limitToColumn(&g, 2, "jk_yfjz_sort", "sMonthName");
    EXPECT_TRUE(g.entryRule(1, 1)("2.5").refusal);
    EXPECT_FALSE(g.entryRule(1, 2));
    EXPECT_EQ(g.columnMaxLength(2), 50);
}
