#pragma once
#include <QString>

// The page-window registry of vistrel: one page window per window key,
// opened and found only through newFrmWeb.
namespace vision {

// The number of slots, open or free; 0 before the first window.
int getWebWindowCount();

// Closes every open window of the key; nothing for an empty key.
void unloadWebWindow(const QString& windowKey);

// Opens the page window of windowKey with the title caption, or brings the
// open one forward (its title, page and tree kept); showTree shows or hides
// its tree and splitter; the windows of closeKey are closed first. A failure
// is told as "生成web窗体错误" with its description.
void newFrmWeb(const QString& windowKey, const QString& caption, bool showTree, const QString& closeKey);

// Closes every page window and the start window without ending the program
// (tests and a fresh start).
void destroyWindows();

}  // namespace vision
