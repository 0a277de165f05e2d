#pragma once
// The built-in food library of the database, derived from the published data:
// the foods with their fixed ids and nutrient contents, and the two-level
// category tree (food groups and their sub-categories).
//
// Plain C++ without Qt, and no number passes through binary floating point,
// so the rows carry the published digits exactly.

#include "db/refdata/tsv.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace foodref {

using DataError = refdata::DataError;

// Ids up to this one are the built-in foods, which the program never deletes;
// foods the users add are numbered from the next one.
constexpr int kSystemFoodMaxId = 1962;

// The nutrient columns of foodtab_new, in the published files' order.
inline constexpr std::array<const char*, 19> kNutrientColumns = {
    "fEnergy", "fProtein", "fFat", "fCH2O", "fCa", "fP",    "fFe", "fZn", "fX", "fI",
    "fWine",   "fB1",      "fB2",  "fAcid", "fC",  "fD",    "fE",  "fM",  "fCu"};

// The flag columns, written as the files give them.
inline constexpr std::array<const char*, 4> kFlagColumns = {"iCY1", "iCY2", "iCY3", "iFS"};

// A value as written to the SQL: its text, or nothing for NULL.
using Value = std::optional<std::string>;

struct Food {
    int id = 0;
    int foodClass = 0;
    std::string name, pinyin;
    Value prec;                                           // edible part in percent
    std::array<Value, kNutrientColumns.size()> nutrients;  // per 1000 g of the edible part
    std::array<Value, kFlagColumns.size()> flags;
};

struct Category {
    int id = 0;
    int parent = 0;  // iFId: 0 for a group, else the group's code
    int code = 0;    // iFoodClass
    std::string name;
    int lock = 0;
};

struct Library {
    std::vector<Category> categories;  // in the file's order
    std::vector<Food> foods;           // in the file's order
};

// The published amount per 100 g as the amount per 1000 g: the decimal point
// moved one place to the right, leading and trailing zeros dropped ("12.56"
// gives "125.6", "0.7" gives "7", "364" gives "3640"). Only plain decimal
// text (digits with at most one point between digits) is taken; anything
// else gives nothing.
std::optional<std::string> timesTen(const std::string& decimal);

// Reads food/foods.tsv and food/food_categories.tsv under dataDir and checks
// what the program relies on: unique ids and codes, built-in ids at most
// kSystemFoodMaxId, every food filed under an existing sub-category, every
// sub-category's code its group's number followed by two digits. Throws
// DataError.
Library buildLibrary(const std::string& dataDir);

// The SQL text of food.sql: one INSERT for the categories and one for the
// foods, each ending with ";" at a line's end.
std::string toSql(const Library& lib);

}  // namespace foodref
