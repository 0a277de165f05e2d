/*
 * Keeps a reading of database tables and text files and tells what was added since. watch() and
 * watchFile() take the first reading, one Source for a database or file; takeNew() reads again,
 * compares and leaves the new reading as the base of the next call. Rows come in through
 * readRows(), which needs the table's name and idColumn set first. MariaDB tables are read again
 * only when their checksum changed, SQLite tables at each call. valuesOf() and holdsNumbers() take
 * the lines of takeNew() apart again.
 */
#include "testsupport/storedvalues.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace testsupport {

namespace {

// One row as read: the database's own number of it (empty when the table
// has none) and the other columns' values, NULL told apart from "".
struct Row {
    QString id;
    QStringList values;
    // The separator keeps different rows apart: "a", "bc" and "ab", "c" would both join to "abc"
    // without it.
    QString key() const { return values.join(QChar(0x1f)); }
};

// Stands for NULL in Row::values. The leading control character sets it apart from a stored text
// "NULL"; shown() turns it into that word for the output.
const QString kNull = QStringLiteral("\x01NULL");

}  // namespace

struct StoredValues::Table {
    QString name;
    QStringList columns;          // the columns read, the self-numbered one left out
    QSet<QString> numberColumns;  // those that keep numbers, in lower case
    int idColumn = -1;            // its position in the result, -1 when there is none
    // The CHECKSUM TABLE result at the last reading; stays empty for SQLite.
    QString checksum;
    QList<Row> rows;
};

struct StoredValues::Source {
    QString name;
    // Not owned: the connection must outlive the watch, since takeNew() reads through it again.
    // Null marks a file.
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
        // SQLite numbers a row itself only under a key of one INTEGER column;
        // a key of several columns (sex and age) numbers nothing.
        rs.open(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table), c);
        QString column;
        int keyColumns = 0;
        for (; !rs.eof(); rs.moveNext()) {
            // "pk" is the column's place in the primary key, counted from 1, and 0 for a column
            // outside it.
            if (rs.field("pk").toString() == QLatin1String("0"))
                continue;
            ++keyColumns;
            if (rs.field("type").toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                column = rs.field("name").toString();
        }
        return keyColumns == 1 ? column : QString();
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
    // CHECKSUM TABLE without a table name is a syntax error, so an empty database asks nothing.
    if (tables.isEmpty())
        return out;
    QStringList quoted;
    for (const QString& t : tables)
        quoted << quotedName(t, false);
    platform::Recordset rs;
    rs.open(QStringLiteral("CHECKSUM TABLE ") + quoted.join(QStringLiteral(", ")), c);
    // The server names a table with its database: "vanto.childsjtab" is kept under "childsjtab".
    // Lower case here and in the lookups makes the match independent of how the server spells
    // names.
    for (; !rs.eof(); rs.moveNext())
        out.insert(rs.field(0).toString().section(QLatin1Char('.'), -1).toLower(), rs.field(1).toString());
    return out;
}

// A file that cannot be opened gives no lines, so when it appears later its lines all count as
// added.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    return QString(utf8(f.readAll())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString shown(const QString& value) { return value == kNull ? QStringLiteral("NULL") : value; }

// The columns of the table that keep numbers: SQLite's of INTEGER, REAL or
// NUMERIC affinity (by the rules of its declared type), MariaDB's of a
// numeric type.
QSet<QString> numberColumns(platform::Connection& c, bool sqlite, const QString& table) {
    QSet<QString> out;
    platform::Recordset rs;
    if (sqlite) {
        rs.open(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table), c);
        for (; !rs.eof(); rs.moveNext()) {
            const QString type = rs.field("type").toString().toUpper();
            const bool text = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                              type.contains(QLatin1String("TEXT"));
            // A column declared without a type has BLOB affinity in SQLite, so it does not count
            // as a number.
            const bool blob = type.isEmpty() || type.contains(QLatin1String("BLOB"));
            // "INT" is tested first, as in SQLite's own rules, and wins over the text names.
            // "VARCHAR(50)" holds "CHAR" and is left out; "DECIMAL(5,1)" matches none of the names
            // and is taken as a number.
            if (type.contains(QLatin1String("INT")) || (!text && !blob))
                out.insert(rs.field("name").toString().toLower());
        }
        return out;
    }
    rs.open(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_NAME = ? AND DATA_TYPE IN ('tinyint', 'smallint', 'mediumint', 'int', "
                           "'bigint', 'decimal', 'float', 'double')"),
            c, {table});
    for (; !rs.eof(); rs.moveNext())
        out.insert(rs.field(0).toString().toLower());
    return out;
}

}  // namespace

