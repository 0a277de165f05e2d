#include "common/listsupport.h"

#include "common/exportgrid.h"
#include "common/values.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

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

ServerTextKey serverTextKey(platform::Connection& db, const QList<std::pair<QString, QString>>& columns) {
    // A key longer than this costs more to carry than the server's own
    // comparison costs to run.
    constexpr qint64 longestKeyed = 255;
    QString collation;
    qint64 longest = 0;
    for (const auto& [table, column] : columns) {
        platform::Recordset rs;
        // Table names are kept in lower case (lower_case_table_names=1).
        rs.open(QStringLiteral("SELECT COLLATION_NAME, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                db, {table.toLower(), column});
        if (rs.eof())
            return {};
        const QString c = rs.field(0).toString();
        const qint64 length = rs.field(1).toString().toLongLong();
        rs.close();
        if (c.isEmpty() || (!collation.isEmpty() && c != collation) || length <= 0 || length > longestKeyed)
            return {};
        collation = c;
        longest = std::max(longest, length);
    }
    return {static_cast<int>(longest)};
}

QString ServerTextKey::of(const QString& expr) const {
    // Padded to one length, two weights that differ only in how much padding
    // ends them stand for texts the server takes for equal; taken off, the
    // padding makes the keys short enough to carry for every row of a list.
    // (Under a NO PAD collation only a text ending in characters that weigh
    // as the padding, such as NUL, would lose it with the padding.)
    return QStringLiteral("HEX(TRIM(TRAILING WEIGHT_STRING(LEFT(%1, 0) AS CHAR(1)) FROM WEIGHT_STRING(%1 AS CHAR(%2))))")
        .arg(expr)
        .arg(length);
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
