/*
 * Deletes a record together with the rows that depend on it, and builds the page shown afterwards.
 * loadDeleteConfig turns delete.xml into rules that link a field of one table to a field of
 * another. deletePage asks the user, runs the before hook, has deleteRelationReocrd remove the
 * rows, then adds the follow-up page and the after hook's text. The removal has two stages:
 * collect follows the rules with selects and only plans the deletes, which run once the plan is
 * complete. Without loaded rules only the rows asked for go.
 */
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/xmlload.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QSet>
#include <cstring>
#include <pugixml.hpp>

namespace clinic {

using platform::AppError;

namespace pageengine {

QList<deleteRule>& deleteRules() { return engine().deleteRules; }

void loadDeleteConfig() {
    const QString notRead = QStringLiteral("分析数据库删除关联配置文件错误！");
    QString text;
    try {
        text = common::readTextFile(platform::appFolder() + QStringLiteral("/data/delete.xml"));
    } catch (const AppError&) {
        tell(notRead);
        return;
    }
    pugi::xml_document doc;
    if (!parseDefinitionText(text, doc)) {
        tell(QStringLiteral("加载数据库删除关联配置文件错误！"));
        return;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "alldelete") != 0) {
        tell(notRead);
        return;
    }
    QList<deleteRule>& rules = deleteRules();
    qsizetype count = 0;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        ++count;
    // Earlier rules stay in place until the file has parsed and its root fits. Each child node
    // gets an entry, so i and c move in step.
    rules = QList<deleteRule>(count);
    struct Member {
        const char* name;
        QString deleteRule::*member;
    };
    static const Member members[] = {
        {"table", &deleteRule::table},
        {"field", &deleteRule::field},
        {"relation_table", &deleteRule::relation_table},
        {"relation_field", &deleteRule::relation_field},
        {"fileField1", &deleteRule::fileField1},
        {"fileField2", &deleteRule::fileField2},
        {"fileField3", &deleteRule::fileField3},
    };
    qsizetype i = 0;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling(), ++i) {
        // Comments are nodes too and end the load here; rules already read stay, the rest remain
        // blank.
        if (c.type() != pugi::node_element) {
            tell(notRead);
            return;
        }
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
            const QString n = QString::fromUtf8(a.name());
            for (const Member& m : members)
                if (same(n, m.name))
                    rules[i].*m.member = QString::fromUtf8(a.value());
        }
    }
}

namespace {

struct PlannedDelete {
    QString sql;
    QStringList values;
};

// markers(3) gives ?,?,? and markers(0) an empty text, which is why collect returns before it
// would build an empty in list.
QString markers(qsizetype n) {
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

platform::Params paramsOf(const QStringList& values) {
    platform::Params p;
    for (const QString& v : values)
        p << v;
    return p;
}

// Walks the rules from one level down, in the order the deletes will run:
// each level's children are selected before it recurses, and its own delete
// is planned after all its rules. A (table, column, value) already on the
// way is not followed again, so rules that form a cycle, or a table that
// refers to itself, end.
void collect(const QString& table, const QString& field, const QStringList& values, QSet<QString>& seen,
             QList<PlannedDelete>& plan) {
    // Dropping values already seen also removes duplicates; only the value is compared with its
    // case. With rules a.id to b.aid and b.id to c.bid, deleting a's 5 finds ids 7 and 8 in b,
    // recurses into c with both, and plans the deletes in the order c, b, a.
    QStringList fresh;
    for (const QString& v : values) {
        const QString key = table.toLower() + QLatin1Char('\x1f') + field.toLower() + QLatin1Char('\x1f') + v;
        if (!seen.contains(key)) {
            seen.insert(key);
            fresh << v;
        }
    }
    if (fresh.isEmpty())
        return;
    AppState& st = state();
    SchemaNames& names = engine().schema;
    const QString where = QStringLiteral(" where ") + names.column(table, field) + QStringLiteral(" in (") +
                          markers(fresh.size()) + QLatin1Char(')');
    const QList<deleteRule> rules = deleteRules();
    for (const deleteRule& rule : rules) {
        if (!same(rule.table, table))
            continue;
        st.lastSql = QStringLiteral("select ") + names.column(table, rule.field) + QStringLiteral(" from ") +
                     names.table(table) + where;
        // All levels share this one recordset, so the children are read into a list and it is
        // closed before the recursion opens it again.
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.dbConnection, paramsOf(fresh));
        QStringList children;
        while (!st.dbRecordset.eof()) {
            const platform::Value v = st.dbRecordset.field(0);
            // A row without a linking value has no dependents.
            if (!v.isNull())
                children << v.toString();
            st.dbRecordset.moveNext();
        }
        st.dbRecordset.close();
        if (!rule.relation_table.isEmpty() && !rule.relation_field.isEmpty() && !children.isEmpty())
            collect(rule.relation_table, rule.relation_field, children, seen, plan);
    }
    // Uses the same condition and values as the selects above, so it targets the rows whose
    // dependents were followed.
    plan.append({QStringLiteral("delete from ") + names.table(table) + where, fresh});
}

}  // namespace

}  // namespace pageengine

