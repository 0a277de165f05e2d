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
#include <QWidget>

namespace clinic::lists {

QPushButton* button(const QString& text, QWidget* parent, const QString& toolTip) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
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

void layOutListWindow(QWidget* window, QWidget* searchFrame, const QList<QPushButton*>& buttons, platform::Grid* grid,
                      const QMargins& margins) {
    auto* top = new QHBoxLayout;
    top->addWidget(searchFrame);
    for (QPushButton* b : buttons)
        top->addWidget(b, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(window);
    main->setContentsMargins(margins);
    main->addLayout(top);
    main->addWidget(grid);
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
