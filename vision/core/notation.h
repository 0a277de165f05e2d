#pragma once
#include "platform/db/value.h"

#include <QString>

// An acuity is kept with the notation it was taken in (common/acuity.h), and
// rated in that notation wherever it is read: a switch of the setting never
// re-rates what was stored. Where a stored acuity is shown among values of
// the notation in force (a list, a grid, a report), one of the other
// notation carries its notation's mark: "1.2（非对数值）".
namespace vision {

// The notation a setting value stands for: 0 the five-point one, 1 the
// decimal one (every value other than 0).
int acuityNotation(int slModel);
// The notation in force, as acuityNotation gives it.
int notationInForce();

// An acuity and the notation it was taken in.
struct NotedAcuity {
    QString value;
    int notation = 0;
};

// An acuity as it is shown: with its notation's mark when that is not the
// notation in force; an empty value stays empty.
QString shownAcuity(const QString& value, int notation);
// A shown or typed acuity back to its value and notation: a text ending in
// a notation's mark (blanks after it ignored) is of that notation, any other
// of the notation in force.
NotedAcuity notedAcuity(const QString& shown);

// The notation a stored row names (a column iSLModel...); the notation in
// force for a row that names none.
int storedNotation(const platform::Value& v);

}  // namespace vision
