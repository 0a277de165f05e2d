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
        struct Column {
            QString name, type;
            int length;
            bool key;
        };
        QList<Column> columns;
        for (; !rs.eof(); rs.moveNext())
            columns << Column{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString().toInt(),
                              rs.field(3).toString().toInt() > 0};
        rs.close();
        for (const Column& c : columns) {
            if (c.key || links.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
                continue;
            QString value;
            if (e == Extreme::LongText) {
                if (!textNumbers.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
                    continue;
                value = longNumberText().left(c.length > 0 ? c.length : 300);
            } else {
                const Range r = rangeOf(c.type);
                if (r.highest.isEmpty())
                    continue;
                value = valueFor(r, e, c.type.contains(QLatin1String("unsigned"), Qt::CaseInsensitive));
            }
            db.execute(QStringLiteral("UPDATE `%1` SET `%2` = ?").arg(table, c.name), {value});
            done << table + QLatin1Char('.') + c.name + QStringLiteral(" = ") + value.left(20) +
                        (value.size() > 20 ? QStringLiteral("…") : QString());
        }
    }
    return done;
}

QStringList setExtremesSqlite(platform::Connection& db, const QStringList& tables, Extreme e,
                              const QStringList& textNumbers, const QStringList& links) {
    QStringList done;
    for (const QString& table : tables) {
        platform::Recordset rs;
        rs.open(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), db, {table});
        struct Column {
            QString name, type;
            bool key;
        };
        QList<Column> columns;
        for (; !rs.eof(); rs.moveNext())
            columns << Column{rs.field(0).toString(), rs.field(1).toString().toLower(), rs.field(2).toString() != "0"};
        rs.close();
        for (const Column& c : columns) {
            if (c.key || links.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
                continue;
            QString value;
            if (e == Extreme::LongText) {
                if (!textNumbers.contains(table + QLatin1Char('.') + c.name, Qt::CaseInsensitive))
                    continue;
                value = longNumberText();
            } else {
                const bool real = c.type.contains(QLatin1String("real")) || c.type.contains(QLatin1String("doub")) ||
                                  c.type.contains(QLatin1String("floa"));
                const bool whole = c.type.contains(QLatin1String("int")) || c.type.contains(QLatin1String("bit"));
                if (!real && !whole)
                    continue;
                value = valueFor(real ? rangeOf(QStringLiteral("double")) : rangeOf(QStringLiteral("int")), e, false);
            }
            db.execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(table, c.name), {value});
            done << table + QLatin1Char('.') + c.name + QStringLiteral(" = ") + value.left(20) +
                        (value.size() > 20 ? QStringLiteral("…") : QString());
        }
    }
    return done;
}

}  // namespace testsupport
