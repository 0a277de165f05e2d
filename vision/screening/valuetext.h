#pragma once
#include "platform/grid/grid.h"

#include <QString>

#include <optional>

// How a typed check value is taken and stored: the same for a session's
// results and a walk-in screening, so that graders and reports read both
// alike.
namespace vision {

// The two acuity items, 12 (right eye) and 11 (left eye).
bool isAcuityItem(int id);

// The typed text as stored. An acuity (items 12, 11), sphere (131, 129),
// cylinder (132, 130) or number (height 1 and weight 2, and every item
// graded by numeric bands) that is taken is read by the one reader of typed
// numbers (common::readTypedNumber): full-width digits, signs and points as
// ASCII, blanks before and after removed, a sphere's or cylinder's letter d
// in lower case ("－１．２５Ｄ" is "-1.25d"). Any other text, and a value
// that is not taken, is stored with every blank removed, full-width minus,
// plus, digits and the stops 。 、 ． as ASCII and every letter d, of either
// case and width, written "d".
QString normaliseValueText(const QString& text, int itemId);

// normaliseValueText, and for a choice item of the catalogue whose option
// name equals the text ignoring case (the first such option), that option's
// start number in its shortest form (2, 0.5); a text that names no option is
// stored as normalised.
QString storedItemValue(const QString& text, int itemId);

// Why a value typed for the item is not taken, in the words staff read;
// nothing when it is. A number is what the number reader takes, 0 or more:
// a comma, an exponent, a second point, a unit or a blank between digits is
// never read otherwise than it was meant ("92,5" is not 925, "4,3" not 43).
// An acuity is such a number, perhaps followed by "+" and the letters it
// adds (4.9+2), and one that the notation holds: 0 to 5.3 in the five-point
// one (slModel 0), 0 to 2.0 in the decimal one; an acuity that carries a
// notation's mark (vision/core/notation.h) is read in that notation and
// keeps its mark. A sphere or cylinder is
// such a number with its sign, perhaps starting with "+" and ending in the
// letter d (+1.50D). An empty value (not measured) and the values of text
// and choice items are taken.
std::optional<QString> valueRefusal(int itemId, const QString& text, int slModel);

// The entry rule of a grid cell that takes the item's values, judging an
// entry in the notation in force when it ends: a value taken is kept in its
// stored spelling (normaliseValueText), one refused with valueRefusal's
// message. Empty for an item whose values are no numbers. The item's kind is
// the catalogue's when the rule is made.
platform::Grid::EntryRule valueEntryRule(int itemId);

}  // namespace vision
