#pragma once
#include "common/typednumber.h"

#include <QString>

namespace platform {
class Grid;
}

// The one reading of an acuity, in every program: what a person types into
// an acuity cell, and what a stored acuity is graded by. An acuity is
// written in one of two notations, the program's slModel: 0 the five-point
// logarithmic one (4.9, 5.0), any other value the decimal one (0.8, 1.0).
// Each holds the acuities from 0 to its largest, 5.3 and 2.0; after a "+"
// an acuity may carry the whole number of letters of the next line it adds
// ("4.9+2", "5.0+").
namespace common {

// The largest acuity the notation holds.
double largestAcuity(int slModel);
// The acuities the notation holds, in the words a refusal ends with.
QString acuityRangeText(int slModel);

// A typed acuity read by its notation: the stored spelling (the number's and
// the lines' spellings joined by "+"), or refused whole with the message
// that names it: a text that is no acuity ("4,3", "4.9+x", "+1.50D"), a
// negative one, and one larger than the notation holds ("43" for 4.3, "4.3"
// in the decimal notation). An empty entry is taken (not measured).
TypedNumber readTypedAcuity(const QString& typed, int slModel);

// The number of a stored acuity, as graders read it: "＋" taken as "+",
// blanks removed, everything from the first "+" on dropped ("4.9+2" is
// 4.9). This text is also what a report shows of the acuity.
QString acuityNumberText(const QString& acuity);

// A stored acuity as its grade is judged. A value stored in one notation
// may be read in the other after the switch: one larger than the notation
// in force holds, or negative, gets no grade (held false); it is marked
// with acuityNotHeldMark() where its grade would stand.
// An acuity of 0 (or a text that is no number) is no measurement: it gets
// no grade, no 近视 and no 正常 anywhere, as an empty one (measured false).
struct StoredAcuity {
    double value = 0;  // the number; 0 for a text that is no number
    bool held = true;
    bool measured = false;  // above 0
};
StoredAcuity readStoredAcuity(const QString& acuity, int slModel);

// The notation's name as staff know it: "对数值" (five-point, slModel 0) or
// "非对数值" (decimal).
QString acuityNotationName(int slModel);
// What follows a stored acuity shown beside acuities of the other notation,
// so that "1.2" taken in the decimal one reads "1.2（非对数值）".
QString acuityNotationMark(int slModel);

// A stored acuity keeps the notation it was taken in (checkbodysjtab's
// iSLModel beside its value) and is rated in that one, whatever the setting
// says now. The notation as it is stored: 0 five-point, 1 decimal.
int storedNotationOf(int slModel);
// The notation of a stored acuity from its stored notation (the column's
// text): a row without one (written by a program of before) is read in the
// notation in force.
int storedAcuityNotation(const QString& stored, int inForce);
// What follows an acuity shown among the values of the notation in force:
// the mark of its own notation (acuityNotationMark) when that is the other
// one, else nothing.
QString acuityNotationMarkBeside(int taken, int inForce);

// What stands in place of the grade of a stored acuity that the notation in
// force does not hold.
QString acuityNotHeldMark();

// A grid column of grades widened, when a cell of it shows the mark or ends
// with a notation's mark, as far as the text needs: a nurse reads it whole.
// Other texts change nothing.
void fitAcuityMark(platform::Grid* grid, int column, const QString& shown);

}  // namespace common
