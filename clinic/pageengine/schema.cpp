/*
 * Keeps the table and column names of the connected database, so that statements can be built from
 * names in any letter case and come out quoted in the database's own spelling. Look-ups go through
 * findTable and findColumn, which load the names on first use, after a change of connection, and
 * once more when a name is not found. A name still missing after that raises an AppError.
 */
#include "clinic/pageengine/schema.h"

#include "clinic/core/state.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

namespace clinic::pageengine {

using platform::AppError;

// A backtick inside the name is doubled, so it can't end the quoting: a`b becomes `a``b`.
QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

// Both handle and connection string must match those of the last load, so names read from one
// database are not used for another.
bool SchemaNames::current() const {
    const platform::Connection& c = state().dbConnection;
    return connection_ && connection_ == c.handle() && connectionString_ == c.connectionString();
}

void SchemaNames::load() {
    platform::Connection& c = state().dbConnection;
    tables_.clear();
    // Cleared before the query, so a load that fails midway leaves the names marked as not current
    // and the next look-up reads them again.
    connection_ = nullptr;
    // A recordset of its own, so a load in the middle of a page leaves the shared dbRecordset
    // alone.
    platform::Recordset rs;
    rs.open(QStringLiteral("select table_name as t, column_name as c, data_type as d, "
                           "case when data_type in ('char','varchar') then character_maximum_length else 0 end as l "
                           "from information_schema.columns where table_schema = database()"),
            c);
    static const QStringList numericTypes = {
        QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint"),
        QStringLiteral("int"),     QStringLiteral("bigint"),   QStringLiteral("decimal"),
        QStringLiteral("float"),   QStringLiteral("double"),   QStringLiteral("bit"),
        QStringLiteral("year"),
    };
    while (!rs.eof()) {
        const QString t = rs.field(QStringLiteral("t")).toString();
        // Each row describes one column, so the table's entry is created by its first column and
        // found again by the rest. Keys are lower case; the real spelling is kept in name.
        Table& table = tables_[t.toLower()];
        table.name = t;
        const QString col = rs.field(QStringLiteral("c")).toString();
        table.columns.insert(col.toLower(),
                             Column{col, numericTypes.contains(rs.field(QStringLiteral("d")).toString().toLower()),
                                    rs.field(QStringLiteral("l")).toString().toInt()});
        rs.moveNext();
    }
    connection_ = c.handle();
    connectionString_ = c.connectionString();
}

// The reference points into tables_, which load() clears, so it must not be kept across another
// look-up.
const SchemaNames::Table& SchemaNames::findTable(const QString& name) {
    if (!current())
        load();
    auto it = tables_.constFind(name.toLower());
    if (it == tables_.constEnd()) {
        // A table made since the names were read (by a hook, say) counts too.
        load();
        it = tables_.constFind(name.toLower());
    }
    if (it == tables_.constEnd() || name.isEmpty())
        throw AppError(platform::errDatabase, QStringLiteral("frmMethod"),
                       QStringLiteral("数据库中没有表“%1”").arg(name));
    return it.value();
}

const SchemaNames::Column& SchemaNames::findColumn(const QString& table, const QString& column) {
    const Table* t = &findTable(table);
    auto it = t->columns.constFind(column.toLower());
    if (it == t->columns.constEnd()) {
        load();
        // The reload has emptied tables_, so the table has to be found again before its columns
        // are searched.
        t = &findTable(table);
        it = t->columns.constFind(column.toLower());
    }
    if (it == t->columns.constEnd() || column.isEmpty())
        throw AppError(platform::errDatabase, QStringLiteral("frmMethod"),
                       QStringLiteral("表“%1”中没有列“%2”").arg(table, column));
    return it.value();
}

QString SchemaNames::table(const QString& name) { return quoteName(findTable(name).name); }

QString SchemaNames::column(const QString& table, const QString& column) {
    return quoteName(findColumn(table, column).name);
}

bool SchemaNames::isNumeric(const QString& table, const QString& column) {
    return findColumn(table, column).numeric;
}

// Zero for types other than char and varchar, which callers take as no limit.
int SchemaNames::textLength(const QString& table, const QString& column) {
    return findColumn(table, column).textLength;
}

}  // namespace clinic::pageengine
