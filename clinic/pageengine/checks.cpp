/*
 * Checks the values of a save or a search against the field definitions, converts them into column
 * values and looks for rows that already hold them. Both checks run through firstFailure and
 * differ only in how they treat empty values. The number checks and the conversion share
 * fieldNumber, so what is stored is the reading that was checked. convertFieldValue reports no
 * failure itself, so the checks belong before it; valueTaken then works on the list it returns.
 * That look-up uses the recordset and lastSql of the shared application state.
 */
#include "clinic/pageengine/checks.h"

#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/fields.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/entryrule.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace clinic::pageengine {

namespace {

bool validTime(const QString& value) {
    QString t = value;
    return common::isValidTime(t);
}

// The checks in their order; search leaves the empty-value check out.
QString firstFailure(const QList<fieldDef>& fields, const common::ParamPairs& pairs, bool search) {
    for (const fieldDef& f : fields) {
        if (f.showtype == 0 || f.showtype == 8)
            continue;
        const QString v = firstParam(pairs, f.name);
        // This comes before the other checks, so an empty search value is never tested as a
        // number, date or time.
        if (search && v.isEmpty())
            continue;
        if (!search && v.isEmpty() && f.null == 0)
            return f.nameHZ + QStringLiteral("不能为空！");
        // The null flag is not consulted here: readsAsNumber refuses the empty text, so a save
        // needs a value in every number field that is checked.
        if (f.type < 4 && !readsAsNumber(f, v))
            return f.nameHZ + QStringLiteral("必须为数值！") + fieldNumber(f, v).refusal.value_or(QString());
        if ((f.type == 5 || f.type == 6) && f.null == 0 && !readsAsDate(v))
            return f.nameHZ + QStringLiteral("必须为日期！") + platform::ui::notADateRefusal(v);
        if (f.type == 10 && f.null == 0 && !validTime(v))
            return f.nameHZ + QStringLiteral("必须为时间！");
    }
    return QString();
}

// The number as typed, in its stored spelling, as the value a numeric column
// takes: a whole number when it is one, else a real number.
QVariant numberRead(const fieldDef& f, const QString& value) {
    const QString t = fieldNumber(f, value).text;
    // Eighteen digits always fit a 64-bit integer; a longer whole number takes the real-number
    // path below. So 12 becomes a whole number, while 12.0 becomes a real one.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (whole.match(t).hasMatch())
        return QVariant(t.toLongLong());
    return QVariant(common::toDouble(t));
}

QString extensionOf(const QString& chosenPath) {
    QString name = chosenPath;
    // Either kind of slash ends the folder part, which is cut first so that a dot in a folder name
    // is not taken for the extension's. With no slash both searches give -1 and the whole name is
    // kept.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = name.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    // The last dot counts and the case is kept: C:\scans\a.b.JPG gives .JPG. A name ending in a
    // dot, or with a blank or sign after it, gets no extension.
    return plain.match(ext).hasMatch() ? QLatin1Char('.') + ext : QString();
}

}  // namespace

common::TypedNumber fieldNumber(const fieldDef& f, const QString& value) {
    // Only type 2 is held to whole numbers; every other type may have a decimal part.
    return common::readTypedNumber(value, f.type == 2 ? common::kSignedWholeNumber : common::kSignedNumber);
}

bool readsAsNumber(const QString& value) {
    const common::TypedNumber n = common::readTypedNumber(value, common::kSignedNumber);
    return n.taken() && !n.isEmpty();
}

bool readsAsNumber(const fieldDef& f, const QString& value) {
    const common::TypedNumber n = fieldNumber(f, value);
    return n.taken() && !n.isEmpty();
}

bool readsAsDate(const QString& value) { return readDateTime(value).has_value(); }

QString checkSubmittedValues(const QList<fieldDef>& fields, const common::ParamPairs& pairs) {
    return firstFailure(fields, pairs, false);
}

QString checkSearchValues(const QList<fieldDef>& fields, const common::ParamPairs& pairs) {
    return firstFailure(fields, pairs, true);
}

QString storedFilesFolder() { return platform::appFolder() + QStringLiteral("/appWeb/files"); }

