#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// What a test saw, as a table for a person to read beside what it checks:
// printed on the test's output when the table goes, a line a row. A cell is
// written as it stood, except that an empty text, or one with a blank at
// either end, is written between double quotes, "|" as "\|" and a line
// break as "\n".
class SeenTable {
public:
    SeenTable(QString title, QStringList headers);
    ~SeenTable();
    SeenTable(const SeenTable&) = delete;
    SeenTable& operator=(const SeenTable&) = delete;

    void add(const QStringList& cells);
    // The lines printed: the title, the header row, its rule and the rows.
    QStringList lines() const;

private:
    QString title_;
    QStringList headers_;
    std::vector<QStringList> rows_;
};

}  // namespace testsupport
