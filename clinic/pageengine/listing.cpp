/*
 * Supplies the data of a list page. listSource chooses the count and row statements, and countRows
 * runs the first. listRows then turns rows of dbRecordset, which the caller must have opened, into
 * cells. Headers and cells are built separately but must agree: the visible fields in definition
 * order, then the child query's columns. Relation labels are looked up on dbRecordset2, so the row
 * being read stays in place.
 */
#include "clinic/pageengine/listing.h"

#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "common/dbstate.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

namespace clinic::pageengine {

using platform::AppError;

namespace {
// Keeps the order, because each value belongs to the "?" at the same position.
platform::Params paramsOf(const QStringList& values) {
    platform::Params p;
    for (const QString& v : values)
        p << v;
    return p;
}
}  // namespace

// A search made for this query wins. Otherwise a list of type 0 shows its whole table, and other
// lists use the two statements of the definition.
ListSource listSource(const queryDef& query, const actionDef& list, const pageSearch& search,
                      const common::ParamPairs& pairs) {
    const Placeholders placeholders(pairs);
    ListSource s;
    // The name test keeps a search made for another query from being applied here.
    if (search.isSet() && same(search.queryName, query.name)) {
        // The values of a search take part in the placeholder step too: a
        // typed "$name$" stands for the window's pair of that name.
        QStringList values;
        for (const QString& v : search.values)
            values << placeholders.resolve(v);
        // Both statements receive the same values, so their "?" marks must stand for the same
        // conditions in the same order.
        s.count = {search.sqlCount, values};
        s.rows = {search.sql, values};
    } else if (list.type == 0) {
        const QString table = engine().schema.table(list.table);
        s.count.sql = QStringLiteral("select count(*) as iCount from ") + table;
        s.rows.sql = QStringLiteral("select * from ") + table;
    } else {
        s.count = bindPlaceholders(list.querycount, placeholders);
        s.rows = bindPlaceholders(list.query, placeholders);
    }
    return s;
}

int countRows(const BoundSql& count) { return common::countBySql(count.sql, paramsOf(count.values)); }

// A size below 1 is replaced by 10, and the correction is written into the shared definition, so
// later readers of pageCount see it too. queryIndex must be a valid index.
int pageSizeOf(int queryIndex) {
    queryDef& q = queryDefs()[queryIndex];
    const int size = common::toInt(q.pageCount);
    if (size >= 1)
        return size;
    q.pageCount = QStringLiteral("10");
    return 10;
}

// Counts the visible fields only; the child columns of listHeaders are not included.
int columnCount(const actionDef& list) {
    int n = 0;
    for (const fieldDef& f : list.fields)
        if (f.showtype != 0)
            ++n;
    return n;
}

common::ColumnHeads listHeaders(const actionDef& list, const std::optional<queryDef>& child, bool childHasAdd) {
    common::ColumnHeads heads;
    for (const fieldDef& f : list.fields)
        if (f.showtype != 0)
            heads << f.nameHZ;
    // The child's name heads one column for the "查看" link and, when the child can be added to,
    // another before it for "新增". childCells must give the same number of cells in that order.
    if (child) {
        if (childHasAdd)
            heads << child->nameHZ;
        heads << child->nameHZ;
    }
    return heads;
}

// A type 0 field is a link and not a column, so it returns before the recordset is asked for its
// name.
common::ListCell columnCell(const queryDef& query, const fieldDef& f, const platform::Recordset& rs,
                            const QString& key, const Placeholders& placeholders) {
    Q_UNUSED(query);
    if (f.type == 0) {
        // The link names an engine method after the field: the definition's
        // markup, with the record's key escaped.
        const QString k = common::htmlEscapeQuery(key);
        return common::ListCell::html(QStringLiteral("<a href='javascript:noAction();' value='methodName=") + f.name +
                                      QStringLiteral("&primarykeyvalue=") + k + QStringLiteral("' id='") + f.name + k +
                                      QStringLiteral("'>") + f.nameHZ + QStringLiteral("</a> "));
    }
    const platform::Value v = rs.field(f.name);
    QString text;
    switch (f.type) {
    case 1:
    case 2: text = QString::number(common::toInt(v)); break;
    case 3: text = common::numberText(common::toDouble(v)); break;
    case 5: text = formatDate(v.toString()); break;
    case 6: text = formatDateTime(v.toString(), QStringLiteral("  ")); break;
    default: text = v.toString(); break;
    }
    // The lookup uses the text as formatted above, so a number is compared in its plain form.
    if (hasRelation(f)) {
        const auto label = lookUpRelation(f, text, placeholders.resolve(f.showRelationTypeValue));
        text = label ? *label : QStringLiteral("未知");
    }
    return common::ListCell::text(text);
}

// Singles out one field of one query whose figure is counted afresh for each row.
bool isReplyCount(const queryDef& query, const fieldDef& field) {
    return same(query.name, "bg_ynjl") && same(field.name, "iHuiTieNum");
}

QString replyCount(const QString& key) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from bg_ynjl where iFid=?");
    return QString::number(common::countBySql(st.lastSql, {key}));
}

