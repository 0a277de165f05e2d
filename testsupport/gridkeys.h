#pragma once
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

#include <functional>

class QObject;
class QWidget;
class QWindow;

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

// One entry of a table of cases: typed by keys into a cell that held "5",
// ended with Enter. Its editor shows `shown` while it is typed, the cell
// holds `cell` afterwards (the "5" when refused), the user is told `told`
// (nothing when taken), cellChanged rose for a taken entry only, and the
// cell stays current to be typed again.
struct CellEntryCase {
    const char* typed;
    const char* shown;
    const char* cell;
    QString told;
};
// Each case in cell (1, c); told gives what the user was told since it was
// last asked.
void expectCellEntries(platform::Grid& grid, int c, const QList<CellEntryCase>& cases,
                       const std::function<QStringList()>& told);

// What a number cell says of an entry it refused.
QString notANumber(const QString& text);
QString negative(const QString& text);

// Keys typed faster than a busy program reads them: the presses and releases
// of every character of text, then Enter, all posted to receiver (a grid's
// table, or the window that hands each key to the focus of the moment)
// first and then handled in one go, as a loaded machine hands over what
// piled up.
void typeBurstWithEnter(QObject* receiver, const QString& text);

// Keys as the keyboard sends them, through the window system to the top-level
// window of w, which hands each to its focus widget (or to an open list).
// Words separated by blanks: "F2", "F4", "Alt+Down", "Up", "Down", "Tab",
// "Backtab", "Enter", "Escape", "Home", "End"; "ime:TEXT" is TEXT committed
// by an input method and "pre:TEXT" the composition it shows before (see
// sendInputMethodText); any other word is typed character by character, one
// beyond ASCII as the text of a key, the way an input method without a
// composition sends it.
void pressKeys(QWidget* w, const QString& keys);

// What an input method sends, where the platform's input method sends it: to
// the application's focus object; a commit ends the composition. False, and
// nothing sent, when that object takes no input method (the input method
// would not type there).
bool sendInputMethodText(const QString& commit, const QString& preedit = QString());

// A click of the left button at the middle of cell (r, c), sent to the grid's
// top-level window at the point where the cell is drawn.
void clickCellInWindow(platform::Grid& grid, int r, int c);
// The same at the middle of any widget.
void clickInWindow(QWidget* w);

// Every warning Qt prints while it lives, for a test to check that there are
// none. The offscreen platform's notes on what it cannot do are left out.
class QtWarnings {
public:
    QtWarnings();
    ~QtWarnings();
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    QStringList texts() const;

private:
    QtMessageHandler previous_;
};

}  // namespace testsupport
