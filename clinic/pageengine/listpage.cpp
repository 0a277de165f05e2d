/*
 * Builds the paged list page of a query as HTML: head, optional search form, then the block with
 * one page of rows. Control runs from the window's parameters to the query and its list action,
 * through the before hook, the count, the page arithmetic and the row statement, and ends with the
 * after hook. The rows are read through the shared dbRecordset of the application state, so it has
 * to stay open until listRows has finished. Paging results go back into the window's parameters.
 */
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/listing.h"
#include "common/html.h"
#include "common/values.h"

#include <optional>

namespace clinic::frmMethod {

using namespace pageengine;

namespace {

// The value a search field shows: the last search's, or its default.
QString searchValue(const fieldDef& f, const common::ParamPairs& pairs) {
    QString v = firstParam(pairs, f.name);
    if (same(f.default_, "$date"))
        v = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    else if (same(f.default_, "$datetime"))
        v = todayMidnightText();
    else if (same(f.default_, "$user"))
        v = state().currentUser;
    else if (!f.default_.isEmpty())
        v = f.default_;
    // The text is normalised by field type. Types 1, 2 and 3 pass through a number, so such a
    // field shows a number even when the value is empty.
    switch (f.type) {
    case 1:
    case 2: return QString::number(common::toInt(v));
    case 3: return common::numberText(common::toDouble(v));
    case 5: return formatDate(v);
    case 6: return formatDateTime(v);
    default: return v;
    }
}

// The search block of the list page: a form of the search action's fields,
// submitted to q_listQueryHTML through the window's methodName.
QString searchBlock(const queryDef& query, const actionDef& search, const common::ParamPairs& pairs) {
    QString s = common::htmlBlockBegin(query.nameHZ + QStringLiteral("检索条件"), QStringLiteral("listQuery"));
    // Without columns the block keeps its heading but gets no form, and methodName in the window
    // stays as it was.
    if (columnCount(search) == 0)
        return s + common::htmlBlockEnd();
    common::HtmlFields rows;
    for (const fieldDef& f : search.fields) {
        yieldToWindows();
        // Fields of showtype 0 are left out of the form altogether, while showtype 7 stays in it
        // under the label "hidden".
        if (f.showtype == 0)
            continue;
        const QString value = searchValue(f, pairs);
        QString display = value;
        // Only these show the related row's text; the others need no look-up.
        if ((f.showtype == 8 || f.showtype == 9 || f.showtype == 11) && hasRelation(f))
            display = lookUpRelation(f, value, f.showRelationTypeValue).value_or(value);
        rows.append({f.showtype == 7 ? QStringLiteral("hidden") : f.nameHZ, searchControlHTML(f, value, display)});
    }
    setWindowParam(QStringLiteral("methodName"), QStringLiteral("q_listQueryHTML"));
    common::HtmlFormDef form;
    form.name = QStringLiteral("search");
    form.id = QStringLiteral("searchId");
    form.submitName = QStringLiteral("searchOK");
    form.submitId = QStringLiteral("searchOKID");
    return s + common::htmlForm(form, rows, 20, 2) + common::htmlBlockEnd();
}

// An empty result means that the query or its list action was not found, or that one of the two
// hooks ended the page. In the hook case everything built so far is dropped.
QString buildList() {
    AppState& st = state();
    // Held in an optional so that it can be closed early, before a message or the after hook; on
    // the other returns the destructor closes it.
    std::optional<WaitWindow> wait(std::in_place);
    const common::ParamPairs pairs = windowParams();
    const pageSearch search = windowSearch();
    const QString queryName = firstParam(pairs, QStringLiteral("queryName"));
    const int requested = common::toInt(firstParam(pairs, QStringLiteral("nowPage")));
    const int qi = findQuery(queryName);
    if (qi < 0) {
        wait.reset();
        tell(QStringLiteral("未知道此功能模块的配置文件!"));
        return QString();
    }
    const int ai = findAction(qi, QStringLiteral("list"));
    if (ai < 0)
        return QString();
    // These are copies, so the page keeps one set of definitions throughout. A page size corrected
    // by pageSizeOf lands in the loaded query, not here.
    const queryDef query = queryDefs()[qi];
    const actionDef list = query.actions[ai];

    QString page = common::htmlHead(query.nameHZ + QStringLiteral("列表"), false, QString(), 98,
                                    QStringLiteral("#ffffff"), false, false);
    const HookResult before = runHook(list.before);
    if (before.end)
        return QString();
    page += before.text;

    const int si = findAction(qi, QStringLiteral("search"));
    if (si >= 0)
        page += searchBlock(query, query.actions[si], windowParams());
    page += common::htmlBlockBegin(query.nameHZ + QStringLiteral("记录列表"), QStringLiteral("searchQuery"));

    const int size = pageSizeOf(qi);
    // The parameters are read afresh because the before hook may have changed them, whereas the
    // search is the one taken before the hook ran.
    const ListSource source = listSource(query, list, search, windowParams());
    st.lastSql = source.count.sql;
    const int count = countRows(source.count);
    // Rounds up: 41 rows at 10 a page give 4 full pages and one more, so 5. A request for page 9
    // is then cut back to 5.
    const int pages = count % size == 0 ? count / size : count / size + 1;
    const int now = requested < 1 ? 1 : std::min(requested, pages);
    setWindowParam(QStringLiteral("allPageNum"), QString::number(pages));
    setWindowParam(QStringLiteral("nowPage"), QString::number(now));
    setWindowParam(QStringLiteral("onePageNum"), QString::number(size));

    if (count > 0 && columnCount(list) > 0) {
        // Rows to skip: page 5 at 10 a page starts at offset 40. The product is taken in 64 bits
        // so that a high page number can't overflow an int.
        const qint64 offset = qint64(size) * (now - 1);
        st.lastSql = source.rows.sql + QStringLiteral(" limit ") + QString::number(offset) + QLatin1Char(',') +
                     QString::number(size);
        platform::Params params;
        // The values go in the order of the statement's placeholders. The limit is appended as
        // text, being made of computed integers only.
        for (const QString& v : source.rows.values)
            params << v;
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, params);
        bool childHasAdd = false;
        const std::optional<queryDef> child = childQuery(query, &childHasAdd);
        common::ListRows rows = listRows(query, list, size, child, childHasAdd);
        // The link method names are read from the window current at each
        // link: a click handled while the list is built can change it.
        common::appendListTableByMethod(page, st.noGroupHeaders, listHeaders(list, child, childHasAdd), rows, -1,
                                        []() -> const common::ParamPairs& { return windowParams(); });
        st.dbRecordset.close();
    }
    page += common::htmlBlockEnd() + list.info;
    // The wait window goes before the after hook runs, so it does not stand over anything the hook
    // shows.
    wait.reset();

    const HookResult after = runHook(list.after);
    if (after.end)
        return QString();
    return page + after.text;
}

}  // namespace

QString listQueryHTML() { return runPageMethod("listQueryHTML", buildList); }

}  // namespace clinic::frmMethod
