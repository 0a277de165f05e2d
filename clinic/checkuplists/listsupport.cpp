#include "clinic/checkuplists/listsupport.h"

#include "common/values.h"
#include "platform/grid/grid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace clinic::lists {

QPushButton* button(const QString& text, QWidget* parent, const QString& toolTip) {
    auto* b = new QPushButton(text, parent);
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    return b;
}

QDateEdit* dateEdit(QWidget* parent) {
    return new platform::ui::DatePicker(parent);
}

platform::TextKey cardKey(platform::Connection& db) {
    return platform::TextKey::forColumns(db, {{QStringLiteral("childsjtab"), QStringLiteral("sNo")},
                                              {QStringLiteral("checkbodysjtab"), QStringLiteral("sNo")}});
}

namespace {

// The width a button needs for its text at its font: the style's margins
// and frame around the text. (Asked with no text in the option, the style
// leaves out the least width it gives every button with a caption.)
int textWidthOf(const QPushButton* b) {
    QStyleOptionButton o;
    o.initFrom(b);
    const QFontMetrics fm(b->font());
    const QSize text(fm.horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))), fm.height());
    return b->style()->sizeFromContents(QStyle::CT_PushButton, &o, text, b).width();
}

}  // namespace

void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins) {
    const int spacing = window->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // The buttons share the room right of the frame, up to the grid's right
    // edge: each as wide as the style makes a button, narrower where that
    // would not fit, never narrower than its text.
    const int room = grid->width() - searchFrame->sizeHint().width() - spacing * static_cast<int>(buttons.size());
    const int share = buttons.isEmpty() ? 0 : room / static_cast<int>(buttons.size());
    auto* top = new QHBoxLayout;
    top->setSpacing(spacing);
    top->addWidget(searchFrame);
    top->addStretch();
    for (QPushButton* b : buttons) {
        b->setFixedWidth(std::max(textWidthOf(b), std::min(b->sizeHint().width(), share)));
        top->addWidget(b, 0, Qt::AlignBottom);
    }
    // The frame and the buttons over the grid, as wide as it; the window's
    // room beyond stays right of them.
    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addWidget(grid);
    auto* main = new QHBoxLayout(window);
    main->setContentsMargins(margins);
    main->setSpacing(0);
    main->addLayout(column);
    main->addStretch();
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

QString sexTextOf(const platform::Value& value) {
    return common::sexText(QString::number(common::toInt(value)));
}

}  // namespace clinic::lists
