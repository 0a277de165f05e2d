#pragma once
#include <QString>

// How a typed check value is stored: the same for a session's results and a
// walk-in screening, so that graders and reports read both alike.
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

}  // namespace vision
