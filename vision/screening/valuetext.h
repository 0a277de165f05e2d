#pragma once
#include "platform/grid/grid.h"

#include <QString>

#include <optional>

// How a typed check value is taken and stored: the same for a session's
// results and a walk-in screening, so that graders and reports read both
// alike.
namespace vision {

// The typed text as stored: blanks removed; full-width minus, plus, digits
// and the full stops 。 、 ． made their ASCII forms; every letter d, of
// either case and width, written "d" (graders and reports drop it ignoring
// case, the stored form is one spelling); for the items 1 and 2 every comma
// removed too.
QString normaliseValueText(const QString& text, int itemId);

// normaliseValueText, and for a choice item of the catalogue whose option
// name equals the text ignoring case (the first such option), that option's
// start number in its shortest form (2, 0.5); a text that names no option is
// stored as normalised.
QString storedItemValue(const QString& text, int itemId);

// Why a value typed for the item is not taken, in the words staff read;
// nothing when it is. An acuity (items 12, 11), sphere (131, 129) or
// cylinder (132, 130) is taken when the text its grader reads from it (its
// stored spelling, cleaned as the grader cleans it) is a plain number, its
// sign kept: what a number cell takes, so that a comma, an exponent or a
// second point is never read otherwise than it was meant (the graders read
// "4,3" as 43). What the cleaning drops of a sphere or cylinder may not
// stand between its digits: a "+" in front and the letter d at the end.
// An acuity must also be one that the notation holds: 0 to 5.3 in the
// five-point one (slModel 0), 0 to 2.0 in the decimal one. An empty value
// (not measured) and the values of other items are taken.
std::optional<QString> valueRefusal(int itemId, const QString& text, int slModel);

// The entry rule of a grid cell that takes the item's values, judging an
// entry in the notation in force when it ends; empty for an item whose
// values are no numbers.
platform::Grid::EntryRule valueEntryRule(int itemId);

}  // namespace vision
