#pragma once
#include "common/typednumber.h"
#include "platform/ui/entryrule.h"

#include <QString>

#include <functional>

class QLineEdit;

namespace platform {
class Grid;
}

// The places where staff type a number take it by the one reading of
// typednumber.h: a grid cell or column, a box of a form.
namespace common {

// The entry rule of a place that takes a number of the kind: taken in its
// stored spelling (readTypedNumber's text), refused whole with the message
// that names it; full-width digits, points and signs show as ASCII while
// they are typed. An empty entry is taken (no value given).
platform::ui::EntryRule numberEntryRule(NumberKind kind = kNonNegativeNumber);
// The same for a place whose numbers have a syntax on top of the reading (an
// acuity with the lines it adds): read gives the stored spelling or the
// refusal.
platform::ui::EntryRule numberEntryRule(std::function<TypedNumber(const QString&)> read);

// A grid column whose cells take a number of the kind.
void setNumberColumn(platform::Grid* grid, int c, NumberKind kind = kNonNegativeNumber);
// A box that takes a number of the kind.
void setNumberBox(QLineEdit* box, NumberKind kind = kNonNegativeNumber);

}  // namespace common
