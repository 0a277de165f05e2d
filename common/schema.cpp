/*
 * Parses the built-in schema script into tables, columns and keys, answers questions about them,
 * and brings the tables of a live database up to it. vantoSchema parses the script once, and both
 * the lookups and upgradeVantoTables read that one list. The upgrade first reads the live tables,
 * columns and keys, then walks the schema: an absent table is created, and the differences of a
 * present one are gathered into one ALTER. Live tables and columns that the schema does not name
 * are left alone. So is a varchar column holding a text too long for its declared length; it is
 * reported in keptColumns.
 */
#include "common/schema.h"

#include "common/dbstate.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <optional>

namespace common {

namespace detail {
// db/vanto/schema.sql, built in by CMake (schema_sql.cpp).
extern const char vantoSchemaSql[];
}  // namespace detail

namespace {

// Runs before the script is split into statements, because a semicolon or parenthesis within a
// comment would upset the split and the patterns. The cut looks at the text alone, so the script
// must not hold "--" inside a quoted value.
QString withoutComments(const QString& sql) {
    QStringList lines;
    for (const QString& line : sql.split(QLatin1Char('\n'))) {
        const qsizetype dash = line.indexOf(QLatin1String("--"));
        lines << (dash < 0 ? line : line.left(dash));
    }
    return lines.join(QLatin1Char('\n'));
}

// The items of a parenthesised list, split at the commas outside inner
// parentheses.
QStringList topLevelItems(const QString& body) {
    QStringList items;
    int depth = 0;
    QString current;
    for (QChar ch : body) {
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        // For "a INT, b DECIMAL(8,2)" the comma in (8,2) is met at depth 1 and kept, so two items
        // come out. simplified() turns line breaks and runs of blanks into one space, which
        // parseTable relies on to find the end of a column's name.
        if (ch == QLatin1Char(',') && depth == 0) {
            items << current.simplified();
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last item has no comma after it; a blank rest is dropped.
    if (!current.simplified().isEmpty())
        items << current.simplified();
    return items;
}

// "VARCHAR(20) NOT NULL" gives 20. Any other type gives 0, which the upgrade takes as "no length
// to compare".
int varcharLength(const QString& definition) {
    static const QRegularExpression re(QStringLiteral("^VARCHAR\\s*\\((\\d+)\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(definition);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Sorts each item of the body into primary key, key or column. The primary key is skipped, so it
// lives in createStatement alone: a new table gets it, and the upgrade never compares it on a
// present one.
SchemaTable parseTable(const QString& name, const QString& statement, const QString& body) {
    SchemaTable t;
    t.name = name;
    t.createStatement = statement;
    static const QRegularExpression keyRe(QStringLiteral("^(?:UNIQUE\\s+)?(?:KEY|INDEX)\\s+(\\w+)\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& item : topLevelItems(body)) {
        if (item.startsWith(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
            continue;
        const auto key = keyRe.match(item);
        if (key.hasMatch()) {
            SchemaIndex index{key.captured(1), {}};
            // Blanks are taken out so that "sName (10)" becomes "sName(10)", the form partText
            // builds for the live keys apart from the case.
            for (const QString& part : key.captured(2).split(QLatin1Char(',')))
                index.parts << part.simplified().remove(QLatin1Char(' '));
            t.indexes << index;
            continue;
        }
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        SchemaColumn c;
        c.name = item.left(space);
        c.definition = item.mid(space + 1);
        c.length = varcharLength(c.definition);
        t.columns << c;
    }
    return t;
}

QList<SchemaTable> parseSchema(const QString& sql) {
    // The greedy group runs to the last ")" of the statement, and the tail without ")" takes the
    // table options after it. Statements that do not match, such as an INSERT, are passed over by
    // parseSchema.
    static const QRegularExpression createRe(
        QStringLiteral("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s*\\((.*)\\)[^)]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<SchemaTable> tables;
    for (const QString& raw : withoutComments(sql).split(QLatin1Char(';'))) {
        const QString statement = raw.trimmed();
        const auto m = createRe.match(statement);
        if (m.hasMatch())
            tables << parseTable(m.captured(1), statement, m.captured(2));
    }
    return tables;
}

}  // namespace

const SchemaColumn* SchemaTable::column(const QString& name) const {
    for (const SchemaColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<SchemaTable>& vantoSchema() {
    // Parsed on the first call and kept unchanged to the program's end, so the pointers that
    // schemaTable and SchemaTable::column return into this list stay valid.
    static const QList<SchemaTable> tables = parseSchema(QString::fromUtf8(detail::vantoSchemaSql));
    return tables;
}

const SchemaTable* schemaTable(const QString& name) {
    for (const SchemaTable& t : vantoSchema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// 0 means an unknown table, an unknown column or a column that is no VARCHAR; the caller cannot
// tell these apart.
int columnLength(const QString& table, const QString& column) {
    const SchemaTable* t = schemaTable(table);
    const SchemaColumn* c = t ? t->column(column) : nullptr;
    return c ? c->length : 0;
}

ColumnNumbers columnNumbers(const QString& table, const QString& column) {
    const SchemaTable* t = schemaTable(table);
    const SchemaColumn* c = t ? t->column(column) : nullptr;
    if (!c)
        return ColumnNumbers::None;
    // The text up to the first blank, then up to the first parenthesis: "decimal(8,2) NOT NULL"
    // becomes "decimal(8,2)" and then "DECIMAL".
    const QString type = c->definition.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
    static const QStringList whole = {QStringLiteral("INT"), QStringLiteral("INTEGER"), QStringLiteral("TINYINT"),
                                      QStringLiteral("SMALLINT"), QStringLiteral("MEDIUMINT"), QStringLiteral("BIGINT")};
    static const QStringList real = {QStringLiteral("DOUBLE"), QStringLiteral("FLOAT"), QStringLiteral("REAL"),
                                     QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
    if (whole.contains(type))
        return ColumnNumbers::Whole;
    if (real.contains(type))
        return ColumnNumbers::Real;
    return ColumnNumbers::None;
}

namespace {

struct LiveColumn {
    QString dataType;
    long long length = 0;
};

// Table and column names of the live database, lower-cased, as keys.
QString keyOf(const QString& table, const QString& column = QString()) {
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

QString quoted(const QString& identifier) { return QLatin1Char('`') + identifier + QLatin1Char('`'); }

// The declared parts of a key in the form the server reports them.
QString partText(const QString& column, const QString& subPart) {
    // A key on the first 10 characters of sName becomes "sname(10)", one on the whole column
    // "sname".
    return subPart.isEmpty() ? column.toLower() : column.toLower() + QLatin1Char('(') + subPart + QLatin1Char(')');
}

QString partColumn(const QString& part) { return part.section(QLatin1Char('('), 0, 0); }

// The columns that say in which notation an acuity was taken. Rows stored
// before they were kept are given the notation in force when the column is
// added, once: a later switch of the setting re-rates none of them.
bool isAcuityNotationColumn(const QString& table, const QString& column) {
    return column.compare(QLatin1String("iSLModel"), Qt::CaseInsensitive) == 0 &&
           (table.compare(QLatin1String("checkbodysjtab"), Qt::CaseInsensitive) == 0 ||
            table.compare(QLatin1String("checkbodysjundotab"), Qt::CaseInsensitive) == 0);
}

// The notation in force as the programs read the setting: the last row named
// iSLModel, a whole number (0 five-point, any other the decimal one); the
// five-point one without a row or for a value that is no whole number, as
// the programs take it.
int notationInForce(platform::Connection& c, const std::function<QString(const QString&)>& statement) {
    platform::Recordset rs;
    rs.open(statement(QStringLiteral("SELECT sParamName, sParamValue FROM appParamTab")), c);
    int notation = 0;
    for (; !rs.eof(); rs.moveNext()) {
        // The loop runs on after a match, so a later row of that name replaces the result of an
        // earlier one.
        if (rs.field(0).toString().compare(QLatin1String("iSLModel"), Qt::CaseInsensitive) != 0)
            continue;
        const platform::Value v = rs.field(1);
        bool isNumber = false;
        v.toString().trimmed().toDouble(&isNumber);
        int n = 0;
        if (isNumber) {
            // An AppError from toInt is caught here, so that an odd setting cannot stop the whole
            // upgrade.
            try {
                n = toInt(v);
            } catch (const platform::AppError&) {
                n = 0;
            }
        }
        // Any number but 0 becomes 1, so a setting of 5 ends as the column default 1.
        notation = n == 0 ? 0 : 1;
    }
    return notation;
}

}  // namespace

bool isLaterAddition(const QString& table, const QString& column) {
    // The journal of a change of a child's records and its copies, the
    // monthly figures, the food table's later nutrients and its flag, and
    // the notation of a stored acuity.
    static const QStringList tables{QStringLiteral("checkbodysjsavetab"), QStringLiteral("checkbodysjundotab"),
                                    QStringLiteral("jk_yfjz_undotab"), QStringLiteral("childsjundotab"),
                                    QStringLiteral("jk_month_tj")};
    static const QStringList columns{
        QStringLiteral("foodtab_new.iN1"),          QStringLiteral("foodtab_new.iCY1"),
        QStringLiteral("foodtab_new.iCY2"),         QStringLiteral("foodtab_new.iCY3"),
        QStringLiteral("foodtab_new.iFS"),          QStringLiteral("foodtab_new.iUpdate"),
        QStringLiteral("checkbodysjsavetab.sNewNo"), QStringLiteral("checkbodysjsavetab.iWhole"),
        QStringLiteral("checkbodysjsavetab.sAddedPhoto"), QStringLiteral("checkbodysjtab.iSLModel"),
        QStringLiteral("checkbodysjundotab.iSLModel")};
    // Without a column the table list alone decides: "foodtab_new" gives false, but with "iN1" it
    // gives true. Every column of a listed table counts as added, whether or not it is listed
    // itself.
    if (column.isEmpty())
        return tables.contains(table, Qt::CaseInsensitive);
    return tables.contains(table, Qt::CaseInsensitive) ||
           columns.contains(table + QLatin1Char('.') + column, Qt::CaseInsensitive);
}

SchemaUpgrade upgradeVantoTables(platform::Connection& c, QString* lastSql) {
    // The program's connection takes the upgrade's statements on the tables
    // of a child's records from here alone.
    ChildRecordsPermit& permit = dbState().childRecordsPermit;
    // A count instead of a flag, so that overlapping grants add up. The guard takes this one back
    // when a statement throws as well.
    ++permit.layout_;
    const auto granted = qScopeGuard([&permit] { --permit.layout_; });
    SchemaUpgrade done;
    // Stores each text before it is run, so that after an exception lastSql holds the statement
    // that failed.
    auto statement = [lastSql](const QString& sql) {
        if (lastSql)
            *lastSql = sql;
        return sql;
    };
    // These three sets show the database as it was before the upgrade and are not updated later.
    // Names are lower-cased so that the lookups do not depend on the case the server reports. Each
    // recordset lives in its own block and is gone before the next query uses the connection.
    QSet<QString> liveTables;
    {
        platform::Recordset rs;
        rs.open(statement(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                         "WHERE TABLE_SCHEMA = DATABASE()")),
                c);
        for (; !rs.eof(); rs.moveNext())
            liveTables.insert(rs.field(0).toString().toLower());
    }
    QHash<QString, LiveColumn> liveColumns;
    {
        platform::Recordset rs;
        rs.open(statement(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH "
                                         "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()")),
                c);
        for (; !rs.eof(); rs.moveNext())
            liveColumns.insert(keyOf(rs.field(0).toString(), rs.field(1).toString()),
                               {rs.field(2).toString().toLower(), rs.field(3).toString().toLongLong()});
    }
    QHash<QString, QStringList> liveIndexes;  // "table.index" -> parts in order
    {
        platform::Recordset rs;
        // The parts are appended as the rows come, so the order by SEQ_IN_INDEX is needed for the
        // comparison below: a key on (a, b) is not one on (b, a).
        rs.open(statement(QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME, SUB_PART FROM "
                                         "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                         "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")),
                c);
        for (; !rs.eof(); rs.moveNext())
            liveIndexes[keyOf(rs.field(0).toString(), rs.field(1).toString())]
                << partText(rs.field(2).toString(), rs.field(3).toString());
    }

    // Read at most once, and only when a notation column has to be added, so every table of this
    // run gets the same value. It is an optional because 0 is a valid answer and cannot mean "not
    // read yet".
    std::optional<int> notation;
    auto acuityNotation = [&] {
        // An appParamTab created in this same run is not in liveTables, so it counts as absent and
        // gives 0.
        if (!notation)
            notation = liveTables.contains(QStringLiteral("appparamtab")) ? notationInForce(c, statement) : 0;
        return *notation;
    };

    for (const SchemaTable& t : vantoSchema()) {
        if (!liveTables.contains(t.name.toLower())) {
            // The full statement brings the columns and keys along, so there is nothing left to
            // compare for this table.
            c.execute(statement(t.createStatement));
            done.changedTables << t.name;
            continue;
        }
        QStringList clauses;
        QStringList defaultsDropped;  // the ALTERs that follow the table's
        // Columns left at their live length, lower-cased; the keys on them are left alone too.
        QSet<QString> kept;
        for (const SchemaColumn& col : t.columns) {
            const auto live = liveColumns.constFind(keyOf(t.name, col.name));
            if (live == liveColumns.constEnd()) {
                QString added = QStringLiteral("ADD COLUMN ") + quoted(col.name) + QLatin1Char(' ') + col.definition;
                // The rows there are take the notation in force as they are
                // given the column; the rows written later say their own.
                if (isAcuityNotationColumn(t.name, col.name)) {
                    added += QStringLiteral(" DEFAULT ") + QString::number(acuityNotation());
                    // Has to be a statement of its own after the ADD COLUMN, since the default
                    // must still stand while the server fills the rows already there.
                    defaultsDropped << QStringLiteral("ALTER TABLE ") + quoted(t.name) +
                                           QStringLiteral(" ALTER COLUMN ") + quoted(col.name) +
                                           QStringLiteral(" SET DEFAULT NULL");
                }
                clauses << added;
                continue;
            }
            // Only the columns declared VARCHAR are compared; one of another type is accepted once
            // its name exists. A live varchar(20) declared as VARCHAR(50) goes on to the check
            // below.
            if (col.length == 0 || (live->dataType == QLatin1String("varchar") && live->length == col.length))
                continue;
            // The server would cut a longer text without a word.
            platform::Recordset rs;
            const QString longest = QStringLiteral("SELECT MAX(CHAR_LENGTH(%1)) FROM %2");
            rs.open(statement(longest.arg(quoted(col.name), quoted(t.name))), c);
            // With a declared length of 20, a longest text of 30 keeps the column as it is, while
            // one of exactly 20 lets it be changed.
            if (!rs.eof() && rs.field(0).toString().toLongLong() > col.length) {
                kept.insert(col.name.toLower());
                done.keptColumns << t.name + QLatin1Char('.') + col.name;
                continue;
            }
            clauses << QStringLiteral("MODIFY COLUMN ") + quoted(col.name) + QLatin1Char(' ') + col.definition;
        }
        for (const SchemaIndex& index : t.indexes) {
            QStringList wanted;
            bool onKeptColumn = false;
            for (const QString& part : index.parts) {
                wanted << part.toLower();
                // partColumn takes off a prefix length, so "sName(10)" is found under "sname".
                onKeptColumn = onKeptColumn || kept.contains(partColumn(part).toLower());
            }
            const auto live = liveIndexes.constFind(keyOf(t.name, index.name));
            // A key that touches a kept column is neither added nor replaced, even when it is
            // absent or differs.
            if (onKeptColumn || (live != liveIndexes.constEnd() && *live == wanted))
                continue;
            // A key that differs is replaced under its own name. Dropping and adding stand in the
            // same ALTER, so the old key is not given up in a separate step.
            if (live != liveIndexes.constEnd())
                clauses << QStringLiteral("DROP KEY ") + quoted(index.name);
            clauses << QStringLiteral("ADD KEY ") + quoted(index.name) + QStringLiteral(" (") +
                           index.parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (clauses.isEmpty())
            continue;
        // The column clauses were gathered before the key clauses, so a key may name a column that
        // the same statement adds.
        c.execute(statement(QStringLiteral("ALTER TABLE ") + quoted(t.name) + QLatin1Char(' ') +
                            clauses.join(QStringLiteral(", "))));
        for (const QString& alter : defaultsDropped)
            c.execute(statement(alter));
        done.changedTables << t.name;
    }
    return done;
}

}  // namespace common
