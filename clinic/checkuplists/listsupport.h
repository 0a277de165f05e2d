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

// What the three list windows share beside common/listsupport.h: their
// buttons, layout and the sex text of their cells.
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

// "男", "女" or "未知" of the stored sex through toInt (an empty field is 0).
QString sexTextOf(const platform::Value& value);

}  // namespace clinic::lists
