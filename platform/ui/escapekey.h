#pragma once

class QAbstractButton;
class QDialog;

namespace platform::ui {

// Escape in the programs' windows. A key that no control takes travels up to
// its window, and a Qt dialog closes on Escape: an entry window would lose
// every value typed, also when Escape was meant for a half-typed date. So a
// window of ours closes on Escape only where its form makes one of its
// buttons the cancel button, and then as a click on that button does; in
// every other one (entry windows, forms, editors) an Escape that no control
// took is dropped. A control that takes Escape (a date picker dropping its
// entry, a grid cell's editor, an open list) accepts it, and it goes no
// further. Qt's own dialogs (message boxes, input boxes, the file, print and
// preview dialogs) keep Qt's behaviour.

// Makes button the cancel button of dialog: Escape clicks it while it is
// shown and enabled.
void setCancelButton(QDialog* dialog, QAbstractButton* button);

// The rule for every window of the application; prepareApplication installs
// it.
void installEscapeRule();

}  // namespace platform::ui
