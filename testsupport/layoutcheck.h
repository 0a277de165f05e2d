#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace testsupport {

// The texts of a window that do not show whole at their font, each as
// "objectName or class: text", a grid's cells as "grid(row,col): text", a
// tree's items as "tree[item]: text" and its column titles as "tree(title
// n): text", a tab as "tabs<n>: text". A text is whole when its font's
// metrics fit the box it is drawn in (label, button, check box, radio
// button, group box title, line edit, combo box with its entries, date edit,
// tab, tree item and column title, grid cell and header), when that box lies
// inside every enclosing widget, and when no sibling stacked above it (or
// above one of its enclosing widgets) lies over it. A text cut at a window's
// edge or under another control is reported with "(outside X)" or "(under
// X)". A tree's item counts as whole when the tree scrolls sideways to it.
// A text that wraps (a grid cell's, a word-wrapped label's) keeps each value
// on one line, as the pages' tables do: a text of up to 20 characters
// between its line breaks (a name, a date, a rating, a short message); one
// broken is reported with "(across lines: value)". A push or tool button that shows
// neither a picture nor a text is reported as "name: no picture and no text
// (tooltip)".
QStringList cutTexts(QWidget* top);

// Expects the widgets of one window to stand side by side, left to right,
// within the left and right edges of `along` (a widget of the same window),
// the last of them ending where `along` ends.
void expectRowAlong(const QList<const QWidget*>& row, const QWidget* along, const QString& name);

// The frames (group boxes) of a window that lie over a sibling frame, each
// pair as "first / second: w x h" with the size of the part they share.
QStringList overlappingFrames(QWidget* top);

// The controls of a shown window that another widget lies over, each as
// "control: covered by X at (x,y)" with the first such point in the window's
// coordinates. For each visible control (a button of any kind, a line edit,
// combo box, date or spin box, a tab of a tab bar, an entry of a menu bar, a
// label's link, the cells of a grid, tree or list, a text box, a browser
// view) the window system is asked which widget it finds at the middle of
// what shows of it and a few pixels in from each edge and corner; that must
// be the control or a widget inside it. A point off every screen is asked
// with the window moved for the time of the question.
QStringList coveredControls(QWidget* top);

// The number of lines a label draws its text on at its width.
int lineCount(const QLabel* label);

// With VANTO_SCREENSHOTS set to a folder, saves the window there as
// name.png to look at.
void screenshot(QWidget* w, const QString& name);

// Shows the window as it opens on a desktop without a window manager (at
// its own size, not maximised), lets it lay itself out, pictures it and
// expects every text whole, no frame over another and no control covered.
void expectTextsWhole(QWidget* w, const QString& name);

}  // namespace testsupport
