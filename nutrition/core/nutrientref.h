#pragma once
#include "common/values.h"

#include <array>

namespace nutrition {

// Reference daily intakes of a child: energy (kcal), protein (g), 0, the fat
// share of energy from and to (per cent), 0, calcium, phosphorus, iron,
// zinc, magnesium (mg), vitamin A (μg), B1, B2, niacin, C and copper (mg).
using NutrientValues = std::array<double, 17>;
// [age band 0..15][sex: 0 girl, 1 boy]
using NutrientTable = std::array<std::array<NutrientValues, 2>, 16>;

extern const NutrientTable nutrientRefTable;

// The band of an age {years, months}: under one year 0 (0-5 months) or 1,
// a negative age too; then years + 1 up to 14 years (band 15) and 15 beyond.
int ageBand(const common::AgeArray& age);

}  // namespace nutrition
