#include "clinic/pageengine/checks.h"
#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/frmMethod.h"
#include "common/fieldlimits.h"
#include "common/values.h"
#include "platform/base/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace clinic::frmMethod {

using namespace pageengine;
using platform::AppError;

namespace {

enum class SaveKind { Add, Update };

platform::Params paramsOf(const QList<ColumnValue>& columns) {
    platform::Params p;
    for (const ColumnValue& c : columns)
        p << c.value;
    return p;
}

// The next keyValue of a value list's type: one above the largest, 1 for
// the first of its type.
QString nextKeyValue(const QString& type) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select keyValue from ruleSelect where type=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {type});
    int largest = 0;
    while (!st.dbRecordset.eof()) {
        largest = std::max(largest, common::toInt(st.dbRecordset.field(0)));
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    return QString::number(largest + 1);
}

// A timetable entry's course joins the course list when no course is
// spelled exactly so: "Math" is another course than "math".
void addMissingCourse(const QString& course) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select * from jw_kc where BINARY sName=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {course});
    const bool known = !st.dbRecordset.eof();
    st.dbRecordset.close();
    if (known)
        return;
    st.lastSql = QStringLiteral("insert into jw_kc (sName) values (?)");
    st.dbConnection.execute(st.lastSql, {course});
}

// The values some queries derive before a field is converted; they go into
// the working copy of the pairs only.
void derive(SaveKind kind, const QString& queryName, const fieldDef& f, common::ParamPairs& pairs) {
    if (kind == SaveKind::Add && same(queryName, "sjzd") && same(f.name, "keyValue"))
        common::setParam(pairs, QStringLiteral("keyValue"),
                         nextKeyValue(firstParam(pairs, QStringLiteral("type"))));
    else if (same(queryName, "cw_sfdj") && same(f.name, "lFact"))
        common::setParam(pairs, QStringLiteral("lFact"),
                         common::numberText(common::toDouble(firstParam(pairs, QStringLiteral("lGet"))) -
                                            common::toDouble(firstParam(pairs, QStringLiteral("lReturn")))));
    else if (same(queryName, "jw_kcb_bj") && same(f.name, "sKeCheng"))
        addMissingCourse(firstParam(pairs, QStringLiteral("sKeCheng")));
}

// Chosen files are copied under their stored names before the row names
// them; a copy never replaces a file that is there.
class StoredCopies {
public:
    ~StoredCopies() {
        if (!kept_)
            for (const QString& p : made_)
                QFile::remove(p);
    }
    bool copy(const QList<ChosenFile>& files) {
        const QString folder = storedFilesFolder();
        QDir().mkpath(folder);
        for (const ChosenFile& f : files) {
            const QString target = folder + QLatin1Char('/') + f.storedName;
            if (QFileInfo::exists(target) || !QFile::copy(f.path, target)) {
                tell(QStringLiteral("文件“") + f.path + QStringLiteral("”不能保存到文件夹 files，记录没有保存。"));
                return false;
            }
            made_ << target;
        }
        return true;
    }
    void keep() { kept_ = true; }

private:
    QStringList made_;
    bool kept_ = false;
};

