#pragma once
#include <QString>

#include <functional>

namespace platform::ui {

// What the program may not hold while a window waits for the user, who may
// leave it open for hours: a lock that keeps every other program's change of
// a child out. Before a message box, input box, file dialog or modal window
// (the error window among them) opens through this seam (ui.h), the guard
// lets go of what it holds and returns what that was (empty when nothing).
// One guard: the layer that takes such locks sets it.
void setWindowGuard(std::function<QString()> guard);

// Told of each window (its text, or its title in square brackets) that was
// about to open while the guard had something to let go: a writer that asks
// or tells before it has let go. Tests set it; it returns the one it
// replaces.
using HeldAtWindow = std::function<void(const QString& held, const QString& window)>;
HeldAtWindow setHeldAtWindowListener(HeldAtWindow listener);

}  // namespace platform::ui
