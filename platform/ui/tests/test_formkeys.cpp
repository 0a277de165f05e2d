// Enter and Tab in a window of ours, sent to the window as the keyboard
// sends them.
#include "platform/ui/datepicker.h"
#include "platform/ui/formkeys.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using platform::ui::DatePicker;

// A form as the programs make theirs: a button row above a text box, a
// combo box with typing, a date picker and a multi-line box.
struct Form {
    QDialog dialog;
    QPushButton* choose = new QPushButton(QStringLiteral("选择"), &dialog);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), &dialog);
    QLineEdit* text = new QLineEdit(&dialog);
    QComboBox* combo = new QComboBox(&dialog);
    DatePicker* picker = new DatePicker(&dialog);
    QPlainTextEdit* note = new QPlainTextEdit(&dialog);

    Form() {
        combo->setEditable(true);
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{choose, save, text, combo, picker, note})
            layout->addWidget(w);
    }
};

// Qt would make 选择, the first push button, the dialog's default: Enter in
// every box chose a photo. Only a button the form names is pressed.
TEST(FormKeys, EnterInABoxPressesOnlyTheButtonTheFormNames) {
    testsupport::ScriptedResponder r;
    {
        SCOPED_TRACE("no default named");
        Form f;
        EXPECT_EQ(testsupport::enterPresses(&f.dialog), QStringList());
        EXPECT_FALSE(f.choose->isDefault());
        EXPECT_TRUE(f.dialog.isVisible());
    }
    {
        SCOPED_TRACE("保存 named the default");
        Form f;
        f.save->setDefault(true);
        // Pressed from the boxes of one line; the multi-line box takes Enter
        // for a line break.
        EXPECT_EQ(testsupport::enterPresses(&f.dialog, f.save), QStringList());
        EXPECT_EQ(f.note->toPlainText(), "\n");
    }
    EXPECT_TRUE(r.texts().isEmpty());
}

// Enter on a push button that has the focus presses that button, the one
// drawn with the focus, also where another is the default.
TEST(FormKeys, EnterOnAButtonWithTheFocusPressesIt) {
    testsupport::ScriptedResponder r;
    Form f;
    f.save->setDefault(true);
    QStringList pressed;
    for (QPushButton* b : {f.choose, f.save})
        QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed << b->text(); });
    f.dialog.show();
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    for (QPushButton* b : {f.choose, f.save}) {
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.dialog.windowHandle(), Qt::Key_Return);
    }
    EXPECT_EQ(pressed, QStringList({"选择", "保存"}));
}

// A message box keeps Qt's Enter: its default answer.
TEST(FormKeys, QtsOwnDialogsKeepQtsEnter) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否覆盖？"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), int(QMessageBox::No));
}

// Controls made in another order than they are drawn, placed by hand as
// the entry windows place theirs: Tab takes them row by row, a frame's
// controls together where the frame stands, one shown later in its place.
// A control of kind W made in parent at a place given by hand.
template <class W, class... Args>
W* placed(QWidget* parent, const QRect& at, Args... args) {
    auto* w = new W(args..., parent);
    w->setGeometry(at);
    return w;
}