QString storedFileName(const QString& chosenPath, const QDateTime& now,
                       const std::function<bool(const QString&)>& taken) {
    // The minute alone has no leading zero: 09:05:07 is "09" "5" "07".
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmss"));
    const QString ext = extensionOf(chosenPath);
    for (;;) {
        // The upper bound is exclusive, hence 101 for numbers up to 100. The stamp stays the same
        // between draws, so one time and extension have 100 possible names. Without a taken
        // function the first draw is used.
        const QString name = stamp + QString::number(QRandomGenerator::global()->bounded(1, 101)) + ext;
        if (!taken || !taken(name))
            return name;
    }
}

QList<ColumnValue> convertFieldValue(const fieldDef& f, const common::ParamPairs& pairs, const QString& table,
                                     QList<ChosenFile>* files) {
    const QString v = firstParam(pairs, f.name);
    // Decided by showtype before the type is looked at. The order of the two columns matters:
    // valueTaken checks the last one, iS_id.
    if (f.showtype == 12)
        return {{QStringLiteral("iC_id"), common::toInt(firstParam(pairs, QStringLiteral("iC_id")))},
                {QStringLiteral("iS_id"), common::toInt(firstParam(pairs, QStringLiteral("iS_id")))}};
    switch (f.type) {
    case 2: return {{f.name, common::toInt(fieldNumber(f, v).text)}};
    case 3: return {{f.name, common::toDouble(fieldNumber(f, v).text)}};
    // An empty date stays empty instead of going through the formatter.
    case 5: return {{f.name, v.isEmpty() ? v : formatDate(v)}};
    case 6: return {{f.name, v.isEmpty() ? v : formatDateTime(v)}};
    case 10: {
        QString t = v;
        return {{f.name, common::normalizeTime(t)}};
    }
    default: break;
    }
    if (f.showtype == 13) {
        // With no file chosen the field yields no column, so there is nothing to write for it.
        if (v.isEmpty())
            return {};
        // A name given to a file of this save counts as taken too.
        auto taken = [&](const QString& name) {
            if (files)
                for (const ChosenFile& c : *files)
                    if (c.storedName == name)
                        return true;
            return QFileInfo::exists(storedFilesFolder() + QLatin1Char('/') + name);
        };
        // Nothing is copied here; the path and its new name are only recorded in files, and
        // copying is left to the caller.
        const QString stored = storedFileName(v, QDateTime::currentDateTime(), taken);
        if (files)
            files->append({v, stored});
        return {{f.name, stored}};
    }
    // Types 2 and 3 have returned above, so this concerns the remaining number types. In a numeric
    // column 12.5 is bound as a real number, in any other as text.
    if (f.type < 4 && !table.isEmpty() && engine().schema.isNumeric(table, f.name))
        return {{f.name, numberRead(f, v)}};
    // A number the definition keeps as text is stored in its spelling.
    if (f.type < 4)
        return {{f.name, fieldNumber(f, v).text}};
    return {{f.name, v}};
}

bool valueTaken(const QString& table, const fieldDef& field, const QList<ColumnValue>& converted,
                const QString& keyColumn, const QString& keyValue) {
    // A field that writes no column cannot clash with another row.
    if (converted.isEmpty())
        return false;
    AppState& st = state();
    SchemaNames& names = engine().schema;
    const ColumnValue& cv = field.showtype == 12 ? converted.last() : converted.first();
    // Table and column names cannot be bound, so they come from the schema's names; the values are
    // bound.
    QString sql = QStringLiteral("select * from ") + names.table(table) + QStringLiteral(" where ") +
                  names.column(table, cv.column) + QStringLiteral("=?");
    platform::Params params{cv.value};
    if (!keyColumn.isEmpty()) {
        // The key is compared as the text it is: a text key is no number.
        sql += QStringLiteral(" and ") + names.column(table, keyColumn) + QStringLiteral("<>?");
        // The parameters follow the order of the ? marks: the value first, then the key.
        params << keyValue;
    }
    sql += QStringLiteral(" limit 1");
    // Set before the query is opened, so that lastSql already names this statement if opening it
    // fails.
    st.lastSql = sql;
    // The recordset is shared: a caller still reading rows from it would lose them here.
    st.dbRecordset.close();
    st.dbRecordset.open(sql, st.dbConnection, params);
    // The answer has to be taken before the recordset is closed.
    const bool found = !st.dbRecordset.eof();
    st.dbRecordset.close();
    return found;
}

}  // namespace clinic::pageengine
