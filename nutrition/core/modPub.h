#pragma once
#include "common/querystring.h"
#include "platform/db/value.h"

#include <QString>
#include <QVariant>

// nutrane's own number, pair and text rules. They differ from their
// namesakes in common/: a number text is read as it stands, a pair lookup
// never fails, and the food-name and width clean-ups exist only here.
namespace nutrition {

using common::paramPair;
using common::ParamPairs;

// A value that reads as a number exactly as it stands (sign, digits, an
// optional fraction and exponent; no blank, comma or full-width digit
// anywhere) is that number; anything else, a null included, is 0. These
// read values the program stored or wrote (the database's, a page's ids and
// codes); a number a person types is read by common::readTypedNumber, which
// refuses what is no number instead of reading it as 0.
//
// toInt: 0 < x < 0.5 gives 0, 0.5 <= x < 1 gives 1, anything else rounds to
// the nearest integer with a half going to the even neighbour (2.5 -> 2,
// -0.5 -> 0). The result is 32-bit, so record ids above 32767 convert; a
// value outside 32 bits throws AppError(errOverflow).
int toInt(const QString& text);
int toInt(const QVariant& value);
int toInt(const platform::Value& value);
int toInt(double value);
double toDouble(const QString& text);
double toDouble(const QVariant& value);
double toDouble(const platform::Value& value);

// "a=1&b=2": the pairs of a page link or tree key (common's rules: a part
// without "=" gives (part, ""), text after a second "=" is dropped, "" gives
// no pair).
ParamPairs parseQueryString(const QString& text);

// "a---1-+-b---2": pairs joined by "-+-", name and value by "---". The empty
// text gives one pair with an empty name and value; a part without "---"
// gives (part, ""); text after a second "---" is dropped.
ParamPairs parseDashedPairs(const QString& text);

// The value of the first pair of that name, ignoring case; "" when there is
// none, also for an empty list.
QString getParam(const ParamPairs& pairs, const QString& name);

// A food name for recipes and advice: brackets made round, digits removed,
// the first bracketed part and the first one after the first ")" removed
// wherever they occur when longer than 3 characters (brackets included). A
// ")" standing before its "(" leaves that part alone.
QString cleanFoodName(const QString& name);

// The full-width signs ， 。 （ ） － ； ！ ０..９ ＃ ＠ ？ as their ASCII signs;
// every other character (the full-width full stop ． among them) stays.
QString toHalfWidth(const QString& text);

// Stores one parameter row of the local appParamTab (key and value bound),
// inserting it when the key (ignoring case) has none. Failures throw.
void saveAppParam(const QString& key, const QString& value);

// count random integers from low to high inclusive, joined by "," in the
// order drawn. count is first capped at high - low + 1 (the caller's
// variable receives the capped count); 0 or less gives "". With repeatFlag 0
// every number differs. The numbers come from the program's one generator
// (state().random), which tests seed.
QString randomNumbers(int low, int high, int& count, int repeatFlag);

}  // namespace nutrition
