#pragma once
#include "common/values.h"
#include "nutrition/core/nutrientref.h"

namespace nutrition {

// A child's daily energy (kcal) and protein, fat and carbohydrate (g).
struct DailyNeeds {
    double energy = 0;
    double protein = 0;
    double fat = 0;
    double carbohydrate = 0;
};

// The day's energy (kcal) as the recipes split it: fE the whole energy less
// the day's oil and sugar, fE_dw animal foods, fE_gl cereals, fE_sc
// vegetables, fE_sg fruit (these four split the whole energy), dYou grams of
// salad oil, fE_YouTang the energy of the oil and sugar.
struct RecipeTargets {
    double fE = 0;
    double fE_dw = 0;
    double fE_gl = 0;
    double fE_sc = 0;
    double fE_sg = 0;
    double dYou = 0;
    double fE_YouTang = 0;
};

// Fractions of the day's energy from animal foods, cereals, vegetables and
// fruit, summing to 1; the recipes take their lunch bean deduction by them.
struct EnergyShares {
    double animalEnergyShare = 0;
    double cerealEnergyShare = 0;
    double vegetableEnergyShare = 0;
    double fruitEnergyShare = 0;
};

struct NeedsInputs {
    common::AgeArray age{0, 0};
    int sex = 0;          // 1 boy, 0 girl
    double weight = 0;    // kg
    int growthStatus = 0;
    double deviation = 0;  // of the weight from the weight-for-height median
};

struct NeedsResult {
    DailyNeeds needs;
    RecipeTargets targets;
    // False when too few common cereals, vegetables or fruits are marked
    // (each group's message has been shown): the report stops.
    bool ready = false;
};

// The daily needs of a child from the reference intakes, its age band and
// sex, adjusted by its growth status; then the recipe targets from the
// energy of the sugar (food 1704) and oil (1753) rows and the mean energy
// of the common cereals, vegetables and fruits of vanto's food library.
// shares receives the animal share first and the three plant shares once
// the common foods are known. A failing statement throws.
NeedsResult workOutNeeds(const NeedsInputs& in, const NutrientTable& table, EnergyShares& shares);

// The obesity energy factor of a child of that many whole years: 1 above
// 14, else 1 plus "0." followed by the digits of 14 - years.
double obesityAgeFactor(int years);

}  // namespace nutrition
