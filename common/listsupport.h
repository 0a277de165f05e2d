#pragma once
#include "platform/db/value.h"

#include <QPageLayout>
#include <QString>

#include <QList>
#include <utility>

namespace platform {
class Connection;
class Grid;
}

// What the list windows of every program share: literal search patterns, the
// text of a stored date, printing a list and exporting it.
namespace common {

// The text matched literally by LIKE ... ESCAPE '|': typed "%" and "_" are
// characters of a name or card number, not wildcards.
QString likeLiteral(const QString& text);

// A key of the texts of the columns (table, column) named: two texts have
// one key exactly when the server takes them for equal in a comparison of
// those columns. It is the server's own weight of the text (WEIGHT_STRING),
// padded to the columns' greatest length so that trailing blanks weigh as the
// collation says, less the padding at its end (the weight of the empty text
// padded to one character, a whole number of times), as hexadecimal text;
// NULL for NULL. None when the columns differ in collation or hold texts of
// no bounded length: then only the server's own comparison can tell.
struct ServerTextKey {
    int length = 0;  // the columns' greatest length; 0 for no key
    explicit operator bool() const { return length > 0; }
    // The SQL of the key of the text `expr`.
    QString of(const QString& expr) const;
};
ServerTextKey serverTextKey(platform::Connection& db, const QList<std::pair<QString, QString>>& columns);

// A date or date-and-time field as "yyyy-MM-dd"; empty for NULL or no date.
QString dateText(const platform::Value& value);

// The grid's printing in a print preview: margins of 1.2 cm, the title in
// Arial 20 points, the header row and every list row under it.
void printList(platform::Grid& grid, const QString& title, QPageLayout::Orientation orientation);

// The list in a new workbook shown by the desktop; says so when no workbook
// could be written (the export itself stays silent). Returns the file.
QString exportList(const platform::Grid& grid);

}  // namespace common
