#pragma once
#include "common/querystring.h"

#include <QString>

// The food library's editing operations and the infant feeding guide: the
// sub-category list, the reference check before a delete, the food editor
// page and its store, the guide's page and its store.
namespace nutrition {

class frmWEB_C;

// Built-in foods have ids up to this one and are never deleted.
inline constexpr int systemFoodMaxId = 1962;

// Reloads state().foodSorts from foodsorttab_new. A table without any
// sub-category leaves the list as it was; a failure goes to the error window
// ("getFoodSort()") and keeps the entries stored before it.
void getFoodSort();

// Where a food is still used, checked in this order.
enum class FoodReference { None, Recipe, HomeDish };
// Counts the food's rows in the two recipe tables and the home-dish list.
// A table that does not exist counts 0; any other failure of a count throws,
// so that a food whose references could not be counted is never deleted.
FoodReference foodReference(int id);

// The food editor page ("新增食物"), or "" when it cannot be built (the
// failure reported) or a query of the shared result set is still running.
QString addNewFood();

// Stores the posted food editor form: id below 1 adds a food, 1 or more
// updates that food. Only the editor's own columns are written; the outcome
// is shown in window (next page, closed) or in the error window.
void addOrUpdateFood(frmWEB_C& window, const common::ParamPairs& pairs, int id);

// The feeding guide's editor page with age0Guide in its text area.
QString age0GuidePage();
// Stores the posted guide (line ends as CR LF) in vanto's appParamTab and
// then in age0Guide; a failure goes to the error window and both keep the
// stored text.
void saveAge0Guide(const common::ParamPairs& pairs);

// Registers "addFood", "updateFood" and "updateAge0" as the report window's
// actions.
void registerFoodLibrary();

}  // namespace nutrition
