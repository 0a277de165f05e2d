/*
 * Builds the add and edit forms with one shared routine, buildForm, steered by two constant
 * FormPage records. It reads the window's pairs, finds the definition, runs the before hook, turns
 * each visible field into a row, stores the save method in the window's pairs and runs the after
 * hook. The edit form first copies the stored record out of dbRecordset, so that recordset is
 * closed before the rows are built. An empty result means that the shown page stays.
 */
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/html.h"
#include "common/values.h"

#include <QHash>
#include <optional>

namespace clinic::frmMethod {

using namespace pageengine;

namespace {

// What differs between the two forms. missing, titleStart and titleEnd are decoded as UTF-8, the
// other texts as Latin-1, so Chinese text belongs only in those three.
struct FormPage {
    FormKind kind;
    const char* doName;
    const char* missing;
    const char* titleStart;
    const char* titleEnd;
    const char* formName;
    const char* methodKey;   // the pair that may name another save method
    const char* saveMethod;  // the default save method
};

// The title puts the query's name between the two parts: "添加", the name, "新记录".
const FormPage addPage{FormKind::Add, "add", "没有设置添加配置!", "添加", "新记录", "add", "saveMethod",
                       "saveAddQueryHTML"};
const FormPage editPage{FormKind::Edit, "update", "没有设置修改配置!", "修改", "记录", "edit", "updateMethod",
                        "saveUpdateQueryHTML"};

// The stored texts of the edit page's record by column, or nothing when no
// row has the key. A visible field that names no column is an error.
std::optional<QHash<QString, QString>> storedRecord(const actionDef& action, const QString& key) {
    AppState& st = state();
    SchemaNames& names = engine().schema;
    st.lastSql = QStringLiteral("select * from ") + names.table(action.table) + QStringLiteral(" where ") +
                 names.column(action.table, action.primarykey) + QStringLiteral("=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {key});
    if (st.dbRecordset.eof()) {
        st.dbRecordset.close();
        return std::nullopt;
    }
    QHash<QString, QString> record;
    // Columns are stored under lower-case names, so readers must lower the name too. Fields with
    // showtype 0 are not read and may name something that is no column.
    for (const fieldDef& f : action.fields)
        if (f.showtype != 0)
            record.insert(f.name.toLower(), st.dbRecordset.field(f.name).toString());
    st.dbRecordset.close();
    return record;
}

// Returns an empty text when the definition is not found or when a hook asks to end.
QString buildForm(const FormPage& kind) {
    common::ParamPairs pairs = windowParams();
    const QString queryName = firstParam(pairs, QStringLiteral("queryName"));
    const QString key = firstParam(pairs, QStringLiteral("primarykeyvalue"));
    queryDef query;
    actionDef action;
    if (!findPageAction(queryName, QString::fromLatin1(kind.doName), QString::fromUtf8(kind.missing), &query, &action))
        return QString();
    const QString formName = QString::fromLatin1(kind.formName);
    const QString title = QString::fromUtf8(kind.titleStart) + query.nameHZ + QString::fromUtf8(kind.titleEnd);

    QString page = common::htmlHead(title, false, QString(), 98, QStringLiteral("#ffffff"), false, false) +
                   common::htmlBlockBegin(title, QStringLiteral("edit"));
    if (!action.before.isEmpty()) {
        const HookResult before = runHook(action.before, formName);
        if (before.end)
            return QString();
        page += before.text;
        // The hook may have changed the window's pairs, so they are read again. queryName and key
        // keep the values from before the hook.
        pairs = windowParams();
    }

    bool anyVisible = false;
    for (const fieldDef& f : action.fields)
        anyVisible = anyVisible || f.showtype != 0;
    // Without a visible field there is no form and no save method is set, but the after hook still
    // runs.
    if (anyVisible) {
        std::optional<QHash<QString, QString>> record;
        if (kind.kind == FormKind::Edit)
            record = storedRecord(action, key);
        // The status of a task may only be changed while it is one of these
        // values; otherwise the form shows why and sends it back unchanged.
        QString lockedText;
        const QStringList* editable =
            kind.kind == FormKind::Edit ? editableTaskStates(query.name, &lockedText) : nullptr;
        common::HtmlFields rows;
        for (const fieldDef& f : action.fields) {
            if (f.showtype == 0)
                continue;
            yieldToWindows();
            // The preset is only a fallback. On the add form a non-empty pair named like the field
            // replaces it, on the edit form a non-empty stored text; an empty stored column
            // therefore shows the preset.
            QString value = presetFieldValue(f, pairs);
            const QString given = kind.kind == FormKind::Add ? firstParam(pairs, f.name)
                                  : record                   ? record->value(f.name.toLower())
                                                             : QString();
            if (!given.isEmpty())
                value = given;
            // Formatting comes before the label lookup and the status test, which both compare the
            // formatted text.
            value = formatFieldValue(f, value);
            const QString shown = fieldShownText(f, value, pairs);
            QString content = fieldControlHTML(f, value, shown, kind.kind);
            // A locked status is replaced by the explanation and a hidden input, so saving still
            // receives the field with the value shown.
            if (editable && same(f.name, "iStatus") && !editable->contains(value))
                content = lockedText +
                          common::htmlInput(QStringLiteral("hidden"), f.name, f.name + QStringLiteral("ID"), value,
                                            f.size, f.maxlength, false, QString()) +
                          fieldHint(f);
            rows.append({f.showtype == 7 ? QStringLiteral("hidden") : f.nameHZ, content});
        }
        // Read from the window again and not from pairs, so a change made while the rows were
        // built counts.
        const QString other = firstParam(windowParams(), QString::fromLatin1(kind.methodKey));
        setWindowParam(QStringLiteral("methodName"), other.isEmpty() ? QString::fromLatin1(kind.saveMethod) : other);
        common::HtmlFormDef def;
        def.name = formName;
        def.id = formName + QStringLiteral("Id");
        def.submitName = formName + QStringLiteral("OK");
        def.submitId = formName + QStringLiteral("OKID");
        // Missing, zero or negative "cols" gives one column and anything above 1 gives two, so "3"
        // also means 2.
        const int layout = common::toInt(firstParam(pairs, QStringLiteral("cols"))) <= 1 ? 1 : 2;
        page += common::htmlForm(def, rows, 20, layout) + action.info;
    }

    // An end from this hook discards the whole page built so far.
    const HookResult after = runHook(action.after, formName);
    if (after.end)
        return QString();
    return page + after.text + common::htmlBlockEnd() + common::htmlTail();
}

}  // namespace

QString addQueryHTML() {
    return runPageMethod("addQueryHTML", [] { return buildForm(addPage); });
}

QString editQueryHTML() {
    return runPageMethod("editQueryHTML", [] { return buildForm(editPage); });
}

}  // namespace clinic::frmMethod
