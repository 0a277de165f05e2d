#pragma once
#include <QString>
#include <QVariant>

// The arithmetic of the diet analysis.
namespace nutrition {

// One operation on two loosely typed values: op 1 adds, 2 subtracts, 3
// multiplies, 4 divides (0 when b is 0); any other op gives 0. An operand
// that does not read as a number counts 0. decimals -1 returns the result
// as computed; 0..4 round it to that many decimals (halves away from zero on
// its 15-digit decimal value), any other value to a whole number.
double calc(const QVariant& a, const QVariant& b, int op, int decimals);

// The deduction, at most maxScore, for a value outside [low, high]: the
// distance from the nearer bound relative to it, times maxScore; 2 decimals.
// high 0 means no upper bound; a bound of 0 never deducts.
double rangeScore(double maxScore, double low, double high, double value);

// The food groups of the analysis, in the order of the energy table.
enum class DietGroup { Cereal, Bean, VegetableFruit, Animal, Other };

// The group of a food by its class code (iFoodClass as text): beans first
// (3.., 402), then animal foods (8.., 9.., 10xx, 11xx, 12xx), cereals (1xx,
// 1502), vegetables and fruit (2xx, 4xx, 6xx), everything else other.
DietGroup dietFoodGroup(const QString& classCode);

}  // namespace nutrition
