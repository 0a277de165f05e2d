/*
 * Turns loosely typed values into rounded arithmetic, range deductions and food groups, and holds
 * no state, so a result depends on the arguments alone.
 */
#include "nutrition/diet/dietcalc.h"

#include "common/values.h"
#include "nutrition/core/modPub.h"

namespace nutrition {

double calc(const QVariant& a, const QVariant& b, int op, int decimals) {
    const double x = toDouble(a), y = toDouble(b);
    double result = 0;
    switch (op) {
    case 1: result = x + y; break;
    case 2: result = x - y; break;
    case 3: result = x * y; break;
    case 4: result = y == 0 ? 0 : x / y; break;
    default: break;
    }
    // This test must precede the range check, which would turn -1 into 0 and round the result.
    if (decimals == -1)
        return result;
    if (decimals < 0 || decimals > 4)
        decimals = 0;
    return toDouble(common::formatFixed(result, decimals));
}

double rangeScore(double maxScore, double low, double high, double value) {
    double difference = 0, base = 0;
    if (value < low) {
        difference = low - value;
        base = low;
    } else if (high != 0 && value > high) {
        difference = value - high;
        base = high;
    }
    double deduction = 0;
    // A value of 42 against 30 to 35 with maxScore 10 gives 7 * 10 / 35 = 2; base > 0 keeps the
    // division off zero.
    if (difference > 0 && base > 0)
        deduction = std::min(difference * maxScore / base, maxScore);
    return toDouble(common::formatFixed(deduction, 2));
}

DietGroup dietFoodGroup(const QString& code) {
    const QChar first = code.isEmpty() ? QChar() : code.at(0);
    // 402 (fresh beans) and 1502 are compared as numbers, as the codes are.
    const double number = toDouble(code);
    // Beans come first because 402 would otherwise fall to the 4xx vegetables below.
    if (first == u'3' || number == 402)
        return DietGroup::Bean;
    if (first == u'8' || first == u'9' ||
        (code.size() == 4 && (code.startsWith(QLatin1String("10")) || code.startsWith(QLatin1String("11")) ||
                              code.startsWith(QLatin1String("12")))))
        return DietGroup::Animal;
    // The length matters: 110 is a cereal, while 1101 has already matched as an animal food.
    if ((code.size() == 3 && first == u'1') || number == 1502)
        return DietGroup::Cereal;
    if (code.size() == 3 && (first == u'2' || first == u'4' || first == u'6'))
        return DietGroup::VegetableFruit;
    return DietGroup::Other;
}

}  // namespace nutrition
