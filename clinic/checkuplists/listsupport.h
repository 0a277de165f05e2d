#pragma once
#include "platform/db/value.h"

#include <QList>
#include <QMargins>
#include <QRadioButton>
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

// An option whose caption holds a gap of blanks ("从              到") in which
// a date box sits, as a child of the option: the caption is drawn with the
// gap as wide as the box, so the line reads 从 [box] 到. Its text stays the
// caption as it stands.
class GapOption : public QRadioButton {
public:
    GapOption(const QString& caption, QWidget* parent);
    // The box to hold in the gap; it becomes the option's child.
    void setGapWidget(QWidget* box);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A click on either part of the caption marks the option.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    // Where the caption's part before the gap ends and the part after it
    // begins.
    int gapStart() const;
    int gapEnd() const;
    QString before_, after_;
    QWidget* box_ = nullptr;
};

// The window's layout: the search frame with the buttons beside it, standing
// on its foot line, and the grid under them.
void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins);

// Moves the window to the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// "男", "女" or "未知" of the stored sex through toInt (an empty field is 0).
QString sexTextOf(const platform::Value& value);

}  // namespace clinic::lists
