/*
 * Paints the button pictures with QPainter strokes, so no image files are loaded, and puts them on
 * buttons. showPicture wraps a Picture in a QIcon through pictureIcon, tests whether it draws
 * anything, then sets either the icon or a text on the button. When Qt needs the icon, the
 * DrawnIcon engine maps a square of 16 x 16 units onto the rectangle asked for and calls draw,
 * which chooses the strokes. An engine holds nothing but its Picture, so each size is painted
 * afresh.
 */
#include "common/pictures.h"

#include "platform/ui/ui.h"

#include <QAbstractButton>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace common {

namespace {

const QColor kInk(40, 64, 120);
const QColor kCard(214, 228, 250);
const QColor kStripe(50, 50, 50);
const QColor kPaper(255, 255, 255);
const QColor kGreen(30, 130, 60);
const QColor kSpark(230, 150, 0);

// Widths are in the picture's units and grow with the icon. The round caps let strokes that share
// an end point, such as the halves of an arrow head, meet without a notch.
QPen pen(const QColor& color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A card of w x h units at (x, y): its face, the stripe across its upper
// part and a line of print below it.
void drawCard(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    p.setPen(pen(kInk, 1));
    p.setBrush(kCard);
    p.drawRoundedRect(QRectF(x, y, w, h), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kStripe);
    // The inset of 0.5 is the inner half of the 1 unit outline, so the stripe ends where the
    // outline begins. For the 11 x 8 card at (4, 3) the stripe is 10 x 1.92 at (4.5, 4.76).
    p.drawRect(QRectF(x + 0.5, y + h * 0.22, w - 1, h * 0.24));
    p.setPen(pen(kInk, 1));
    p.drawLine(QPointF(x + 2, y + h * 0.75), QPointF(x + w * 0.55, y + h * 0.75));
}

// The handle starts at 0.72 of the radius on both axes, which is about 1.02 radii from the centre
// and so just on the rim. With centre 6.5 and radius 4.5 it runs from (9.74, 9.74) to about (13.3,
// 13.3).
void drawGlass(QPainter& p, const QPointF& centre, qreal radius, qreal width) {
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(pen(kInk, width));
    p.drawEllipse(centre, radius, radius);
    const qreal d = radius * 0.72;
    p.setPen(pen(kInk, width * 1.4));
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d * 2.1, d * 2.1));
}

