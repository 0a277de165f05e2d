#pragma once
#include <QList>
#include <QMetaType>
#include <QString>

namespace common {

// One name/value pair of a page link, a tree node's key or a submitted form.
struct paramPair {
    QString name;
    QString value;

    friend bool operator==(const paramPair&, const paramPair&) = default;
};

// Pairs in the order parsed or added; names may repeat.
using ParamPairs = QList<paramPair>;

// The longest text parseQueryString reads (UTF-16 units): far beyond any link
// or tree node, and small enough that a page cannot make the program build
// pairs without end.
inline constexpr qsizetype maxQueryStringLength = 1 << 20;

// "a=1&b=&c": one pair per segment between "&" (empty segments included); the
// name is the text before the first "=", the value the text up to the next
// "=" (the rest is lost). Nothing is escaped or trimmed. "" gives no pair.
// A text longer than maxQueryStringLength throws AppError(errInvalidArgument).
ParamPairs parseQueryString(const QString& text);

// In every operation below names are compared ignoring case.

// The value of the first (firstMatch) or last pair of that name; "" when
// there is none. No pair at all throws AppError(errSubscript).
QString getParam(const ParamPairs& pairs, const QString& name, bool firstMatch);

// The index of the last pair: the number of pairs - 1, -1 for none.
int pairCount(const ParamPairs& pairs);

// Sets the first pair of that name, or appends (name, value). Changes pairs
// and returns it. No pair at all throws AppError(errSubscript).
ParamPairs& setParam(ParamPairs& pairs, const QString& name, const QString& value);

// Sets every source pair into the destination in the source's order (the
// first destination pair of a name takes the value, else the pair is
// appended). An empty destination becomes a copy of the source; an empty
// source leaves the destination as it is. Changes destination and returns it.
ParamPairs& mergeParams(ParamPairs& destination, const ParamPairs& source);

}  // namespace common

// Pairs travel in a QVariant to the procedures that take a whole form.
Q_DECLARE_METATYPE(common::paramPair)
