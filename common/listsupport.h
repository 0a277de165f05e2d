#pragma once
#include "platform/db/value.h"

#include <QPageLayout>
#include <QString>

namespace platform {
class Grid;
}

// What the list windows of every program share: literal search patterns, the
// text of a stored date, printing a list and exporting it.
namespace common {

// The text matched literally by LIKE ... ESCAPE '|': typed "%" and "_" are
// characters of a name or card number, not wildcards.
QString likeLiteral(const QString& text);

// A date or date-and-time field as "yyyy-MM-dd"; empty for NULL or no date.
QString dateText(const platform::Value& value);

// The grid's printing in a print preview: margins of 1.2 cm, the title in
// Arial 20 points, the header row and every list row under it.
void printList(platform::Grid& grid, const QString& title, QPageLayout::Orientation orientation);

// The list in a new workbook shown by the desktop; says so when no workbook
// could be written (the export itself stays silent). Returns the file.
QString exportList(const platform::Grid& grid);

}  // namespace common
