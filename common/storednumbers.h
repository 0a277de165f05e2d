#pragma once
#include "platform/db/value.h"

#include <QString>

#include <optional>

namespace common {

// A whole number read from a stored row that a program sizes, counts,
// indexes or chooses by (a number of grades, a month, a standard): the
// number, read as toInt reads a stored number, when it lies from lowest to
// highest. Any other value (a count of 1234567890, a month of -1, a number
// too large for any whole number, a text that is no number) is not used: it is noted with its table, its row and column, and the
// caller leaves it out; reportUnusableValues shows the notes. NULL and an
// empty text are no value: nullopt, and nothing is noted.
std::optional<int> usableWholeNumber(const platform::Value& value, int lowest, int highest, const QString& table,
                                     const QString& row, const QString& column);

// The oldest age, in completed months, that a stored age setting may name
// (a check-up age, a vaccination's due month): 18 years, older than any
// child the clinics look after. A negative month lies before the birth; a
// larger one names no child's age, and a month of 2147483647 puts a due date
// 178 million years away.
inline constexpr int kMostMonthsOfAge = 18 * 12;

// usableWholeNumber for an age in completed months, 0 to kMostMonthsOfAge.
std::optional<int> usableMonthOfAge(const platform::Value& value, const QString& table, const QString& row,
                                    const QString& column);

// Notes a stored value that a program cannot use, as usableWholeNumber notes
// one: its table, its row and column, the value, and what the place takes
// ("一个不小于0的数"). The caller leaves the value out.
void noteUnusableValue(const QString& value, const QString& table, const QString& row, const QString& column,
                       const QString& takes);

// What stands in place of the rating or grade of a stored measurement that no
// reading takes ("92,5cm", "abc"): it is rated nothing, and the mark says why.
QString unusableValueMark();

// The values noted since the last call, shown in one error window (without
// the repair button: the tables are sound, a value in them is what the
// program cannot use), and then forgotten. Nothing is shown when none was
// noted.
void reportUnusableValues(const QString& procName, const QString& moduleName);

}  // namespace common
