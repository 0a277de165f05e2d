#include "testsupport/extremes.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QVariant>

namespace testsupport {

namespace {

struct Range {
    QString highest, lowest;
};

// The extremes of a MariaDB column type ("int(11) unsigned", "double").
Range rangeOf(const QString& columnType) {
    const QString t = columnType.toLower();
    const bool unsignedType = t.contains(QLatin1String("unsigned"));
    if (t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("float")) ||
        t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("real")))
        return {QStringLiteral("1.7976931348623157e308"), QStringLiteral("-1.7976931348623157e308")};
    struct Int {
        const char* name;
        const char* high;
        const char* low;
        const char* highUnsigned;
    } ints[] = {{"tinyint", "127", "-128", "255"},
                {"smallint", "32767", "-32768", "65535"},
                {"mediumint", "8388607", "-8388608", "16777215"},
                {"bigint", "9223372036854775807", "-9223372036854775808", "18446744073709551615"},
                {"int", "2147483647", "-2147483648", "4294967295"}};
    for (const Int& i : ints)
        if (t.startsWith(QLatin1String(i.name)))
            return unsignedType ? Range{QString::fromLatin1(i.highUnsigned), QStringLiteral("0")}
                                : Range{QString::fromLatin1(i.high), QString::fromLatin1(i.low)};
    return {};
}

QString valueFor(const Range& r, Extreme e, bool unsignedType) {
    switch (e) {
    case Extreme::Highest: return r.highest;
    case Extreme::Lowest: return r.lowest;
    case Extreme::Zero: return QStringLiteral("0");
    case Extreme::MinusOne: return unsignedType ? QStringLiteral("0") : QStringLiteral("-1");
    case Extreme::LongText: break;
    }
    return {};
}

}  // namespace

QString extremeName(Extreme e) {
    switch (e) {
    case Extreme::Highest: return QStringLiteral("INT max");
    case Extreme::Lowest: return QStringLiteral("INT min");
    case Extreme::Zero: return QStringLiteral("0");
    case Extreme::MinusOne: return QStringLiteral("-1");
    case Extreme::LongText: return QStringLiteral("300-character text");
    }
    return {};
}

QString longNumberText() { return QString(300, QLatin1Char('9')); }

namespace {

// One column of a table as the setters see it: its range (none: not a
// number column) and, for a text, its length (0: no bound).
struct Column {
    QString name;
    Range range;
    bool unsignedType = false;
    int length = 0;
    bool key = false;
};

// Sets every column of the table that is no key and no link to the extreme;
// quote is the database's quote of names. Returns "table.column = value".
QStringList setColumns(platform::Connection& db, const QString& table, const QList<Column>& columns, Extreme e,
                       const QStringList& textNumbers, const QStringList& links, QChar quote) {
    QStringList done;
    for (const Column& c : columns) {
        if (c.key || links.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
            continue;
        QString value;
        if (e == Extreme::LongText) {
            if (!textNumbers.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
                continue;
            value = longNumberText().left(c.length > 0 ? c.length : 300);
        } else {
            if (c.range.highest.isEmpty())
                continue;
            value = valueFor(c.range, e, c.unsignedType);
        }
        db.execute(QStringLiteral("UPDATE %1%2%1 SET %1%3%1 = ?").arg(quote).arg(table, c.name), {value});
        done << table + QLatin1Char('.') + c.name + QStringLiteral(" = ") + value.left(20) +
                    (value.size() > 20 ? QStringLiteral("…") : QString());
    }
    return done;
}

}  // namespace

QStringList setExtremes(platform::Connection& db, const QStringList& tables, Extreme e,
                        const QStringList& textNumbers, const QStringList& links) {
    QString database;
    {
        platform::Recordset current;
        current.open(QStringLiteral("SELECT DATABASE()"), db);
        database = current.eof() ? QString() : current.field(0).toString();
    }
    QStringList done;
    for (const QString& table : tables) {
        platform::Recordset rs;
        rs.open(QStringLiteral("SELECT c.COLUMN_NAME, c.COLUMN_TYPE, c.CHARACTER_MAXIMUM_LENGTH, "
                               "(SELECT count(*) FROM information_schema.STATISTICS s WHERE s.TABLE_SCHEMA = "
                               "c.TABLE_SCHEMA AND s.TABLE_NAME = c.TABLE_NAME AND s.COLUMN_NAME = c.COLUMN_NAME AND "
                               "s.NON_UNIQUE = 0) FROM information_schema.COLUMNS c WHERE c.TABLE_SCHEMA = ? AND "
                               "c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"),
                db, {database, table});
        QList<Column> columns;
        for (; !rs.eof(); rs.moveNext()) {
            const QString type = rs.field(1).toString();
            columns << Column{rs.field(0).toString(), rangeOf(type),
                              type.contains(QLatin1String("unsigned"), Qt::CaseInsensitive),
                              rs.field(2).toString().toInt(), rs.field(3).toString().toInt() > 0};
        }
        rs.close();
        done << setColumns(db, table, columns, e, textNumbers, links, QLatin1Char('`'));
    }
    return done;
}

QStringList setExtremesSqlite(platform::Connection& db, const QStringList& tables, Extreme e,
                              const QStringList& textNumbers, const QStringList& links) {
    QStringList done;
    for (const QString& table : tables) {
        platform::Recordset rs;
        rs.open(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), db, {table});
        QList<Column> columns;
        for (; !rs.eof(); rs.moveNext()) {
            const QString type = rs.field(1).toString().toLower();
            const bool real = type.contains(QLatin1String("real")) || type.contains(QLatin1String("doub")) ||
                              type.contains(QLatin1String("floa"));
            const bool whole = type.contains(QLatin1String("int")) || type.contains(QLatin1String("bit"));
            const Range range = real ? rangeOf(QStringLiteral("double")) : whole ? rangeOf(QStringLiteral("int")) : Range{};
            columns << Column{rs.field(0).toString(), range, false, 0, rs.field(2).toString() != "0"};
        }
        rs.close();
        done << setColumns(db, table, columns, e, textNumbers, links, QLatin1Char('"'));
    }
    return done;
}

}  // namespace testsupport
