#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Connection;
}

namespace testsupport {

// What a program has stored: the rows of every table of its databases (vanto
// on MariaDB, a local SQLite file) and the values of files it writes (the
// per-user settings, INI files), watched for what a step of a test adds. A
// row whose values are all as they were (a check-up saved again, its rows
// deleted and inserted under new ids) adds nothing: the columns the
// database numbers itself are left out.
class StoredValues {
public:
    StoredValues();
    ~StoredValues();
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;

    // Every table of the connection's database, as it stands now. name is
    // how values from it are named ("vanto", "local").
    void watch(platform::Connection& connection, const QString& name);
    // A text file of "key=value" lines (an INI file) or any lines, as it
    // stands now (a missing file is empty).
    void watchFile(const QString& path);

    // The values added since the last call (or since they were first
    // watched), each as "where: value" with where the table and column
    // ("vanto.childsjtab.sFHeight") or the file and key; the watch then
    // stands at what is stored now.
    QStringList takeNew();
    // The bare values of such a list.
    static QStringList valuesOf(const QStringList& added);
    // Whether the column of such a value ("local.checkTab.lHeight: 106.0")
    // keeps numbers, which the database spells itself (a REAL's 106 reads
    // "106.0"); not a text column, nor a file.
    bool holdsNumbers(const QString& added) const;

    // What is kept of a table and of a watched database or file.
    struct Table;
    struct Source;

private:
    QList<Source*> sources_;
};

}  // namespace testsupport
