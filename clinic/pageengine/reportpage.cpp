/*
 * Builds the report form of a query's list: a heading and the first page of rows, with neither
 * search form nor paging. It takes the same path as the list page, using the shared listing
 * functions for the statements, headers and rows, and adds its own step that turns stored file
 * names into pictures or links. Rows come through the shared dbRecordset, which stays open until
 * listRows is done.
 */
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/listing.h"
#include "common/html.h"
#include "common/values.h"

#include <optional>

namespace clinic::frmMethod {

using namespace pageengine;

namespace {

// Compares exactly, so the extension has to arrive in lower case and without its dot.
bool isPicture(const QString& extension) {
    for (const char* e : {"jpg", "jpeg", "gif", "bmp", "png"})
        if (extension == QLatin1String(e))
            return true;
    return false;
}

// A stored file: a small picture, or a link to the file. The name is the
// stored one, escaped where it goes into the page.
common::ListCell fileCell(const QString& name, int field, int row, int column) {
    // The last dot counts: "scan.old.JPG" gives "jpg". A name without a dot is taken whole as its
    // own extension, so a file called just "png" is shown as a picture.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    if (isPicture(extension))
        return common::ListCell::html(QStringLiteral("<img src='files/") + common::htmlEscape(name) +
                                      QStringLiteral("' border=0 width=60 height=60>"));
    // The id joins name, field, row and column so that one file listed in several cells gets
    // different ids: "a.pdf" with field 3, row 0, column 2 becomes "a.pdf302".
    return common::ListCell::html(
        QStringLiteral("<a href='javascript:noAction();' value='methodName=getServerFile&sFileName=") +
        common::htmlEscapeQuery(name) + QStringLiteral("' id=") + common::htmlEscape(name) + QString::number(field) +
        QString::number(row) + QString::number(column) + QStringLiteral(">查看</a>"));
}

QString buildReport() {
    AppState& st = state();
    std::optional<WaitWindow> wait(std::in_place);
    const common::ParamPairs pairs = windowParams();
    // The search is taken before the hook runs, while the parameters for the placeholders are read
    // again after it.
    const pageSearch search = windowSearch();
    const int qi = findQuery(firstParam(pairs, QStringLiteral("queryName")));
    if (qi < 0) {
        wait.reset();
        tell(QStringLiteral("未知道此功能模块的配置文件!"));
        return QString();
    }
    const int ai = findAction(qi, QStringLiteral("list"));
    if (ai < 0)
        return QString();
    const queryDef query = queryDefs()[qi];
    const actionDef list = query.actions[ai];

    QString page = common::htmlHead(query.nameHZ + QStringLiteral("列表"), false, QString(), 98,
                                    QStringLiteral("#ffffff"), false, false) +
                   QStringLiteral("<div align=center>") + query.nameHZ + QStringLiteral("记录列表</div>");
    const HookResult before = runHook(list.before);
    // A hook that ends the page discards the heading as well; the wait window closes with the
    // return.
    if (before.end)
        return QString();
    page += before.text;

    const int size = pageSizeOf(qi);
    const ListSource source = listSource(query, list, search, windowParams());
    st.lastSql = source.count.sql;
    const int count = countRows(source.count);
    // With no rows or no columns the page is just the heading and the hooks' texts, and no row
    // statement is run.
    if (count > 0 && columnCount(list) > 0) {
        // Only the rows shown are fetched: the first page of the result.
        st.lastSql = source.rows.sql + QStringLiteral(" limit ") + QString::number(std::min(size, count));
        platform::Params params;
        for (const QString& v : source.rows.values)
            params << v;
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, params);
        bool childHasAdd = false;
        const std::optional<queryDef> child = childQuery(query, &childHasAdd);
        common::ListRows rows =
            listRows(query, list, std::min(size, count), child, childHasAdd,
                     [](common::ListCell& cell, const fieldDef& f, int fieldIndex, int row, int column) {
                         // Only plain, non-empty text is treated as a file name, because fileCell
                         // does its own escaping. Cells that are already HTML stay as they are,
                         // and an empty one gets no link.
                         if (f.showtype == 13 && !cell.isHtml && !cell.content.isEmpty())
                             cell = fileCell(cell.content, fieldIndex, row, column);
                     });
        page += common::htmlListTableByAction(st.noGroupHeaders, listHeaders(list, child, childHasAdd), rows,
                                              QString(), false, false, false, -1, 0, 0, size, 0, QString(),
                                              query.name);
        st.dbRecordset.close();
    }
    // Closed before the after hook, which may show windows of its own.
    wait.reset();

    const HookResult after = runHook(list.after);
    if (after.end)
        return QString();
    return page + after.text;
}

}  // namespace

QString listQueryHTML_report() { return runPageMethod("listQueryHTML_report", buildReport); }

}  // namespace clinic::frmMethod