TEST(FormKeys, TabFollowsTheOrderTheFormIsDrawnIn) {
    QDialog d;
    d.resize(420, 260);
    // Made last to first.
    auto* frameRight = placed<QGroupBox>(&d, {210, 40, 200, 110}, QStringLiteral("出生史"));
    auto* weight = placed<QLineEdit>(frameRight, {10, 70, 80, 22});
    auto* weeks = placed<QLineEdit>(frameRight, {100, 25, 80, 22});
    auto* parity = placed<QLineEdit>(frameRight, {10, 25, 80, 22});
    auto* frameLeft = placed<QGroupBox>(&d, {10, 40, 190, 200}, QStringLiteral("儿童基本信息"));
    auto* blood = placed<QComboBox>(frameLeft, {10, 115, 100, 24});
    blood->setEditable(true);
    // Beside the second row, a little higher than its box.
    auto* choose = placed<QPushButton>(frameLeft, {120, 52, 60, 26}, QStringLiteral("选择"));
    auto* name = placed<QLineEdit>(frameLeft, {10, 55, 100, 22});
    auto* no = placed<QLineEdit>(frameLeft, {10, 25, 100, 22});
    auto* born = placed<DatePicker>(frameLeft, {10, 85, 100, 22});
    auto* cancel = placed<QPushButton>(&d, {100, 5, 80, 26}, QStringLiteral("取消"));
    auto* save = placed<QPushButton>(&d, {10, 5, 80, 26}, QStringLiteral("保存"));
    // Shown only once the window is open.
    auto* later = placed<QLineEdit>(frameRight, {100, 70, 80, 22});
    later->hide();

    const QList<QWidget*> drawn{save, cancel, no, name, choose, born, blood, parity, weeks, weight};
    EXPECT_EQ(testsupport::controlNames(testsupport::tabStops(&d)), testsupport::controlNames(drawn));
    later->show();
    const QStringList withLater = testsupport::controlNames(drawn + QList<QWidget*>{later});
    EXPECT_EQ(testsupport::controlNames(testsupport::tabStops(&d)), withLater);
    testsupport::expectTabInDrawnOrder(&d);
    EXPECT_EQ(testsupport::controlNames(platform::ui::tabStopsInDrawnOrder(&d)), withLater);
}

// A window whose form puts the focus nowhere opens with it on the control
// drawn first, not the one made first; where the form names a default
// button, on that button, so that Enter presses it at once.
TEST(FormKeys, AWindowOpensWithTheFocusOnItsFirstControlOrItsDefault) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "a default named" : "no default");
        QDialog d;
        auto* lower = new QLineEdit(&d);
        lower->setGeometry(10, 60, 100, 22);
        auto* ok = new QPushButton(QStringLiteral("确定"), &d);
        ok->setGeometry(120, 60, 60, 26);
        auto* upper = new QLineEdit(&d);
        upper->setGeometry(10, 20, 100, 22);
        if (named)
            ok->setDefault(true);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), named ? static_cast<QWidget*>(ok) : upper);
    }
}

// Tab in a multi-line box goes on to the next control; the text keeps what
// was typed, no tab in it. Shift+Tab goes back.
TEST(FormKeys, TabMovesOnFromAMultiLineBox) {
    Form f;
    testsupport::typeInto(f.note, QStringLiteral("huipao"));
    QTest::keyClick(f.dialog.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(f.note->toPlainText(), "huipao");
    EXPECT_NE(QApplication::focusWidget(), f.note);
    f.note->setFocus();
    QTest::keyClick(f.dialog.windowHandle(), Qt::Key_Backtab);
    EXPECT_EQ(f.note->toPlainText(), "huipao");
    EXPECT_EQ(QApplication::focusWidget(), f.picker);
    testsupport::expectTabInDrawnOrder(&f.dialog);
}

// Which controls stand in one row, and which comes first.
TEST(FormKeys, TheDrawnOrderOfTwoControls) {
    struct Case {
        const char* what;
        QRect a, b;
        bool oneRow, aFirst;
    } cases[] = {
        {"side by side", {10, 10, 80, 22}, {100, 12, 80, 22}, true, true},
        {"a button higher than the box beside it", {100, 8, 60, 26}, {10, 10, 80, 22}, true, false},
        {"one under the other", {10, 40, 80, 22}, {10, 10, 80, 22}, false, false},
        {"a tall grid beside a box at its foot", {10, 10, 100, 300}, {120, 280, 80, 22}, true, true},
        {"below, further left", {100, 10, 80, 22}, {10, 40, 80, 22}, false, true},
        {"one left edge, overlapping", {10, 10, 80, 40}, {10, 30, 80, 40}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::ui::inOneRow(c.a, c.b), c.oneRow);
        EXPECT_EQ(platform::ui::inOneRow(c.b, c.a), c.oneRow);
        EXPECT_EQ(platform::ui::drawnBefore(c.a, c.b), c.aFirst);
        EXPECT_EQ(platform::ui::drawnBefore(c.b, c.a), !c.aFirst);
    }
}

}  // namespace
