#pragma once
#include <QString>

namespace nutrition {

// The feeding guide for infants under one year that the program uses while
// vanto's appParamTab holds none (or an empty one): 44 lines, each ending
// with CR LF.
QString defaultAge0Guide();

}  // namespace nutrition
