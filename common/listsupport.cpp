#include "common/listsupport.h"

#include "common/exportgrid.h"
#include "common/values.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace common {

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
    const QDate d = parseDateText(text);
    if (!d.isValid())
        return QString();
    // The database's own form already starts with the date as shown.
    if ((text.size() == 10 || text.size() == 19) && text[4] == u'-' && text[7] == u'-')
        return text.left(10);
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

void printList(platform::Grid& grid, const QString& title, QPageLayout::Orientation orientation) {
    grid.setPrintTitle(title);
    grid.setPrintTitleFont(QFont(QStringLiteral("Arial"), 20));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, &grid);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &grid,
                     [&grid, title](QPrinter* p) { grid.paintPages(*p, title); });
    platform::ui::execPrintPreview(dialog);
}

QString exportList(const platform::Grid& grid) {
    const QString path = exportGridToExcel(platform::GridSourceFor<GridSource>(grid));
    if (path.isEmpty())
        platform::ui::message(QStringLiteral("导出失败！"));
    return path;
}

}  // namespace common
