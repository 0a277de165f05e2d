#pragma once
// The stored values that a program must bear: every numeric column of the
// tables named holding one extreme of its type, or every text column in
// which a number is kept holding a number too long for any.
#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

namespace testsupport {

enum class Extreme { Highest, Lowest, Zero, MinusOne, LongText };

// "INT max", "INT min", "0", "-1", "300-character text".
QString extremeName(Extreme e);

// The number of 300 digits a LongText extreme stores.
QString longNumberText();

// Sets every numeric column of the tables (of the MariaDB database db is
// connected to: each test has one of its own) to the
// extreme of its type (the largest and smallest of a TINYINT, SMALLINT, INT,
// BIGINT, signed or not, and of a DOUBLE; 0; -1, or 0 for an unsigned
// column), each row, leaving out the columns of a primary or unique key
// (the rows stay the rows they were). LongText sets the text columns named
// in textNumbers ("table.column") to longNumberText(), cut to the column's
// length where it is shorter. The columns of links ("table.column": a row's
// parent, the row of another table it belongs to) are left as they are, so
// that the program still reaches the rows and reads their values. Returns
// what it set, one line a column.
QStringList setExtremes(platform::Connection& db, const QStringList& tables, Extreme e,
                        const QStringList& textNumbers = {}, const QStringList& links = {});

// The same on a SQLite file: INTEGER columns take the 64-bit extremes' 32-bit
// ones (the programs read them as INT), REAL columns those of a double.
QStringList setExtremesSqlite(platform::Connection& db, const QStringList& tables, Extreme e,
                              const QStringList& textNumbers = {}, const QStringList& links = {});

}  // namespace testsupport
