#pragma once
#include "common/typednumber.h"

#include <QString>

class QLineEdit;

// A text box of a window that takes a number (a height, a share, a margin),
// read by the one rule of typed numbers when the action that uses it runs.
namespace common {

// The box's text read by readTypedNumber with its kind. Taken, the box
// shows the number's stored spelling ("９２．５ " becomes "92.5"), so that
// what it shows is what is stored and printed. Refused, one message names
// the box and the entry and says why ("身高“92,5”不是一个数字，没有填入。…"),
// followed by `after` when given; the box takes the focus with its text
// selected, keeps what was typed, and the caller stores nothing.
TypedNumber readNumberBox(QLineEdit* box, const QString& name, NumberKind kind = kNonNegativeNumber,
                          const QString& after = QString());

}  // namespace common
