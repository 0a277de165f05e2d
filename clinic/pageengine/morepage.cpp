/*
 * Builds the detail page of one record, chosen by primarykeyvalue, from the fields of the query's
 * "more" action. The record is read through the shared dbRecordset, its texts are copied out and
 * the recordset is closed; only then are the values formatted and their relations looked up. A
 * before and an after hook frame the work, and either can end the page, which then comes back
 * empty.
 */
#include "clinic/pageengine/binder.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"

namespace clinic::frmMethod {

using namespace pageengine;
using platform::AppError;

namespace {

// Turns a stored text into what the page shows, by field type. Type 7 yields an empty text
// whatever is stored, and types not listed pass through unchanged.
QString detailValue(const fieldDef& f, const QString& text) {
    switch (f.type) {
    case 1:
    case 2: return QString::number(common::toInt(text));
    case 3: return common::numberText(common::toDouble(text));
    case 5: return formatDate(text);
    case 6: return formatDateTime(text);
    case 10: return formatTime(text);
    case 7: return QString();
    default: return text;
    }
}

QString buildDetail() {
    AppState& st = state();
    // Taken once, before any hook: the key, the back link and the relation placeholders all follow
    // the values the page was opened with, even if a hook changes the window's parameters.
    const common::ParamPairs pairs = windowParams();
    const QString key = firstParam(pairs, QStringLiteral("primarykeyvalue"));
    const QString listMethod = firstParam(pairs, QStringLiteral("listQueryMethod"));
    // Only a cols value of 1 gives the single-column layout; a missing value or any other number,
    // such as 3, gives two.
    const int layout = common::toInt(firstParam(pairs, QStringLiteral("cols"))) == 1 ? 1 : 2;
    queryDef query;
    actionDef more;
    if (!findPageAction(firstParam(pairs, QStringLiteral("queryName")), QStringLiteral("more"),
                        QStringLiteral("没有设置详细之配置!"), &query, &more))
        return QString();

    QString page = common::htmlHead(query.nameHZ + QStringLiteral("详细信息"), false, QString(), 100,
                                    QStringLiteral("#ffffff"), false, false);
    const HookResult before = runHook(more.before);
    if (before.end)
        return QString();
    page += before.text;
    // The back link names the list method to return to, listQueryHTML when the window gave none.
    // The table cell opened here is closed after the fields, so both parts have to change
    // together.
    page += QStringLiteral(" <br><br><div align=center><table border='1' width='90%' id='table1' "
                           "style='border-collapse: collapse'>") +
            QStringLiteral(" <tr>") + QStringLiteral("     <td align='center'><font size=4><b>") + query.nameHZ +
            QStringLiteral("详细信息</b></font>&nbsp;&nbsp;<a href='javascript:noAction();' value='methodName=") +
            common::htmlEscapeQuery(listMethod.isEmpty() ? QStringLiteral("listQueryHTML") : listMethod) +
            QStringLiteral("' id='back'>返回</a></td>") + QStringLiteral(" </tr>") + QStringLiteral(" <tr>") +
            QStringLiteral("     <td valign='top'>") + QChar(0x3000);

    // Counted first because an action without shown fields reads no record at all: it yields the
    // frame and the hooks' texts, and a missing record is then no error.
    int shown = 0;
    for (const fieldDef& f : more.fields)
        if (f.showtype != 0)
            ++shown;
    SchemaNames& names = engine().schema;
    // This runs even when no field is shown. The key is bound as a parameter, while table and
    // column names come quoted from the schema.
    if (same(more.table, "bg_ynjl")) {
        // The view is counted before the record is read, so the page shows it.
        st.lastSql = QStringLiteral("update bg_ynjl set iChaKanNum=iChaKanNum+1  where ") +
                     names.column(more.table, more.primarykey) + QStringLiteral("=?");
        st.dbConnection.execute(st.lastSql, {key});
    }
    if (shown > 0) {
        st.lastSql = QStringLiteral("select * from ") + names.table(more.table) + QStringLiteral(" where ") +
                     names.column(more.table, more.primarykey) + QStringLiteral("=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, {key});
        if (st.dbRecordset.eof())
            throw AppError(3021, QStringLiteral("frmMethod"),
                           QStringLiteral("没有当前记录：已读到记录集的末尾，或者当前记录已被删除。"));
        // The record's texts first: the relation look-ups below use the
        // second recordset, and the record is released before them.
        QStringList texts;
        for (const fieldDef& f : more.fields)
            if (f.showtype != 0)
                texts << st.dbRecordset.field(f.name).toString();
        st.dbRecordset.close();
        const Placeholders placeholders(pairs);
        common::HtmlFields rows;
        // Indexes texts, which holds shown fields only. With showtypes 1, 0, 2 the third field
        // takes texts[1], so this loop must skip exactly the fields that the collecting loop
        // skipped.
        int i = 0;
        for (const fieldDef& f : more.fields) {
            if (f.showtype == 0)
                continue;
            yieldToWindows();
            QString value = detailValue(f, texts[i++]);
            // The look-up gets the formatted value, not the stored text, and that value stays when
            // no related row is found.
            if (hasRelation(f))
                value = lookUpRelation(f, value, placeholders.resolve(f.showRelationTypeValue)).value_or(value);
            rows.append({f.showtype == 7 ? QStringLiteral("hidden") : f.nameHZ, value});
        }
        rows.append({QStringLiteral("HIDDEN"), QString()});
        page += common::htmlInfoTable(rows, 35, layout);
    }
    page += QStringLiteral(" </td>") + QStringLiteral(" </tr>") + QStringLiteral(" </table></div>");
    const HookResult after = runHook(more.after);
    if (after.end)
        return QString();
    return page + after.text + common::htmlTail();
}

}  // namespace

QString moreQueryHTML() { return runPageMethod("moreQueryHTML", buildDetail); }

}  // namespace clinic::frmMethod
