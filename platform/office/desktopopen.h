#pragma once
#include <QString>

#include <functional>

namespace platform::office {

// Opens a produced file (a workbook, a document) with the desktop's default
// application for its type and returns at once. False when the file is
// missing or the desktop cannot open it.
//
// Tests never open anything: with VANTO_NO_DESKTOP_OPEN=1 in the
// environment it returns true without opening, and while a hook is set the
// hook is called with the path in place of the desktop and its answer
// returned.
bool openWithDefaultApp(const QString& path);

using OpenHook = std::function<bool(const QString& path)>;
// Sets the hook, or removes it with an empty one; returns the previous one.
OpenHook setOpenHook(OpenHook hook);

}  // namespace platform::office
