#pragma once
#include "platform/db/textkey.h"
#include "platform/db/value.h"

#include <QList>
#include <QMargins>
#include <QString>

class QDateEdit;
class QPushButton;
class QWidget;

namespace platform {
class Connection;
class Grid;
}

// What the three list windows share beside common/listsupport.h: their
// buttons, layout, the sex text of their cells and the key of card numbers.
namespace clinic::lists {

// A button that a press of Enter in a search box does not trigger.
QPushButton* button(const QString& text, QWidget* parent, const QString& toolTip = QString());

// A date box of the search frames: "yyyy-MM-dd" with a calendar to pick from.
QDateEdit* dateEdit(QWidget* parent);

// The key of the card numbers of the children and of their check-ups, by
// which a list tells a child's check-ups as the server's join of the two
// does; none when only the server can tell them.
platform::TextKey cardKey(platform::Connection& db);

// The window's layout: the search frame with the buttons beside it, standing
// on its foot line, and the grid under them; the last button ends where the
// grid ends. The grid has its size already.
void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins);

// Moves the window to the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// "男", "女" or "未知" of the stored sex through toInt (an empty field is 0).
QString sexTextOf(const platform::Value& value);

}  // namespace clinic::lists
