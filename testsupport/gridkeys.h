#pragma once
#include <QString>

namespace platform {
class Grid;
}

namespace testsupport {

// Types text on the grid's current cell key by key, as the keyboard does:
// the first key opens the cell's editor and the others go to it. A
// character beyond ASCII comes as the text of a key, the way an input
// method sends it.
void typeOnCell(platform::Grid& grid, const QString& text);

// Enter on the open editor (or on the cell), and the commit it queues.
void pressEnter(platform::Grid& grid);

}  // namespace testsupport
