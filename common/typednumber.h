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

// What a kind of place takes.
struct NumberKind {
    bool sign = false;      // a "-" or "+" in front (a sphere, a grade band's bound)
    bool fraction = true;   // one decimal point (not an age in months, a count)
};
inline constexpr NumberKind kNonNegativeNumber{false, true};
inline constexpr NumberKind kSignedNumber{true, true};
inline constexpr NumberKind kWholeNumber{false, false};
inline constexpr NumberKind kSignedWholeNumber{true, false};

struct TypedNumber {
    // The stored spelling: full-width digits, points ("．", "。") and signs
    // as ASCII, blanks before and after removed, nothing else changed
    // ("92.50" stays "92.50"); empty for an entry that is empty or blank.
    QString text;
    // Why the entry is not taken, naming it as typed; then text is empty.
    std::optional<QString> refusal;

    bool taken() const { return !refusal; }
    // Taken and empty: no value given.
    bool isEmpty() const { return !refusal && text.isEmpty(); }
    // The number; 0 for an empty or refused entry.
    double value() const;
};

// The entry read by the rule of its kind of place.
TypedNumber readTypedNumber(const QString& typed, NumberKind kind = kNonNegativeNumber);

// The entry as readTypedNumber reads it before it judges it: full-width
// digits, points and signs as ASCII, blanks before and after removed. A
// place whose values add a syntax of their own around a number (an acuity
// "4.9+2", a sphere "+1.50D") reads its parts from this.
QString numberEntryText(const QString& typed);

// The entry with full-width digits, points and signs made ASCII, character
// for character (so a cursor keeps its place): what an editor shows while
// the entry is typed with a Chinese input method. Nothing else changes.
QString asciiNumberChars(QString typed);

}  // namespace common
