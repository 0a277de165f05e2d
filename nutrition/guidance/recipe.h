#pragma once
#include <QString>

namespace nutrition {

class frmSJ;
struct RecipeTargets;

// One day's recommended menu as an HTML table of 早餐, 午餐, 晚餐 and 其他:
// the foods of each group drawn at random (the program's one generator)
// from the foods marked common for that meal, each with the grams whose
// energy meets the group's target for the meal, so that the foods of one
// bracket are alternatives. bNeedDou adds the bean-product line to lunch
// and takes its energy off the lunch groups. Reads the window's age, its
// energy shares and the meal shares txtPrecBreak. A failing statement
// throws.
QString oneDay(frmSJ& w, const RecipeTargets& targets, bool bNeedDou);

}  // namespace nutrition
