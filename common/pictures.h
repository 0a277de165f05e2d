#pragma once
#include <QIcon>
#include <QString>

class QAbstractButton;

namespace common {

// The pictures of the forms' picture buttons, drawn here at whatever size a
// button asks for.
enum class Picture {
    SwipeCard,  // "刷卡": a card with its magnetic stripe, swiped
    Search,     // "检索": a magnifying glass
    PickCard,   // "选择卡号": a card picked from a list
    NewNumber,  // "自动生成一个编号": a number sign with a spark
    EditList,   // a value list's editor: a list and a pencil
    Print,      // "打印": a printer with its sheet
    Excel,      // "导出为Excel": a sheet of cells with an arrow out of it
};

QIcon pictureIcon(Picture picture);

// Shows the picture on the button. A button without a text of its own
// shows only the picture, and shows its tooltip as its text when the
// picture cannot be drawn, so that it never stands there blank.
void showPicture(QAbstractButton* button, Picture picture);

}  // namespace common