// The stored status of a task that its edit form shows locked: it stays
// whatever the form sends.
bool statusLocked(const QString& queryName, const actionDef& action, const QString& key) {
    const QStringList* editable = editableTaskStates(queryName);
    if (!editable)
        return false;
    AppState& st = state();
    SchemaNames& names = engine().schema;
    st.lastSql = QStringLiteral("select ") + names.column(action.table, QStringLiteral("iStatus")) +
                 QStringLiteral(" from ") + names.table(action.table) + QStringLiteral(" where ") +
                 names.column(action.table, action.primarykey) + QStringLiteral("=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {key});
    const bool locked = !st.dbRecordset.eof() && !editable->contains(st.dbRecordset.field(0).toString());
    st.dbRecordset.close();
    return locked;
}

bool rowExists(const actionDef& action, const QString& key) {
    SchemaNames& names = engine().schema;
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from ") + names.table(action.table) +
                 QStringLiteral(" where ") + names.column(action.table, action.primarykey) + QStringLiteral("=?");
    return common::countBySql(st.lastSql, {key}) > 0;
}

QString save(SaveKind kind) {
    AppState& st = state();
    const bool adding = kind == SaveKind::Add;
    common::ParamPairs pairs = windowParams();
    const QString queryName = firstParam(pairs, QStringLiteral("queryName"));
    // The record is the one the form was opened for, whatever a hook does,
    // and its key is compared as the text it is.
    const QString key = firstParam(pairs, QStringLiteral("primarykeyvalue"));
    queryDef query;
    actionDef action;
    if (!findPageAction(queryName, adding ? QStringLiteral("add") : QStringLiteral("update"),
                        adding ? QStringLiteral("没有设置新增之配置!") : QStringLiteral("没有设置更新之配置!"), &query,
                        &action))
        return QString();
    SchemaNames& names = engine().schema;

    QString page;
    // Read as a number, as the server compares it with the id: "01" and
    // "1.0" name the system row as well.
    const bool systemRow = !adding && same(action.table, "xx_ls_zwzl") && common::toInt(key) == 1;
    bool matched = true;
    if (systemRow) {
        page = QStringLiteral("<font color=#ff0000>此记录为系统自带，不得修改！</font>");
    } else {
        const QString failed = checkSubmittedValues(action.fields, pairs);
        if (!failed.isEmpty()) {
            tell(failed);
            return QString();
        }
        const HookResult before = runHook(action.update_before);
        if (before.end)
            return QString();
        page = before.text;
        pairs = windowParams();

        const bool keepStatus = !adding && statusLocked(queryName, action, key);
        QList<ColumnValue> columns;
        QList<ChosenFile> files;
        for (const fieldDef& f : action.fields) {
            if (f.showtype == 0 || f.showtype == 8)
                continue;
            derive(kind, queryName, f, pairs);
            const QList<ColumnValue> converted = convertFieldValue(f, pairs, action.table, &files);
            for (const ColumnValue& c : converted) {
                // The server's non-strict mode would store a longer text cut.
                const int length = names.textLength(action.table, c.column);
                if (length > 0 && c.value.typeId() == QMetaType::QString &&
                    common::characterCount(c.value.toString()) > length) {
                    tell(common::tooLongMessage(f.nameHZ.isEmpty() ? f.name : f.nameHZ, length));
                    return QString();
                }
                if (!(keepStatus && same(c.column, "iStatus")))
                    columns << c;
            }
            // Only unique 1 is looked up, and never a file field: its
            // stored name is a new one.
            if (f.unique == 1 && f.showtype != 13 && (adding ? valueTaken(action.table, f, converted)
                                         : valueTaken(action.table, f, converted, action.primarykey, key))) {
                tell(firstParam(pairs, f.name) + QStringLiteral("已经存在！"));
                return QString();
            }
        }
        StoredCopies copies;
        if (!copies.copy(files))
            return QString();
        QStringList quoted;
        for (const ColumnValue& c : columns)
            quoted << names.column(action.table, c.column);
        platform::Params params = paramsOf(columns);
        if (adding) {
            QStringList markers;
            for (qsizetype i = 0; i < columns.size(); ++i)
                markers << QStringLiteral("?");
            st.lastSql = QStringLiteral("insert into ") + names.table(action.table) + QLatin1Char('(') +
                         quoted.join(QLatin1Char(',')) + QStringLiteral(") values(") + markers.join(QLatin1Char(',')) +
                         QLatin1Char(')');
            st.dbConnection.execute(st.lastSql, params);
        } else if (!columns.isEmpty()) {
            QStringList assignments;
            for (const QString& c : quoted)
                assignments << c + QStringLiteral("=?");
            params << key;
            st.lastSql = QStringLiteral("update ") + names.table(action.table) + QStringLiteral(" set ") +
                         assignments.join(QLatin1Char(',')) + QStringLiteral(" where ") +
                         names.column(action.table, action.primarykey) + QStringLiteral("=?");
            // The driver counts changed rows: a save of unchanged values
            // changes none and still found its record.
            if (st.dbConnection.execute(st.lastSql, params) == 0)
                matched = rowExists(action, key);
        } else {
            matched = rowExists(action, key);
        }
        copies.keep();

        if (adding) {
            if (!same(queryName, "bg_ynjl") && !same(queryName, "bg_ynjl_c"))
                page += QStringLiteral("<font color=#0000ff>新加成功，可以继续新加！</font>");
        } else {
            page += matched ? QStringLiteral("<font color=#0000ff>修改成功！</font>")
                            : QStringLiteral("<font color=#ff0000>修改失败！此记录已不存在。</font>");
        }
    }

    const QString listMethod = firstParam(pairs, QStringLiteral("listQueryMethod"));
    if (same(queryName, "bg_ynjl_c")) {
        setWindowParam(QStringLiteral("primarykeyvalue"), firstParam(windowParams(), QStringLiteral("iFid")));
    } else if (same(queryName, "bg_ynjl")) {
    } else if (adding && !firstParam(pairs, QStringLiteral("goonAdd")).isEmpty()) {
        page += addQueryHTML();
    } else if (same(listMethod, "no")) {
        // "no" asks for no page after the message, on both saves.
    } else {
        page += followUpPage(listMethod);
    }
    if (refreshesTree(queryName))
        auto_init_tree();
    const HookResult after = runHook(action.update_after);
    if (after.end)
        return QString();
    return page + after.text;
}

}  // namespace

QString saveAddQueryHTML() {
    return runPageMethod("saveAddQueryHTML", [] { return save(SaveKind::Add); });
}

QString saveUpdateQueryHTML() {
    return runPageMethod("saveUpdateQueryHTML", [] { return save(SaveKind::Update); });
}

}  // namespace clinic::frmMethod
