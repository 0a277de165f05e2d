#pragma once

namespace nutrition {

class frmSJ;

// Marks a measured trace element against its limits after a change of a
// cell of GridTJ: only the measured value (column 4) of a data row counts.
// The row's mark is cleared first, then "↑" is written when the upper limit
// is above 0 and the value above it, and "↓" when the lower limit is 0 or
// more and the value below it (so "↓" stands where both hold). The cells
// are read as the number cells they are (common::readTypedNumber): an empty limit
// tests nothing, and an empty value was not measured and is not marked.
void markElementOutOfRange(frmSJ& w, int row, int column);

// The height and weight boxes take their half-width form when they lose
// the focus (a Chinese input method types "９５。５").
void txtHeight_LostFocus(frmSJ& w);
void txtWeight_LostFocus(frmSJ& w);

// Makes tj_report the main window's guidance report and connects the
// element grid's changes and the two boxes' focus loss on every main window
// the start-up makes. Registering again changes nothing.
void registerGuidance();

}  // namespace nutrition
