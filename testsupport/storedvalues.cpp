#include "testsupport/storedvalues.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QStringDecoder>

namespace testsupport {

namespace {

// One row as read: the database's own number of it (empty when the table
// has none) and the other columns' values, NULL told apart from "".
struct Row {
    QString id;
    QStringList values;
    QString key() const { return values.join(QChar(0x1f)); }
};

const QString kNull = QStringLiteral("\x01NULL");

}  // namespace

struct StoredValues::Table {
    QString name;
    QStringList columns;  // the columns read, the self-numbered one left out
    int idColumn = -1;    // its position in the result, -1 when there is none
    QString checksum;
    QList<Row> rows;
};

struct StoredValues::Source {
    QString name;
    platform::Connection* connection = nullptr;
    bool sqlite = false;
    QString path;  // a file, when connection is null
    QList<Table> tables;
    QStringList lines;
};

namespace {

QStringList tableNames(platform::Connection& c, bool sqlite) {
    platform::Recordset rs;
    rs.open(sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                    "ORDER BY name")
                   : QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                    "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
            c);
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.field(0).toString();
    return out;
}

// The column the database numbers itself: MariaDB's auto_increment one,
// SQLite's INTEGER PRIMARY KEY.
QString selfNumbered(platform::Connection& c, bool sqlite, const QString& table) {
    platform::Recordset rs;
    if (sqlite) {
        rs.open(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table), c);
        for (; !rs.eof(); rs.moveNext())
            if (rs.field("pk").toString() == QLatin1String("1") &&
                rs.field("type").toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                return rs.field("name").toString();
        return {};
    }
    rs.open(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_NAME = ? AND EXTRA LIKE '%auto_increment%'"),
            c, {table});
    return rs.eof() ? QString() : rs.field(0).toString();
}

QString quotedName(const QString& name, bool sqlite) {
    return sqlite ? QLatin1Char('"') + name + QLatin1Char('"') : QLatin1Char('`') + name + QLatin1Char('`');
}

QHash<QString, QString> checksums(platform::Connection& c, const QStringList& tables) {
    QHash<QString, QString> out;
    if (tables.isEmpty())
        return out;
    QStringList quoted;
    for (const QString& t : tables)
        quoted << quotedName(t, false);
    platform::Recordset rs;
    rs.open(QStringLiteral("CHECKSUM TABLE ") + quoted.join(QStringLiteral(", ")), c);
    for (; !rs.eof(); rs.moveNext())
        out.insert(rs.field(0).toString().section(QLatin1Char('.'), -1).toLower(), rs.field(1).toString());
    return out;
}

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    return QString(utf8(f.readAll())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString shown(const QString& value) { return value == kNull ? QStringLiteral("NULL") : value; }

}  // namespace

namespace {

void readRows(platform::Connection& c, bool sqlite, StoredValues::Table& t) {
    platform::Recordset rs;
    rs.open(QStringLiteral("SELECT * FROM ") + quotedName(t.name, sqlite), c);
    t.rows.clear();
    t.columns.clear();
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (i != t.idColumn)
            t.columns << rs.fieldName(i);
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const platform::Value v = rs.field(i);
            if (i == t.idColumn)
                row.id = v.toString();
            else
                row.values << (v.isNull() ? kNull : v.toString());
        }
        t.rows << row;
    }
}

}  // namespace

StoredValues::StoredValues() = default;

StoredValues::~StoredValues() { qDeleteAll(sources_); }

void StoredValues::watch(platform::Connection& connection, const QString& name) {
    auto* s = new Source;
    s->name = name;
    s->connection = &connection;
    s->sqlite = connection.connectionString().contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    const QStringList names = tableNames(connection, s->sqlite);
    const QHash<QString, QString> sums = s->sqlite ? QHash<QString, QString>() : checksums(connection, names);
    for (const QString& n : names) {
        Table t;
        t.name = n;
        const QString idName = selfNumbered(connection, s->sqlite, n);
        platform::Recordset probe;
        probe.open(QStringLiteral("SELECT * FROM ") + quotedName(n, s->sqlite) + QStringLiteral(" WHERE 1 = 0"),
                   connection);
        for (int i = 0; i < probe.fieldCount(); ++i)
            if (!idName.isEmpty() && probe.fieldName(i).compare(idName, Qt::CaseInsensitive) == 0)
                t.idColumn = i;
        t.checksum = sums.value(n.toLower());
        readRows(connection, s->sqlite, t);
        s->tables << t;
    }
    sources_ << s;
}

void StoredValues::watchFile(const QString& path) {
    auto* s = new Source;
    s->name = path.section(QLatin1Char('/'), -1);
    s->path = path;
    s->lines = fileLines(path);
    sources_ << s;
}

QStringList StoredValues::takeNew() {
    QStringList added;
    for (Source* s : sources_) {
        if (!s->connection) {
            const QStringList now = fileLines(s->path);
            QStringList before = s->lines;
            for (const QString& line : now) {
                if (before.removeOne(line))
                    continue;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                added << s->name + QStringLiteral(": ") + (eq < 0 ? line : line.mid(eq + 1));
            }
            s->lines = now;
            continue;
        }
        QStringList names;
        for (const Table& t : s->tables)
            names << t.name;
        const QHash<QString, QString> sums = s->sqlite ? QHash<QString, QString>() : checksums(*s->connection, names);
        for (Table& t : s->tables) {
            const QString sum = sums.value(t.name.toLower());
            if (!s->sqlite && sum == t.checksum)
                continue;
            t.checksum = sum;
            const QList<Row> before = t.rows;
            readRows(*s->connection, s->sqlite, t);
            QHash<QString, int> left;
            QHash<QString, const Row*> byId;
            for (const Row& r : before) {
                ++left[r.key()];
                if (!r.id.isEmpty())
                    byId.insert(r.id, &r);
            }
            const QString where = s->name + QLatin1Char('.') + t.name + QLatin1Char('.');
            for (const Row& r : t.rows) {
                int& n = left[r.key()];
                if (n > 0) {
                    --n;
                    continue;
                }
                // A row changed in place names only what changed in it.
                const Row* old = r.id.isEmpty() ? nullptr : byId.value(r.id);
                for (int i = 0; i < r.values.size(); ++i) {
                    const QString& v = r.values[i];
                    if (old && i < old->values.size() && old->values[i] == v)
                        continue;
                    if (!old && (v == kNull || v.isEmpty()))
                        continue;
                    added << where + t.columns.value(i) + QStringLiteral(": ") + shown(v);
                }
            }
        }
    }
    return added;
}

QStringList StoredValues::valuesOf(const QStringList& added) {
    QStringList out;
    for (const QString& a : added)
        out << a.section(QStringLiteral(": "), 1);
    return out;
}

}  // namespace testsupport
