#pragma once
#include <QList>

class QRect;
class QWidget;

namespace platform::ui {

// Enter and Tab in the programs' windows: the keys go where the window shows
// they go. Qt's own dialogs (message boxes, input boxes, the file, print and
// preview dialogs) keep Qt's behaviour.
//
// - Enter presses a window's default button only where its form names one
//   (QPushButton::setDefault, as the error window does for 确定). Qt makes
//   every push button of a dialog an automatic default, so that Enter in any
//   box pressed the first button of the form: a photo's file choice, a
//   food's pick. No push button of ours is an automatic default. Enter on a
//   push button that has the focus presses that button, the one drawn with
//   the focus.
// - Tab stops at the controls in the order the window draws them: within
//   the window and within each frame, row by row from the top and from left
//   to right along a row; a frame's controls come together, where the frame
//   stands. The order is taken from what is drawn when the window is shown
//   and again at each Tab, so controls shown or moved later take their
//   places too. (A grid keeps Tab for its cells, a date picker for its
//   parts.)
// - Tab in a multi-line text box moves on to the next control, as from every
//   other box; it never types a tab character into the text.

// Whether two controls (their places in one container) stand in one row of
// the form: the middle height of either lies within the other's height.
bool inOneRow(const QRect& a, const QRect& b);
// Whether the control at a comes before the one at b in the order the form
// is drawn in: in one row the left one first (of two with one left edge the
// upper one), otherwise the upper one.
bool drawnBefore(const QRect& a, const QRect& b);

// A control that Tab stops at: one that takes the focus by Tab, as a whole
// (a combo box with its text, a grid with its cells), and a frame only where
// it can be ticked.
bool isTabStop(const QWidget* w);
// The controls of window that Tab stops at, in the order the rule gives
// them: the shown ones, disabled ones included.
QList<QWidget*> tabStopsInDrawnOrder(QWidget* window);

// Whether window is one of Qt's own dialogs, which keep Qt's keys.
bool isQtsOwnDialog(const QWidget* window);

// The rule for every window of the application; prepareApplication installs
// it.
void installFormKeyRules();

}  // namespace platform::ui
