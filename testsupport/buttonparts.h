#pragma once
// What the window checks ask a button's style, as the button draws itself.
#include <QAbstractButton>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>

namespace testsupport {

// The part of a check box or radio button that its style puts where element
// says (checkBox for a check box, radioButton for a radio button), with the
// button's own text, icon and icon size.
inline QRect indicatorButtonPart(QAbstractButton* b, QStyle::SubElement checkBox, QStyle::SubElement radioButton) {
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    return b->style()->subElementRect(qobject_cast<QRadioButton*>(b) ? radioButton : checkBox, &o, b);
}

}  // namespace testsupport