namespace frmMethod {

using namespace pageengine;

bool deleteRelationReocrd(const QString& table, const QString& field, const QString& values) {
    if (values.isEmpty())
        return true;
    AppState& st = state();
    try {
        QSet<QString> seen;
        QList<PlannedDelete> plan;
        // A text such as 3,7 stands for two keys. The whole plan is made before the first delete,
        // while the parent rows that lead to the dependents still exist.
        collect(table, field, values.split(QLatin1Char(',')), seen, plan);
        // The deepest dependents go first and the row asked for last; one
        // that fails stops the rest, so no row loses its parent while its
        // dependents stay.
        for (const PlannedDelete& d : plan) {
            st.lastSql = d.sql;
            st.dbConnection.execute(d.sql, paramsOf(d.values));
        }
        return true;
    } catch (const AppError& e) {
        // A select that failed midway may have left the shared recordset open.
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("deleteRelationReocrd()"), QStringLiteral("frmMethod"));
        return false;
    }
}

namespace {

// Rows the page refuses to delete: key 1 of the first table, keys 1 to 3 of the second.
bool systemRow(const QString& table, const QString& key) {
    if (same(table, "xx_ls_zwzl"))
        return key == QLatin1String("1");
    if (same(table, "cw_sffl"))
        return key == QLatin1String("1") || key == QLatin1String("2") || key == QLatin1String("3");
    return false;
}

QString deletePage() {
    if (platform::ui::message(QStringLiteral("删除后不能恢复，包括其关联数据，你确定要删除吗？"),
                              platform::ui::Buttons::YesNo, QStringLiteral("重要提示"),
                              platform::ui::Icon::Question) != platform::ui::Answer::Yes)
        return QString();
    // This is a copy, so what the hook changes in the window shows only once pairs is read again
    // below. queryName and key keep their values from before the hook.
    common::ParamPairs pairs = windowParams();
    const QString queryName = firstParam(pairs, QStringLiteral("queryName"));
    const QString key = firstParam(pairs, QStringLiteral("primarykeyvalue"));
    queryDef query;
    actionDef action;
    if (!findPageAction(queryName, QStringLiteral("delete"), QStringLiteral("没有设置删除之配置!"), &query, &action))
        return QString();
    const HookResult before = runHook(action.before);
    if (before.end)
        return QString();
    QString page = before.text;
    pairs = windowParams();

    if (systemRow(action.table, key)) {
        page += QStringLiteral("<font color=#ff0000>此记录系统自带，不得删除！</font>");
    } else {
        // The failure has been reported already, so the page ends without a second message and the
        // after hook does not run.
        if (!deleteRelationReocrd(action.table, action.primarykey, key))
            return QString();
        page += QStringLiteral("<font color=#0000ff>删除成功！</font>");
    }
    // This query gets no follow-up page here; the window's key becomes the value of iFid instead,
    // set early enough for the after hook to see it.
    if (same(queryName, "bg_ynjl_c"))
        setWindowParam(QStringLiteral("primarykeyvalue"), firstParam(pairs, QStringLiteral("iFid")));
    else
        page += followUpPage(firstParam(pairs, QStringLiteral("listQueryMethod")));

    // The delete is done or refused by now, so END from this hook only empties the page and skips
    // the tree.
    const HookResult after = runHook(action.after);
    if (after.end)
        return QString();
    page += after.text;
    if (refreshesTree(queryName))
        auto_init_tree();
    return page;
}

}  // namespace

QString deleteQueryHTML() { return runPageMethod("deleteQueryHTML", deletePage); }

}  // namespace frmMethod
}  // namespace clinic
