#pragma once
#include "platform/db/value.h"

#include <QList>
#include <QMargins>
#include <QString>

class QDateEdit;
class QPushButton;
class QWidget;

namespace platform {
class Grid;
}

// What the three list windows share: their buttons, the texts of their
// cells, the literal search patterns, printing and the export.
namespace clinic::lists {

// A button that a press of Enter in a search box does not trigger.
QPushButton* button(const QString& text, QWidget* parent, const QString& toolTip = QString());

// A date box of the search frames: "yyyy-MM-dd" with a calendar to pick from.
QDateEdit* dateEdit(QWidget* parent);

// The window's layout: the search frame with the buttons beside it, standing
// on its foot line, and the grid under them.
void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins);

// Moves the window to the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// The text matched literally by LIKE ... ESCAPE '|': typed "%" and "_" are
// characters of a name or card number, not wildcards.
QString likeLiteral(const QString& text);

// A date or date-and-time field as "yyyy-MM-dd"; empty for NULL or no date.
QString dateText(const platform::Value& value);

// "男", "女" or "未知" of the stored sex through toInt (an empty field is 0).
QString sexTextOf(const platform::Value& value);

// The grid's printing in a print preview: landscape, margins of 1.2 cm, the
// header row and every list row under the title.
void printList(platform::Grid& grid, const QString& title);

// The list in a new workbook shown by the desktop; says so when no workbook
// could be written (the export itself stays silent). Returns the file.
QString exportList(const platform::Grid& grid);

}  // namespace clinic::lists
