#include "platform/ui/datepicker.h"
#include "testsupport/datekeys.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include <gtest/gtest.h>

namespace {

using platform::ui::DatePicker;
using testsupport::clickDatePart;
using testsupport::notAnExistingDate;
using testsupport::notAWholeDate;
using testsupport::pressTab;
using testsupport::ScriptedResponder;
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

    explicit Form(bool blank = false, QDate shown = kShown) {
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
            picker->setDate(shown);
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
        } else if (picker->text() == " ") {
            // A blank has no parts: a click anywhere on it.
            QTest::mouseClick(line(), Qt::LeftButton, Qt::NoModifier, line()->rect().center());
        } else {
            clickDatePart(picker, part);
        }
    }
    // Tab until the picker is left, as many times as it has parts to pass.
    void tabOut() {
        for (int i = 0; i < 3 && picker->hasFocus(); ++i)
            pressTab();
        EXPECT_FALSE(picker->hasFocus());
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

// A typed date that is not whole or does not exist is never taken as
// another date: the picker keeps the date it had (a blank stays blank), and
// one message quotes what was typed and says why. What is a date is taken,
// full-width keys of an input method too.
TEST(DatePicker, ATypedDateThatIsNotWholeOrDoesNotExistIsRefusedAndSaid) {
    ScriptedResponder responder;
    struct Case {
        bool blank;
        QDate from;
        int part;
        const char* typed;
        const char* shown;  // the picker's text before it is left: every key in sight
        QDate gives;
        QString says;
    } cases[] = {
        {false, kShown, Year, "2024-2-30", "2024-2-30", kShown, notAnExistingDate("2024-2-30")},
        {false, kShown, Year, "2023-02-31", "2023-02-31", kShown, notAnExistingDate("2023-02-31")},
        {false, kShown, Year, "2", "2-02-04", kShown, notAWholeDate("2-02-04")},
        {false, kShown, Year, "19", "19-02-04", kShown, notAWholeDate("19-02-04")},
        {false, kShown, Year, "2024-01-10", "2024-01-10", QDate(2024, 1, 10), {}},
        {false, kShown, Year, "2021-03-01", "2021-03-01", QDate(2021, 3, 1), {}},
        {false, QDate(2023, 2, 28), Day, "31", "2023-02-31", QDate(2023, 2, 28), notAnExistingDate("2023-02-31")},
        {false, kShown, Month, "13", "2026-13-04", kShown, notAnExistingDate("2026-13-04")},
        {false, kShown, Day, "157", "2026-02-157", kShown, notAnExistingDate("2026-02-157")},
        {false, kShown, Year, "２０２４－０１－１０", "2024-01-10", QDate(2024, 1, 10), {}},
        {true, kBlank, Year, "2024-2-30", "2024-2-30", kBlank, notAnExistingDate("2024-2-30")},
        {true, kBlank, Year, "2023-02-31", "2023-02-31", kBlank, notAnExistingDate("2023-02-31")},
        {true, kBlank, Year, "2", "2", kBlank, notAWholeDate("2")},
        {true, kBlank, Year, "19", "19", kBlank, notAWholeDate("19")},
        {true, kBlank, Year, "2024", "2024-", kBlank, notAWholeDate("2024")},
        {true, kBlank, Year, "2024-01-10", "2024-01-10", QDate(2024, 1, 10), {}},
        {true, kBlank, Year, "2021-03-01", "2021-03-01", QDate(2021, 3, 1), {}},
        {true, kBlank, TabIn, "2", "2", kBlank, notAWholeDate("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("blank %1 part %2 typed %3").arg(c.blank).arg(c.part).arg(QString::fromUtf8(c.typed))
                         .toStdString());
        responder.messages.clear();
        Form f(c.blank, c.from);
        f.enter(c.part);
        typeKeys(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.line()->text(), c.shown);
        f.tabOut();
        QTest::qWait(20);
        EXPECT_EQ(ymd(f.picker->date()), ymd(c.gives));
        if (c.gives == kBlank)
            EXPECT_EQ(f.picker->text(), " ");
        EXPECT_EQ(responder.texts(), c.says.isEmpty() ? QStringList() : QStringList{c.says});
    }
}

// However a refused entry is left, one message says so, once the mouse
// button is up; a save that reads the picker stops on it and is where the
// message appears. Escape drops the entry without a word.
TEST(DatePicker, LeavingARefusedEntryAnyWayTellsOnceAndASaveStops) {
    ScriptedResponder responder;
    Form f;
    auto* save = new QPushButton(QStringLiteral("保存"), &f.window);
    auto* toolSave = new QToolButton(&f.window);  // takes no focus from the picker
    toolSave->setFocusPolicy(Qt::NoFocus);
    f.window.layout()->addWidget(save);
    f.window.layout()->addWidget(toolSave);
    QList<bool> saves;
    QList<QString> readOnSave;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(save), static_cast<QAbstractButton*>(toolSave)})
        QObject::connect(b, &QAbstractButton::clicked, b, [&] {
            saves << platform::ui::commitForSave(f.picker);
            readOnSave << ymd(f.picker->date()).c_str();
        });
    QWidget elsewhere;
    const QString told = notAnExistingDate("2024-2-30");
    struct Leave {
        const char* how;
        std::function<void()> act;
        bool saved;  // a save ran, and stopped
    } leaves[] = {
        {"Tab", [&] { pressTab(); }, false},
        {"Enter", [&] { QTest::keyClick(f.picker, Qt::Key_Return); }, false},
        {"a click elsewhere", [&] { QTest::mouseClick(f.after, Qt::LeftButton); }, false},
        {"another window",
         [&] {
             elsewhere.show();
             elsewhere.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         },
         false},
        {"the program's commit", [&] { f.picker->finishEntry(); }, false},
        {"a save button's click", [&] { QTest::mouseClick(save, Qt::LeftButton); }, true},
        {"a save button that takes no focus", [&] { QTest::mouseClick(toolSave, Qt::LeftButton); }, true},
        {"a save button pressed, held, released",
         [&] {
             QWindow* handle = f.window.windowHandle();
             const QPoint at = save->mapTo(&f.window, save->rect().center());
             QTest::mousePress(handle, Qt::LeftButton, {}, at);
             QTest::qWait(150);
             EXPECT_FALSE(f.picker->hasFocus());
             EXPECT_TRUE(responder.texts().isEmpty()) << "a message while the button is down";
             QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
         },
         true},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.how);
        f.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
        f.picker->setDate(kShown);
        responder.messages.clear();
        saves.clear();
        readOnSave.clear();
        clickDatePart(f.picker, Year);
        typeKeys("2024-2-30");
        EXPECT_EQ(f.line()->text(), "2024-2-30");
        leave.act();
        QTest::qWait(100);
        EXPECT_EQ(ymd(f.picker->date()), ymd(kShown));
        EXPECT_EQ(f.picker->text(), "2026-02-04");
        EXPECT_EQ(responder.texts(), QStringList{told});
        EXPECT_EQ(saves, leave.saved ? QList<bool>{false} : QList<bool>());
        // Told once: the next save goes ahead.
        EXPECT_TRUE(platform::ui::commitForSave(f.picker));
        EXPECT_EQ(responder.texts().size(), 1);
        elsewhere.hide();
    }

    // Escape: back to the date from before, nothing said, nothing to stop a save.
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    responder.messages.clear();
    clickDatePart(f.picker, Year);
    typeKeys("2024-2-30");
    QTest::keyClick(f.picker, Qt::Key_Escape);
    EXPECT_EQ(f.picker->text(), "2026-02-04");
    EXPECT_TRUE(platform::ui::commitForSave(f.picker));
    pressTab();
    QTest::qWait(50);
    EXPECT_TRUE(responder.texts().isEmpty());

    // A whole date that exists is held while it is typed and saved as typed.
    saves.clear();
    readOnSave.clear();
    clickDatePart(f.picker, Day);
    typeKeys("28");
    EXPECT_EQ(ymd(f.picker->date()), "2026-02-28");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(saves, QList<bool>{true});
    EXPECT_EQ(readOnSave, QList<QString>{"2026-02-28"});
    EXPECT_TRUE(responder.texts().isEmpty());
}

