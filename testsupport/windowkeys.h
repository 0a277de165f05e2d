#pragma once
#include <QString>

#include <functional>
#include <memory>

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