// The links hand the row's fatherfield value to the child query as the pair childField: with
// "iC_id" and 7 the add link carries "&iC_id=7". The record's own key only keeps the element ids
// apart.
common::ListRow childCells(const queryDef& query, const platform::Recordset& rs, const QString& key,
                           bool childHasAdd) {
    const QString father = common::htmlEscapeQuery(rs.field(query.fatherfield).toString());
    const QString k = common::htmlEscapeQuery(key);
    common::ListRow cells;
    if (childHasAdd)
        cells << common::ListCell::html(
            QStringLiteral("<a href='javascript:noAction();' value='methodName=addQueryHTML&queryName=") +
            query.queryname_c + QLatin1Char('&') + query.childField + QLatin1Char('=') + father +
            QStringLiteral("' id='childAdd") + k + QStringLiteral("'>新增</a> "));
    // The blanks around "=" are the link's own: the child list finds the
    // pair all the same, as placeholders ignore blanks in names.
    cells << common::ListCell::html(
        QStringLiteral("<a href='javascript:noAction();' value='methodName=listQueryHTML&queryName=") +
        query.queryname_c + QLatin1Char('&') + query.childField + QStringLiteral(" = ") + father +
        QStringLiteral(" ' id='childMore") + k + QStringLiteral("'>查看</a> "));
    return cells;
}

// Starts at the recordset's current row and stops after limit rows or at the end, so the caller
// has to position it first. Afterwards it stands on the first row not shown.
common::ListRows listRows(const queryDef& query, const actionDef& list, int limit,
                          const std::optional<queryDef>& child, bool childHasAdd, const CellAdjust& adjust) {
    AppState& st = state();
    const Placeholders placeholders(windowParams());
    common::ListRows rows;
    for (int r = 0; r < limit && !st.dbRecordset.eof(); ++r) {
        const QString key = st.dbRecordset.field(list.primarykey).toString();
        common::ListRow row;
        // column counts visible fields while fi counts all of them: with showtypes 1, 0, 1 the
        // third field has fi 2 and column 1.
        int column = 0;
        for (int fi = 0; fi < list.fields.size(); ++fi) {
            const fieldDef& f = list.fields[fi];
            yieldToWindows();
            if (f.showtype == 0)
                continue;
            common::ListCell cell = columnCell(query, f, st.dbRecordset, key, placeholders);
            if (adjust)
                adjust(cell, f, fi, r, column);
            // Comes after adjust, so the count replaces whatever adjust did to this cell.
            if (isReplyCount(query, f))
                cell = common::ListCell::text(replyCount(key));
            row << cell;
            ++column;
        }
        if (child)
            row << childCells(query, st.dbRecordset, key, childHasAdd);
        // Each row ends with one cell that has no header: the pair with the record's key. Code
        // that walks the columns must leave it out.
        row << common::ListCell::text(QStringLiteral("&primarykeyvalue=") + key);
        rows << row;
        st.dbRecordset.moveNext();
    }
    return rows;
}

// hasAdd is written first in every case, so it must not be null. The definition is returned as a
// copy, and later changes to the shared one do not reach it.
std::optional<queryDef> childQuery(const queryDef& query, bool* hasAdd) {
    *hasAdd = false;
    if (query.queryname_c.isEmpty())
        return std::nullopt;
    const int c = findQuery(query.queryname_c);
    // Naming no child is normal, but naming one that does not exist is an error in the definitions
    // and is raised.
    if (c < 0)
        throw AppError(platform::errSubscript, QStringLiteral("frmMethod"), QStringLiteral("下标越界"));
    *hasAdd = findAction(c, QStringLiteral("add")) >= 0;
    return queryDefs()[c];
}

}  // namespace clinic::pageengine
