#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QPoint;
class QWidget;
class QWindow;

namespace testsupport {

// Keys sent to a top-level window as the keyboard sends them: the window
// hands each to its focus widget, and what that leaves travels up to the
// window.

// Gives control the focus of its window (shown and made active first) and
// types text there key by key; a character beyond ASCII comes as the text
// of a key, the way an input method sends it.
void typeInto(QWidget* control, const QString& text);
// The same keys sent to the window of widget, to whatever has its focus.
void typeToWindow(QWidget* widget, const QString& text);
// The window system's window of widget's top-level window.
QWindow* windowOf(QWidget* widget);
// Escape on the window of widget.
void pressEscape(QWidget* widget);
// A point of widget's window (in its coordinates) where widget itself is
// drawn, so that a click sent to the window there reaches it: on the
// middle of its width, as near its middle height as its parts left in
// sight allow. A null point when nothing of it is in sight.
QPoint pointOn(QWidget* widget);
// A click of the left button sent to widget's window at pointOn(widget), as
// the mouse sends it: whatever is drawn there takes it.
void clickOn(QWidget* widget);

// Tab and Enter in a window (shown and made active first), as staff press
// them.

// A name for a control in a failure's message: its object name, a button's
// text or tip, its kind, and where its window draws it.
QString controlName(const QWidget* control);
QStringList controlNames(const QList<QWidget*>& controls);
// The shown, enabled controls of window that Tab stops at, in no order.
QList<QWidget*> tabbableControls(QWidget* window);
// The controls that Tab stops at in window, in the order Tab sent to the
// window visits them, from the one drawn first on: the walk starts where
// the focus is as the window opens and goes on, each control counted as the
// focus first comes to it (a date picker keeps Tab for its parts), until the
// focus is back where it started. A grid keeps Tab for its cells and a page
// for its links and fields; from one of them the walk goes on at the
// control after it in the window's focus chain, where Tab goes once it lets
// Tab go. Any other control that keeps Tab (a box that types it into its
// text) ends the walk with a failure.
QList<QWidget*> tabStops(QWidget* window);
// Checks that Tab visits every control of window that takes it, once each,
// in the order the window draws them: of any two controls, in the frame
// that holds both, the one in an upper row before the other, in one row the
// left one first.
void expectTabInDrawnOrder(QWidget* window);
// The boxes of window that take typing: text boxes, editable combo boxes,
// date pickers and multi-line boxes, shown, enabled and not read-only.
QList<QWidget*> textBoxes(QWidget* window);
// Enter, sent to the window with the focus in each text box of window in
// turn: the boxes where it pressed a button of the window other than the
// window's named default (null: none), each as "box: the buttons pressed",
// and those in one line where it did not press the named default. A
// multi-line box takes Enter for a line break and presses nothing.
QStringList enterPresses(QWidget* window, QAbstractButton* namedDefault = nullptr);

// A window's controls with the names staff know them by, in the order the
// window draws them.
using NamedControls = QList<QPair<QWidget*, QString>>;
// Checks that Tab stops at the shown ones of these controls and no others,
// in their order from the one drawn first, and prints where it stops as a
// table under title.
void expectTabStops(QWidget* window, const NamedControls& drawn, const QString& title);

// Both walks in one window, named in the failures: Tab in the drawn order,
// then Enter in every text box pressing only the named default.
void expectTabAndEnterWhereShown(QWidget* window, QAbstractButton* namedDefault = nullptr);

// One window in a table of what Escape does: open makes it (shown or not),
// type puts a value into it by keys where it has one, kept checks after
// Escape that what was typed is still there. closes: Escape closes the
// window (only where a button is its cancel button).
struct EscapeCase {
    QString window;
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<void(QWidget*)> type;
    std::function<void(QWidget*)> kept;
    bool closes = false;
};
// Opens the window, shows it, types, presses Escape and checks that the
// window is open (or closed) and keeps its values.
void expectEscape(const EscapeCase& c);

}  // namespace testsupport