namespace {

// Replaces the table's rows and columns with what is stored now. The numbering column is skipped
// in both lists, so values[i] of a row belongs to columns[i]: with idColumn 0, the result's field
// 1 becomes entry 0 in both.
void readRows(platform::Connection& c, bool sqlite, StoredValues::Table& t) {
    t.numberColumns = numberColumns(c, sqlite, t.name);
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

// Deletes the sources here, where Source is a complete type; the header only declares it.
StoredValues::~StoredValues() { qDeleteAll(sources_); }

// The list of tables is fixed here: takeNew() goes through these tables and does not look for ones
// made later.
void StoredValues::watch(platform::Connection& connection, const QString& name) {
    auto* s = new Source;
    s->name = name;
    s->connection = &connection;
    // The driver is told by the connection string; whatever does not name SQLite is handled as
    // MariaDB.
    s->sqlite = connection.connectionString().contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    const QStringList names = tableNames(connection, s->sqlite);
    // Taken before the rows are read. A change that falls between the two leaves an old checksum
    // beside newer rows, which costs one more reading in takeNew(); the other order could hide the
    // change.
    const QHash<QString, QString> sums = s->sqlite ? QHash<QString, QString>() : checksums(connection, names);
    for (const QString& n : names) {
        Table t;
        t.name = n;
        const QString idName = selfNumbered(connection, s->sqlite, n);
        platform::Recordset probe;
        // A condition that no row meets gives the column names without reading data. The position
        // of the numbering column must be known before readRows().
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

namespace {

// A value of an INI file as it was stored: QSettings writes one that holds a
// comma (a list separator to it) between double quotes, with its quotes and
// backslashes escaped.
QString iniValue(const QString& written) {
    // Text without a quote at both ends was not quoted by QSettings and goes back unchanged.
    if (written.size() < 2 || !written.startsWith(u'"') || !written.endsWith(u'"'))
        return written;
    QString value;
    for (qsizetype i = 1; i + 1 < written.size(); ++i) {
        // A backslash is dropped and the character after it kept, unless that character is the
        // closing quote. So "a\"b" between its quotes gives a"b.
        if (written[i] == u'\\' && i + 2 < written.size())
            ++i;
        value += written[i];
    }
    return value;
}

}  // namespace

void StoredValues::watchFile(const QString& path) {
    auto* s = new Source;
    // The last part of the path names the file in the output: "/tmp/app/program.ini" becomes
    // "program.ini".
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
                // Takes one equal line out of the old ones for a line found now, so order does not
                // matter but number does: a line that stood once and now stands twice is reported
                // once.
                if (before.removeOne(line))
                    continue;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                // "name = abc" in program.ini becomes "program.ini name: abc"; a line without "=",
                // such as a section's heading, follows the file's name whole.
                added << (eq < 0 ? s->name + QStringLiteral(": ") + line
                                 : s->name + QLatin1Char(' ') + line.left(eq).trimmed() + QStringLiteral(": ") +
                                       iniValue(line.mid(eq + 1).trimmed()));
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
            // An equal checksum means unchanged contents, and the table is not read. SQLite has no
            // checksum here and goes on to the comparison.
            if (!s->sqlite && sum == t.checksum)
                continue;
            t.checksum = sum;
            // The old rows must be held through the comparison: readRows() clears t.rows, and byId
            // points into this copy.
            const QList<Row> before = t.rows;
            readRows(*s->connection, s->sqlite, t);
            QSet<QString> idsNow;
            for (const Row& r : t.rows)
                if (!r.id.isEmpty())
                    idsNow.insert(r.id);
            // A row still there under its number is that row, changed or not;
            // the rows whose numbers went may come back under new ones as
            // they were (deleted and inserted again), which adds nothing.
            QHash<QString, int> left;
            // Old rows by number, for those whose number is still in the table. The others, and
            // rows of tables without a numbering column, are counted in left by their values, so
            // that equal rows are matched one for one.
            QHash<QString, const Row*> byId;
            for (const Row& r : before) {
                if (!r.id.isEmpty() && idsNow.contains(r.id))
                    byId.insert(r.id, &r);
                else
                    ++left[r.key()];
            }
            const QString where = s->name + QLatin1Char('.') + t.name + QLatin1Char('.');
            for (const Row& r : t.rows) {
                const Row* old = r.id.isEmpty() ? nullptr : byId.value(r.id);
                if (old && old->values == r.values)
                    continue;
                if (!old) {
                    // A key not met before starts at 0 and falls through as new. With two equal
                    // old rows gone and three such rows now, two use up the count and the third is
                    // reported.
                    int& n = left[r.key()];
                    if (n > 0) {
                        --n;
                        continue;
                    }
                }
                // A row changed in place names only what changed in it.
                for (int i = 0; i < r.values.size(); ++i) {
                    const QString& v = r.values[i];
                    // When only the height goes from 106.0 to 107.0 in a row that kept its number,
                    // one line comes out, for the height.
                    if (old && i < old->values.size() && old->values[i] == v)
                        continue;
                    // In a new row a NULL or empty value says nothing was entered and is left out.
                    // In a row changed in place it is reported, since something was there before.
                    if (!old && (v == kNull || v.isEmpty()))
                        continue;
                    added << where + t.columns.value(i) + QStringLiteral(": ") + shown(v);
                }
            }
        }
    }
    return added;
}

// Needs a line as takeNew() writes it, and the source still in sources_. The column is looked up
// in lower case, as numberColumns() keeps it; an unknown source or table gives false.
bool StoredValues::holdsNumbers(const QString& added) const {
    // "source.table.column"; a file's values name no table.
    const QStringList where = added.section(QStringLiteral(": "), 0, 0).split(QLatin1Char('.'));
    if (where.size() != 3)
        return false;
    for (const Source* s : sources_)
        if (s->connection && s->name == where[0])
            for (const Table& t : s->tables)
                if (t.name == where[1])
                    return t.numberColumns.contains(where[2].toLower());
    return false;
}

QStringList StoredValues::valuesOf(const QStringList& added) {
    QStringList out;
    for (const QString& a : added)
        out << a.section(QStringLiteral(": "), 1);
    // Cuts at the first ": " only, so a value that holds one itself stays whole: "vanto.t.c: a: b"
    // gives "a: b".
    return out;
}

}  // namespace testsupport
