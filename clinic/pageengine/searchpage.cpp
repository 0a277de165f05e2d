/*
 * Runs a query's search for the current page window and calls the procedures that prepare a tree.
 * q_listQueryHTML hands runSearch to runPageMethod. runSearch finds the query's search action,
 * checks the typed values, runs the before hook, and stores a select and a count statement with
 * their shared bound values in windowSearch(). After that it calls listQueryHTML and the after
 * hook, and joins their text into the page. The tree functions turn an AppError into an empty
 * result.
 */
#include "clinic/pageengine/checks.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/values.h"
#include "platform/base/apperror.h"

namespace clinic::frmMethod {

using namespace pageengine;

namespace {

// The conditions of the filled search fields, joined by " and ": names and
// operators from the definition, numbers as the program writes them, and
// every typed text, date and time as a bound value.
void addConditions(const actionDef& search, const common::ParamPairs& pairs, QString& where, QStringList& values) {
    SchemaNames& names = engine().schema;
    const QString and_ = QStringLiteral(" and ");
    for (const fieldDef& f : search.fields) {
        if (f.showtype == 0 || f.showtype == 8)
            continue;
        const QString v = firstParam(pairs, f.name);
        if (v.isEmpty())
            continue;
        // The field's own value decides only whether it counts as filled; the numbers come from
        // the pairs iC_id and iS_id. With 3 and 8 there, two conditions are added, one for each
        // column, and toInt makes sure that a number is written.
        if (f.showtype == 12) {
            where = common::joinNonEmpty(where,
                                         names.column(search.table, QStringLiteral("iC_id")) + QLatin1Char('=') +
                                             QString::number(common::toInt(firstParam(pairs, QStringLiteral("iC_id")))),
                                         and_);
            where = common::joinNonEmpty(where,
                                         names.column(search.table, QStringLiteral("iS_id")) + QLatin1Char('=') +
                                             QString::number(common::toInt(firstParam(pairs, QStringLiteral("iS_id")))),
                                         and_);
            continue;
        }
        const bool numberOrDate = f.type == 2 || f.type == 3 || f.type == 5 || f.type == 6 || f.type == 10;
        // With showtype 13, a field of type 4 is left out of the search, while one of type 2 is
        // still compared as a number.
        if (!numberOrDate && f.showtype == 13)
            continue;
        QString name = f.name;
        // A second field "x_virtual" searches the column x again (a range).
        name.remove(QStringLiteral("_virtual"), Qt::CaseInsensitive);
        const QString column = names.column(search.table, name);
        const QString op = f.compare.isEmpty() ? QStringLiteral("=") : f.compare;
        QString condition;
        switch (f.type) {
        case 2: condition = column + op + QString::number(common::toInt(fieldNumber(f, v).text)); break;
        case 3: condition = column + op + common::numberText(common::toDouble(fieldNumber(f, v).text)); break;
        case 5:
        case 6:
            // Markers and values are matched by position, so a condition with a marker must append
            // its value in the same step.
            condition = column + op + QLatin1Char('?');
            values << formatDate(v);
            break;
        case 10: {
            QString t = v;
            condition = column + op + QLatin1Char('?');
            values << common::normalizeTime(t);
            break;
        }
        default:
            // The wildcards go into the bound value. For a typed "an", like searches %an%, "%like"
            // searches %an (ends with) and "like%" searches an% (begins with). Other operators end
            // in an equality test.
            if (f.compare.isEmpty() || same(f.compare, "like")) {
                condition = column + QStringLiteral(" like ?");
                values << QLatin1Char('%') + v + QLatin1Char('%');
            } else if (same(f.compare, "%like")) {
                condition = column + QStringLiteral(" like ?");
                values << QLatin1Char('%') + v;
            } else if (same(f.compare, "like%")) {
                condition = column + QStringLiteral(" like ?");
                values << v + QLatin1Char('%');
            } else {
                condition = column + QStringLiteral(" =?");
                values << v;
            }
            break;
        }
        where = common::joinNonEmpty(where, condition, and_);
    }
}

QString runSearch() {
    AppState& st = state();
    common::ParamPairs pairs = windowParams();
    const int qi = findQuery(firstParam(pairs, QStringLiteral("queryName")));
    const int ai = findAction(qi, QStringLiteral("search"));
    if (qi < 0 || ai < 0) {
        tell(QStringLiteral("未知道此功能模块的配置文件!"));
        return QString();
    }
    // Copies, so the hooks below cannot change the definition this search works with.
    const queryDef query = queryDefs()[qi];
    const actionDef search = query.actions[ai];
    // Checked before the before hook, so a refused value ends the search without the hook having
    // run.
    const QString failure = checkSearchValues(search.fields, pairs);
    if (!failure.isEmpty()) {
        tell(failure);
        return QString();
    }
    const HookResult before = runHook(search.before);
    if (before.end)
        return QString();
    QString page = before.text;
    // Read again because the hook may have changed the window's pairs; the conditions are built
    // from the new ones.
    pairs = windowParams();
    st.lastSql.clear();

    QString where;
    QStringList values;
    addConditions(search, pairs, where, values);
    const QString table = engine().schema.table(search.table);
    const QString tail = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    // Both statements take the same tail and values, so the count covers the rows the select
    // returns. With no field filled the tail is empty and the whole table is listed.
    windowSearch() = pageSearch{query.name, QStringLiteral("select * from ") + table + tail,
                                QStringLiteral("select count(*) as iCount from ") + table + tail, values};

    page += listQueryHTML();
    const HookResult after = runHook(search.after);
    if (after.end)
        return QString();
    return page + after.text;
}

}  // namespace

QString q_listQueryHTML() { return runPageMethod("q_listQueryHTML", runSearch); }

// The procedure's name is built from the window's key: jk_sjtj calls init_jk_sjtj_tree, which
// returns its HTML through the pointer. A call that reports false gives an empty string.
QString auto_init_tree() {
    AppState& st = state();
    try {
        QString html;
        const QString key = st.webFormSlots.value(st.currentWebIndex).windowKey;
        if (!st.procedures.call(QStringLiteral("init_") + key + QStringLiteral("_tree"), &html))
            return QString();
        return html;
    } catch (const platform::AppError&) {
        return QString();
    }
}

// Called for the procedure's effect alone; the result is empty whether the call succeeds or raises
// an AppError.
QString initSchool() {
    try {
        state().procedures.call(QStringLiteral("init_yey_tree"));
    } catch (const platform::AppError&) {
    }
    return QString();
}

}  // namespace clinic::frmMethod
