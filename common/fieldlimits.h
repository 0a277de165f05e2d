#pragma once
#include "common/schema.h"
#include "common/typednumber.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;

namespace platform {
class Grid;
}

namespace common {

// The fields of the forms and the values that reach a store are held to the
// lengths of their columns (common/schema.h): the server's non-strict mode
// would cut a longer text without a word.

// The number a column of numbers takes, its range among it: a whole one
// within an INT's for an integer column; none for a column of another kind.
std::optional<NumberKind> columnNumberKind(const QString& table, const QString& column);

// Lets a field take what its column holds: no more characters than a text
// column holds (a longer entry refused whole with its message, no key
// dropped), and in a column of numbers a number read as typed numbers are
// (numberentry.h) within the column's range. A text column without a bound
// leaves the field as it is.
void limitToColumn(QLineEdit* field, const QString& table, const QString& column);
// A field where a number of the kind is typed: within the column's range
// for a column of numbers, no longer than a text column holds for one kept
// as text.
void limitToColumn(QLineEdit* field, const QString& table, const QString& column, NumberKind kind);
// An editable combo's text.
void limitToColumn(QComboBox* field, const QString& table, const QString& column);
// The cells of grid column c, as a field of that column.
void limitToColumn(platform::Grid* grid, int c, const QString& table, const QString& column);

// Shows a text in a limited field whole: a stored text longer than the field
// allows (from a database of an earlier layout) widens the field instead of
// being cut, and saving then refuses it with its message.
void showWhole(QLineEdit* field, const QString& text);
void showWhole(QComboBox* field, const QString& text);

// Characters as the server counts them: a character beyond the basic plane
// is one, not two.
int characterCount(const QString& text);

// One value on its way into a column, with the label the user knows it by.
struct ColumnValue {
    QString label;
    QString table;
    QString column;
    QString value;
};

// "“姓名”最多50个字，请改短后再保存！"
QString tooLongMessage(const QString& label, int length);

// The message refusing the first value longer than its column; empty when
// every value fits.
QString lengthProblem(const QList<ColumnValue>& values);

// Shows lengthProblem's message and returns false when a value does not fit.
bool checkLengths(const QList<ColumnValue>& values);

}  // namespace common