// Each picture in a square of 16 x 16 units.
void draw(QPainter& p, Picture picture) {
    // Pen and brush stay set from one shape to the next within a case, so moving a shape can
    // change its colours. DrawnIcon::paint saves the painter before and restores it afterwards.
    switch (picture) {
    case Picture::SwipeCard:
        drawCard(p, 4, 3, 11, 8);
        // The card's way through the reader.
        p.setPen(pen(kInk, 1.2));
        p.drawLine(QPointF(1, 5), QPointF(3, 5));
        p.drawLine(QPointF(0.5, 8), QPointF(3, 8));
        p.drawLine(QPointF(4, 13.5), QPointF(13, 13.5));
        p.drawLine(QPointF(13, 13.5), QPointF(11, 12));
        p.drawLine(QPointF(13, 13.5), QPointF(11, 15));
        return;
    case Picture::Search:
        drawGlass(p, QPointF(6.5, 6.5), 4.5, 1.8);
        return;
    case Picture::PickCard:
        // The list of cards to choose from, and the one chosen.
        p.setPen(pen(kInk, 1.2));
        for (qreal y : {2.0, 5.0, 8.0})
            p.drawLine(QPointF(1, y), QPointF(7, y));
        // Drawn after the list, so that the card's face hides the end of the lowest line (x 5 to 7
        // at y 8).
        drawCard(p, 5, 7, 10, 7.5);
        p.setPen(pen(kGreen, 1.6));
        p.drawLine(QPointF(9, 3.5), QPointF(11, 5.5));
        p.drawLine(QPointF(11, 5.5), QPointF(15, 1));
        return;
    case Picture::NewNumber: {
        p.setPen(pen(kInk, 1.5));
        p.drawLine(QPointF(5, 3), QPointF(3.5, 14));
        p.drawLine(QPointF(10, 3), QPointF(8.5, 14));
        p.drawLine(QPointF(1.5, 6.5), QPointF(12, 6.5));
        p.drawLine(QPointF(1, 10.5), QPointF(11.5, 10.5));
        // The spark: the number is made anew.
        p.setPen(pen(kSpark, 1.5));
        p.drawLine(QPointF(13.5, 0.5), QPointF(13.5, 5.5));
        p.drawLine(QPointF(11, 3), QPointF(16, 3));
        return;
    }
    case Picture::EditList:
        p.setPen(pen(kInk, 1.2));
        // The lines at 10 and 13.5 stop at x 6 to leave room for the pencil, whose point is at (7,
        // 13).
        for (qreal y : {3.0, 6.5, 10.0, 13.5})
            p.drawLine(QPointF(1, y), QPointF(y < 8 ? 9 : 6, y));
        // The pencil, point down to the left.
        p.setPen(pen(kInk, 0.8));
        p.setBrush(kSpark);
        {
            QPainterPath pencil;
            pencil.moveTo(14.5, 4);
            pencil.lineTo(16, 5.5);
            pencil.lineTo(9, 12.5);
            pencil.lineTo(7, 13);
            pencil.lineTo(7.5, 11);
            pencil.closeSubpath();
            p.drawPath(pencil);
        }
        return;
    case Picture::Print:
        p.setPen(pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1, 8, 5));
        // Order gives the depth here: the body covers the lower edge of the upper paper (y 5 to
        // 6), and the sheet drawn next lies in front of the body.
        p.setBrush(kCard);
        p.drawRoundedRect(QRectF(1, 5, 14, 6.5), 1.2, 1.2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 9, 8, 6));
        p.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
        p.drawLine(QPointF(5.5, 13.5), QPointF(9, 13.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(12.8, 7), 0.8, 0.8);
        return;
    case Picture::Excel:
        p.setPen(pen(kGreen, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1, 1, 10, 14));
        for (qreal y : {4.5, 8.0, 11.5})
            p.drawLine(QPointF(1, y), QPointF(11, y));
        p.drawLine(QPointF(5, 1), QPointF(5, 15));
        // Out of the sheet.
        p.setPen(pen(kInk, 1.6));
        p.drawLine(QPointF(8, 8), QPointF(15, 8));
        p.drawLine(QPointF(15, 8), QPointF(12.5, 5.5));
        p.drawLine(QPointF(15, 8), QPointF(12.5, 10.5));
        return;
    }
}

// A picture painted at the size asked for, greyed on a disabled button.
class DrawnIcon : public QIconEngine {
public:
    explicit DrawnIcon(Picture picture) : picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal side = std::min(rect.width(), rect.height());
        // Leaves before save(), so that save and restore stay paired.
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the square, then scales it. The shift is in the painter's own units, so it has
        // to come before scale, which would multiply it. A 24 x 16 rectangle at (0, 0) gives side
        // 16, a shift of (4, 0) and a scale of 1.
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 16, side / 16);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        draw(*painter, picture_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new QPixmap has undefined contents; without the fill they would show around the
        // strokes.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // QIcon calls this when a shared icon detaches, and owns the copy.
    QIconEngine* clone() const override { return new DrawnIcon(picture_); }

private:
    Picture picture_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon pictureIcon(Picture picture) { return QIcon(new DrawnIcon(picture)); }

void showPicture(QAbstractButton* button, Picture picture) {
    const QIcon icon = pictureIcon(picture);
    // Tested at the button's own icon size. When nothing is drawn, the icon the button had before
    // is not replaced.
    const bool drawn = platform::ui::drawsSomething(icon, button->iconSize());
    if (drawn)
        button->setIcon(icon);
    auto* tool = qobject_cast<QToolButton*>(button);
    if (!drawn) {
        // Text and tooltip are read at this moment, so both have to be set before the call.
        if (button->text().isEmpty())
            button->setText(button->toolTip());
        if (tool)
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    if (tool)
        tool->setToolButtonStyle(button->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

}  // namespace common