// What an input method commits is typed as keys are.
TEST(DatePicker, AnInputMethodsCommitIsTypedLikeKeys) {
    ScriptedResponder responder;
    Form f;
    clickDatePart(f.picker, Year);
    for (const char* commit : {"２０２４", "－", "２", "－", "３０"}) {
        QInputMethodEvent e;
        e.setCommitString(QString::fromUtf8(commit));
        QApplication::sendEvent(f.picker, &e);
    }
    EXPECT_EQ(f.line()->text(), "2024-2-30");
    pressTab();
    QTest::qWait(20);
    EXPECT_EQ(f.picker->date(), kShown);
    EXPECT_EQ(responder.texts(), QStringList{notAnExistingDate("2024-2-30")});
}

// The colours drawn in the right-hand end of the picker inside its frame,
// where the arrow of its calendar stands: one colour when nothing is drawn
// there.
int coloursAtTheRightEnd(QWidget* picker) {
    const QImage shot = picker->grab().toImage();
    QSet<QRgb> colours;
    for (int x = shot.width() - 24; x < shot.width() - 4; ++x)
        for (int y = 4; y < shot.height() - 4; ++y)
            colours.insert(shot.pixel(x, y));
    return int(colours.size());
}

// A picker that shows a date it does not let anyone change (read-only, and
// in the entry window disabled too) looks like the read-only boxes beside
// it: no arrow, nothing marked for typing, also after the program sets its
// date. Made editable again, it has its arrow and calendar back.
TEST(DatePicker, AReadOnlyPickerIsDrawnAsAReadOnlyBoxIs) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "read-only and disabled" : "read-only");
        Form f;
        f.picker->setFixedWidth(220);
        clickDatePart(f.picker, Year);
        ASSERT_EQ(f.selected(), "2026");
        EXPECT_GT(coloursAtTheRightEnd(f.picker), 1) << "the arrow is drawn while the date can be changed";

        f.picker->setReadOnly(true);
        f.picker->setEnabled(!disabled);
        EXPECT_EQ(f.selected(), "");
        EXPECT_EQ(coloursAtTheRightEnd(f.picker), 1);
        EXPECT_FALSE(f.picker->calendarPopup());
        f.picker->setDate(QDate(2024, 1, 10));
        EXPECT_EQ(f.picker->text(), "2024-01-10");
        EXPECT_EQ(f.selected(), "");
        EXPECT_EQ(coloursAtTheRightEnd(f.picker), 1);

        f.picker->setEnabled(true);
        f.picker->setReadOnly(false);
        EXPECT_TRUE(f.picker->calendarPopup());
        EXPECT_GT(coloursAtTheRightEnd(f.picker), 1);
    }
}

}  // namespace
