#pragma once
#include <QString>

namespace platform {
class Recordset;
}

// The advice of the diet analysis and the low-nutrient mark that recipes put
// after a food's name. Both only build text; neither keeps state.
namespace nutrition {

class frmSJ;

// The day's grams, as the diet analysis sums them.
struct DietIntake {
    double protein = 0;
    double fat = 0;
    double carbohydrate = 0;
    // Protein by food group.
    double beanProtein = 0;
    double animalProtein = 0;
    double cerealProtein = 0;
    double otherProtein = 0;  // vegetables, fruit and every other group
    double animalFat = 0;
    double plantFat = 0;
};

// The advice sentences: energy (verdict -1 too little, 0 right, 1 too much;
// any other value writes no energy sentence), the energy shares of protein
// and fat, of carbohydrate, the share of beans and animal foods in the
// protein, and the share of animal fat. Shares are compared as computed,
// with the bounds themselves counting as right.
QString dietEvaluationText(int energyVerdict, const DietIntake& intake);

// "(<font size=1pt>钙锌</font>)": the first character of each trace element
// that the main window's GridTJ marks "↓" (column 6) and in which the food
// is rich, that is when fewer common foods than commonFoodCount / 4 hold more
// of it. food stands on the food's row (the six element columns at least) and
// is not moved. A food without a value for a marked element is not counted
// as rich: an empty library cell is unknown, not 0. "" when nothing applies;
// without a "↓" no statement runs. A failing count throws.
QString lowNutrientHint(const frmSJ& mainWindow, int commonFoodCount, const platform::Recordset& food);

}  // namespace nutrition
