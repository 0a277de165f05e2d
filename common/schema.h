#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

namespace common {

// The layout of vanto's tables as db/vanto/schema.sql declares it; the file
// is built into the programs, so the lengths that forms and stores enforce
// and the types that the upgrade gives old databases are the schema's own.
struct SchemaColumn {
    QString name;
    QString definition;  // the type and the rest of the column's line ("VARCHAR(30) NULL")
    int length = 0;      // the n of VARCHAR(n); 0 for every other type
};

struct SchemaIndex {
    QString name;
    QStringList parts;  // as declared: a column, or a column with a prefix length "sNo(20)"
};

struct SchemaTable {
    QString name;
    QString createStatement;
    QList<SchemaColumn> columns;
    QList<SchemaIndex> indexes;  // the named keys; the primary key is part of the columns
    const SchemaColumn* column(const QString& name) const;
};

const QList<SchemaTable>& vantoSchema();
const SchemaTable* schemaTable(const QString& name);

// The characters that a text column of vanto holds (names ignore case): the n
// of its VARCHAR(n). 0 for a column without a bound (TEXT), another type or
// an unknown column.
int columnLength(const QString& table, const QString& column);
// Whether a column of vanto holds numbers: an integer type ("INT") holds a
// whole number, a real type ("DOUBLE", "DECIMAL(5,2)") any number. False for
// a text or date column and an unknown one.
enum class ColumnNumbers { None, Whole, Real };
ColumnNumbers columnNumbers(const QString& table, const QString& column);

// The tables and columns that releases after the first added: a database of
// an earlier release lacks them, and the upgrade creates them (empty) or
// adds them. Without a column, whether the table is one; names ignore case.
bool isLaterAddition(const QString& table, const QString& column = {});

// What an upgrade did: the tables altered or created, and the text columns it
// left with their old type because a stored value is longer than the new one.
struct SchemaUpgrade {
    QStringList changedTables;
    QStringList keptColumns;  // "table.column"
};

// Brings the connected database to the declared layout: creates the tables it
// lacks, adds missing columns, gives text columns their bounded types and the
// tables their declared keys, one ALTER per table and nothing when all is in
// place. No value is ever cut: a column holding a longer text keeps its type.
// The acuity notation of the check-up rows (checkbodysjtab.iSLModel and its
// copies), when added, gives the rows there are the notation in force then
// (the setting iSLModel of appParamTab), once; rows written later carry
// their own.
// Throws platform::AppError when a statement fails; each statement is written
// to lastSql (when given) before it runs, so that a report names the one
// that failed.
SchemaUpgrade upgradeVantoTables(platform::Connection& connection, QString* lastSql = nullptr);

}  // namespace common
