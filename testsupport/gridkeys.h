#pragma once
#include <QString>

class QObject;

namespace platform {
class Grid;
}

namespace testsupport {

// Types text on the grid's current cell key by key, as the keyboard does:
// the first key opens the cell's editor and the others go to it. A
// character beyond ASCII comes as the text of a key, the way an input
// method sends it.
void typeOnCell(platform::Grid& grid, const QString& text);

// Enter on the open editor (or on the cell), and what it leaves to the
// event loop.
void pressEnter(platform::Grid& grid);

// A click of the left button on the middle of cell (r, c), pressed and
// released on the table's viewport as the mouse does it.
void clickCell(platform::Grid& grid, int r, int c);

// QTest's double-click sends no release, which leaves its button down for
// the application: a grid would hold its messages back as for a button held.
// Releases it.
void releaseTestMouse();

// What a number cell says of an entry it refused.
QString notANumber(const QString& text);
QString negative(const QString& text);

// Keys typed faster than a busy program reads them: the presses and releases
// of every character of text, then Enter, all posted to receiver (a grid's
// table, or the window that hands each key to the focus of the moment)
// first and then handled in one go, as a loaded machine hands over what
// piled up.
void typeBurstWithEnter(QObject* receiver, const QString& text);

}  // namespace testsupport
