#pragma once
#include <QHash>
#include <QString>

namespace clinic::pageengine {

// The table and column names of the connected database, read once per
// connection. Names from the definitions go into statements only through
// here: checked against the database's own names and quoted. A name the
// database does not have raises an error as the server would.
class SchemaNames {
public:
    // "`table`" as the database spells it.
    QString table(const QString& name);
    // "`column`" of that table.
    QString column(const QString& table, const QString& column);
    // True when the column holds numbers (integer, decimal or floating).
    bool isNumeric(const QString& table, const QString& column);
    // The characters a CHAR or VARCHAR column holds; 0 for other types.
    int textLength(const QString& table, const QString& column);

private:
    struct Column {
        QString name;
        bool numeric = false;
        int textLength = 0;
    };
    struct Table {
        QString name;
        QHash<QString, Column> columns;  // by lower-case name
    };
    const Table& findTable(const QString& name);
    const Column& findColumn(const QString& table, const QString& column);
    void load();
    bool current() const;

    QHash<QString, Table> tables_;  // by lower-case name
    const void* connection_ = nullptr;
    QString connectionString_;
};

// An identifier in backquotes.
QString quoteName(const QString& name);

}  // namespace clinic::pageengine
