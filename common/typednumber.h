#pragma once
#include <QString>

#include <optional>

// The one reading of a number that a person types: a grid cell, a box of a
// form, a field of a page. It never reads a text otherwise than it was
// meant: a comma (a slip for the point, or a thousands mark), an exponent,
// a second point or a unit are refused whole, never dropped or read past
// ("92,5" is not 925, "1e2" not 100, "92.5cm" not 0).
//
// Values read from the database or from pages stay with toDouble/toInt
// (values.h): they are stored spellings already.
namespace common {

// What a kind of place takes, its range among it: no place takes a number
// larger than what stores and reads it.
struct NumberKind {
    bool sign = false;      // a "-" or "+" in front (a sphere, a grade band's bound)
    bool fraction = true;   // one decimal point (not an age in months, a count)
    // The largest value taken; 0: what the reader of the kind holds (a whole
    // number an INT, as toInt reads it; a number with a fraction a double,
    // which keeps kDoubleDigits digits).
    double largest = 0;
    // The smallest value taken. A signed place: 0 means the least the reader
    // holds (an INT's least for a whole number). An unsigned place takes 0
    // and more, or from this value on when it is above 0 (a count of grades
    // from 1); its refusals of a smaller number name that value.
    double smallest = 0;
    // The characters of the text column a number is kept in; 0: no bound.
    int maxLength = 0;
};
inline constexpr NumberKind kNonNegativeNumber{false, true};
inline constexpr NumberKind kSignedNumber{true, true};
inline constexpr NumberKind kWholeNumber{false, false};
inline constexpr NumberKind kSignedWholeNumber{true, false};
// The digits a double keeps exactly: a number typed with more would be
// stored as another.
inline constexpr int kDoubleDigits = 15;

// The kind, taking no value above largest (a count that sizes what a
// program builds).
constexpr NumberKind upTo(NumberKind kind, double largest) {
    kind.largest = largest;
    return kind;
}
// The kind, taking no value below smallest.
constexpr NumberKind atLeast(NumberKind kind, double smallest) {
    kind.smallest = smallest;
    return kind;
}
// The kind, kept in a text column of that many characters.
constexpr NumberKind keptIn(NumberKind kind, int maxLength) {
    kind.maxLength = maxLength;
    return kind;
}

struct TypedNumber {
    // The stored spelling, the number's plain form: full-width digits,
    // points ("．", "。") and signs as ASCII, blanks and line ends before
    // and after removed, no leading zeros but one before the point, no point
    // at the end, no "+" where no sign goes; the digits after the point kept
    // ("092.50" is "92.50", ".5" "0.5", "14." "14"); empty for an entry that
    // is empty or blank.
    QString text;
    // Why the entry is not taken, naming it as the place shows it
    // (numberEntryText); then text is empty.
    std::optional<QString> refusal;

    bool taken() const { return !refusal; }
    // Taken and empty: no value given.
    bool isEmpty() const { return !refusal && text.isEmpty(); }
    // The number; 0 for an empty or refused entry.
    double value() const;
};

// The entry read by the rule of its kind of place, its range and length.
TypedNumber readTypedNumber(const QString& typed, NumberKind kind = kNonNegativeNumber);

// The plain form of a number text already read ("-" or "+", digits and at
// most one point): see TypedNumber::text. A sign is kept where the kind
// takes one, except on a zero.
QString plainNumberText(const QString& number, NumberKind kind = kSignedNumber);

// A part of a value that adds a syntax of its own around a number (an
// acuity's number and its lines, a sphere before its "d") read as a number
// that stands as it is: no blank around it, not empty; nothing otherwise.
std::optional<TypedNumber> readNumberPart(const QString& part, NumberKind kind);

// The entry as readTypedNumber reads it before it judges it, and as its
// refusal names it: full-width digits, points, signs and commas as ASCII,
// blanks and line ends before and after removed (a number pasted from a
// spreadsheet cell comes with its line end). A
// place whose values add a syntax of their own around a number (an acuity
// "4.9+2", a sphere "+1.50D") reads its parts from this.
QString numberEntryText(const QString& typed);

// The entry with full-width digits, points, signs and commas made ASCII,
// character for character (so a cursor keeps its place): what an editor shows while
// the entry is typed with a Chinese input method. Nothing else changes.
QString asciiNumberChars(QString typed);

}  // namespace common
