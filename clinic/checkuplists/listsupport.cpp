#include "clinic/checkuplists/listsupport.h"

#include "common/exportgrid.h"
#include "common/values.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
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
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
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

QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'|' || c == u'%' || c == u'_')
            out += u'|';
        out += c;
    }
    return out;
}

QString dateText(const platform::Value& value) {
    const QString text = value.toString();
    const QDate d = common::parseDateText(text);
    if (!d.isValid())
        return QString();
    // The database's own form already starts with the date as shown.
    if ((text.size() == 10 || text.size() == 19) && text[4] == u'-' && text[7] == u'-')
        return text.left(10);
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString sexTextOf(const platform::Value& value) {
    return common::sexText(QString::number(common::toInt(value)));
}

void printList(platform::Grid& grid, const QString& title) {
    grid.setPrintTitle(title);
    grid.setPrintTitleFont(QFont(QStringLiteral("Arial"), 20));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, &grid);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &grid,
                     [&grid, title](QPrinter* p) { grid.paintPages(*p, title); });
    platform::ui::execDialog(dialog);
}

QString exportList(const platform::Grid& grid) {
    const QString path = common::exportGridToExcel(platform::GridSourceFor<common::GridSource>(grid));
    if (path.isEmpty())
        platform::ui::message(QStringLiteral("导出失败！"));
    return path;
}

}  // namespace clinic::lists
