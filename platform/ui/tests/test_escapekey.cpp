/*
 * Checks which Escape presses close a dialog and which do not. Forms built here close only through
 * a button registered with setCancelButton, while a date picker with an unfinished entry uses the
 * key up first. Qt's message, input and file dialogs are run alongside to show that they still
 * close on Escape with their usual result.
 */
#include "platform/ui/datepicker.h"
#include "platform/ui/escapekey.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::ui::DatePicker;
using testsupport::pressEscape;
using testsupport::typeInto;

const QDate kShown(2026, 2, 4);

// A form of ours: a text box, a date picker and two buttons, one of which
// may be its cancel button.
struct Form {
    // Declared first because members are initialised in order and the widgets below take its
    // address as their parent. The dialog also owns and deletes them.
    QDialog dialog;
    QLineEdit* text = new QLineEdit(&dialog);
    DatePicker* picker = new DatePicker(&dialog);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), &dialog);
    QPushButton* close = new QPushButton(QStringLiteral("关闭"), &dialog);
    int closeClicks = 0;

    Form() {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{text, picker, save, close})
            layout->addWidget(w);
        picker->setDate(kShown);
        // Accepting rather than rejecting lets a test tell a click on this button from Qt's
        // built-in Escape, which would leave the result at Rejected.
        QObject::connect(close, &QPushButton::clicked, &dialog, [this] {
            ++closeClicks;
            dialog.accept();
        });
        dialog.show();
    }
};

TEST(EscapeKey, ClosesAWindowOfOursOnlyThroughItsCancelButton) {
    enum class Cancel { None, Shown, Disabled, Hidden, Moved };
    struct Case {
        const char* what;
        Cancel cancel;
        bool closes;
    } cases[] = {
        {"no cancel button: the typed text stays", Cancel::None, false},
        {"a cancel button: Escape clicks it", Cancel::Shown, true},
        {"the cancel button disabled", Cancel::Disabled, false},
        {"the cancel button hidden", Cancel::Hidden, false},
        {"the cancel button given to another button", Cancel::Moved, false},
    };
    testsupport::ScriptedResponder r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so the click count starts at 0 and no button state carries
        // over.
        Form f;
        if (c.cancel != Cancel::None)
            platform::ui::setCancelButton(&f.dialog, f.close);
        if (c.cancel == Cancel::Disabled)
            f.close->setEnabled(false);
        if (c.cancel == Cancel::Hidden)
            f.close->hide();
        // The first call above has already named the close button, so this one has to replace it:
        // Escape must no longer click close.
        if (c.cancel == Cancel::Moved)
            platform::ui::setCancelButton(&f.dialog, f.save);
        typeInto(f.text, QStringLiteral("85.5"));
        pressEscape(&f.dialog);
        EXPECT_EQ(f.dialog.isVisible(), !c.closes);
        EXPECT_EQ(f.closeClicks, c.closes ? 1 : 0);
        // Rejected is also the result of a dialog that was never finished, so for the cases that
        // stay open it is the visibility check that rules out a real reject.
        EXPECT_EQ(f.dialog.result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(f.text->text(), "85.5");
    }
}

// Escape that drops a half-typed date is the picker's: the window does not
// see it, not even one with a cancel button. The next Escape, with nothing
// being typed, is the window's.
TEST(EscapeKey, APickerDroppingItsEntryKeepsTheEscape) {
    testsupport::ScriptedResponder r;
    Form f;
    platform::ui::setCancelButton(&f.dialog, f.close);
    // One entry is incomplete and one is a whole date, yet both must fall back to 2026-02-04. The
    // form stays open between rounds.
    for (const char* typed : {"2024-0", "2024-03-05"}) {
        SCOPED_TRACE(typed);
        typeInto(f.picker, QString::fromLatin1(typed));
        pressEscape(&f.dialog);
        EXPECT_TRUE(f.dialog.isVisible());
        EXPECT_EQ(f.closeClicks, 0);
        EXPECT_EQ(f.picker->date(), kShown);
        EXPECT_EQ(f.picker->text(), "2026-02-04");
    }
    pressEscape(&f.dialog);
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.closeClicks, 1);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// Qt's own dialogs answer Escape as Qt made them: their Cancel.
TEST(EscapeKey, QtsOwnDialogsKeepQtsEscape) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否覆盖？"),
                    QMessageBox::Yes | QMessageBox::No);
    QInputDialog input;
    input.setTextValue(QStringLiteral("abc"));
    QFileDialog files;
    for (QDialog* d : std::initializer_list<QDialog*>{&box, &input, &files}) {
        SCOPED_TRACE(d->metaObject()->className());
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        pressEscape(d);
        EXPECT_FALSE(d->isVisible());
        // A message box reports the button that answered, and with Yes and No that is No; the
        // other two report the plain dialog code.
        EXPECT_EQ(d->result(), d == &box ? int(QMessageBox::No) : int(QDialog::Rejected));
    }
}

}  // namespace
