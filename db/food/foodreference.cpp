/*
 * Turns the two published tables into checked rows, and those into the text of the SQL file.
 * buildLibrary reads the categories first, because readFoods checks each food against their codes;
 * toSql then writes what it is given without checking it again. Amounts stay decimal text from the
 * cell to the SQL, and an empty optional cell becomes NULL. A bad cell or broken rule ends the
 * reading with a DataError, so no partial library comes out.
 */
#include "db/food/foodreference.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace foodref {

namespace {

using refdata::Tsv;

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// from_chars alone would take "-5" and stop quietly after the 12 of "12a"; allDigits refuses both,
// and the empty cell. ec catches digits beyond the range of int. The result is never negative, so
// a test for < 1 in a caller means 0.
int wholeNumber(const Tsv& t, size_t row, int col) {
    const std::string& s = t.rows[row][col];
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!allDigits(s) || ec != std::errc() || end != s.data() + s.size())
        throw DataError(t.where(row) + t.header[col] + " '" + s + "' is not a whole number");
    return v;
}

std::string requiredText(const Tsv& t, size_t row, int col) {
    const std::string& s = t.rows[row][col];
    if (s.empty())
        throw DataError(t.where(row) + t.header[col] + " is empty");
    return s;
}

// An empty cell is an unknown value.
Value decimalCell(const Tsv& t, size_t row, int col, bool times10) {
    const std::string& s = t.rows[row][col];
    if (s.empty())
        return std::nullopt;
    // timesTen serves as the format check even when its result is not used: with times10 false
    // "88" comes back as written, while "-5" or "1e3" is still refused.
    auto shifted = timesTen(s);
    if (!shifted)
        throw DataError(t.where(row) + t.header[col] + " '" + s + "' is not a plain decimal number");
    return times10 ? *shifted : s;
}

Value wholeCell(const Tsv& t, size_t row, int col) {
    if (t.rows[row][col].empty())
        return std::nullopt;
    return std::to_string(wholeNumber(t, row, col));
}

// Two passes: the first checks each row by itself and gathers the codes, the second checks the
// links between rows, so a sub-category may stand above its group in the file.
std::vector<Category> readCategories(const std::string& path) {
    Tsv t = refdata::readTsv(path);
    const int cid = t.col("id"), cparent = t.col("iFId"), ccode = t.col("iFoodClass"),
              cname = t.col("sFoodClassName"), clock = t.col("iLock");
    std::vector<Category> out;
    std::set<int> ids, codes;
    std::map<int, size_t> rowOfCode;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        Category c{wholeNumber(t, r, cid), wholeNumber(t, r, cparent), wholeNumber(t, r, ccode),
                   requiredText(t, r, cname), wholeNumber(t, r, clock)};
        if (c.id < 1 || !ids.insert(c.id).second)
            throw DataError(t.where(r) + "id " + std::to_string(c.id) + " is 0 or used twice");
        if (c.code < 1 || !codes.insert(c.code).second)
            throw DataError(t.where(r) + "code " + std::to_string(c.code) + " is 0 or used twice");
        // Each row that gets here adds one element to out, so r is the index in both the table and
        // out.
        rowOfCode[c.code] = r;
        out.push_back(c);
    }
    // A sub-category's code is its group's number followed by two digits,
    // which the program's selections by leading digits and length rely on.
    for (size_t r = 0; r < out.size(); ++r) {
        const Category& c = out[r];
        if (c.parent == 0)
            continue;
        auto parent = rowOfCode.find(c.parent);
        const std::string code = std::to_string(c.code), group = std::to_string(c.parent);
        // c.parent holds the group's code, not its id. The end() test must come first, as the
        // right side dereferences the iterator.
        if (parent == rowOfCode.end() || out[parent->second].parent != 0)
            throw DataError(t.where(r) + "group " + group + " is not a top-level category");
        // Group 11 takes 1101 (length 2 + 2, led by 11). Under group 4, 4010 fails on its length
        // and 501 on its first digit.
        if (code.size() != group.size() + 2 || code.compare(0, group.size(), group) != 0)
            throw DataError(t.where(r) + "code " + code + " is not group " + group + " followed by two digits");
    }
    return out;
}

std::vector<Food> readFoods(const std::string& path, const std::vector<Category>& categories) {
    Tsv t = refdata::readTsv(path);
    const int cid = t.col("id"), cclass = t.col("iFoodClass"), cname = t.col("sFoodName"),
              cpinyin = t.col("sPinYin"), cprec = t.col("fPrec");
    // Index i means the same nutrient here, in kNutrientColumns and in Food::nutrients; toSql
    // counts on that order.
    std::array<int, kNutrientColumns.size()> cnut{};
    for (size_t i = 0; i < kNutrientColumns.size(); ++i)
        cnut[i] = t.col(kNutrientColumns[i]);
    std::array<int, kFlagColumns.size()> cflag{};
    for (size_t i = 0; i < kFlagColumns.size(); ++i)
        cflag[i] = t.col(kFlagColumns[i]);

    // Group codes are left out, so a food filed directly under a group is refused like one with an
    // unknown code.
    std::set<int> subCategories;
    for (const Category& c : categories)
        if (c.parent != 0)
            subCategories.insert(c.code);

    std::vector<Food> out;
    std::set<int> ids;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        Food f;
        f.id = wholeNumber(t, r, cid);
        if (f.id < 1 || f.id > kSystemFoodMaxId)
            throw DataError(t.where(r) + "id " + std::to_string(f.id) + " is outside the built-in ids 1.." +
                            std::to_string(kSystemFoodMaxId));
        if (!ids.insert(f.id).second)
            throw DataError(t.where(r) + "id " + std::to_string(f.id) + " is used twice");
        f.foodClass = wholeNumber(t, r, cclass);
        // The lists join a food to its category: one filed elsewhere would be
        // missing from every list.
        if (!subCategories.count(f.foodClass))
            throw DataError(t.where(r) + "iFoodClass " + std::to_string(f.foodClass) + " is no sub-category");
        f.name = requiredText(t, r, cname);
        f.pinyin = requiredText(t, r, cpinyin);
        f.prec = decimalCell(t, r, cprec, false);
        for (size_t i = 0; i < cnut.size(); ++i)
            f.nutrients[i] = decimalCell(t, r, cnut[i], true);
        for (size_t i = 0; i < cflag.size(); ++i)
            f.flags[i] = wholeCell(t, r, cflag[i]);
        out.push_back(std::move(f));
    }
    return out;
}

// A string literal for the server's default mode, in which a backslash
// escapes the next character.
std::string sqlText(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\')
            out += c;
        out += c;
    }
    return out + "'";
}

// Written without quotes, so only for the checked numbers of decimalCell and wholeCell; free text
// goes through sqlText.
std::string sqlValue(const Value& v) { return v ? *v : std::string("NULL"); }

}  // namespace

std::optional<std::string> timesTen(const std::string& decimal) {
    const size_t dot = decimal.find('.');
    std::string whole = decimal.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : decimal.substr(dot + 1);
    // Both sides of a point need digits, so ".5" and "5." give nothing; a second point lands in
    // fraction and fails there.
    if (!allDigits(whole) || (dot != std::string::npos && !allDigits(fraction)))
        return std::nullopt;
    // The first fraction digit moves over to whole, or a 0 is appended if there is none: "12.56"
    // becomes 125 and 6, "364" becomes 3640.
    if (fraction.empty()) {
        whole += '0';
    } else {
        whole += fraction.front();
        fraction.erase(0, 1);
    }
    // The minimum keeps one digit when whole is all zeros, where find_first_not_of gives npos:
    // "0.0" makes "00" and then "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

Library buildLibrary(const std::string& dataDir) {
    const std::string dir = refdata::join(dataDir, "food");
    Library lib;
    lib.categories = readCategories(refdata::join(dir, "food_categories.tsv"));
    lib.foods = readFoods(refdata::join(dir, "foods.tsv"), lib.categories);
    return lib;
}

std::string toSql(const Library& lib) {
    std::string out =
        "-- The built-in food library, generated from the published data by db/food\n"
        "-- (food-reference DATA_FOLDER OUT). Regenerate rather than edit.\n";

    int groups = 0;
    for (const Category& c : lib.categories)
        groups += c.parent == 0;
    out += "\n-- foodsorttab_new: " + std::to_string(groups) + " food groups (iFId 0) and " +
           std::to_string(lib.categories.size() - groups) + " sub-categories (iFId the group's code).\n";
    // VALUES with no rows is not valid SQL, so an empty list writes only its heading.
    if (!lib.categories.empty()) {
        out += "INSERT INTO foodsorttab_new (id, iFId, iFoodClass, sFoodClassName, iLock) VALUES\n";
        for (size_t i = 0; i < lib.categories.size(); ++i) {
            const Category& c = lib.categories[i];
            out += "(" + std::to_string(c.id) + "," + std::to_string(c.parent) + "," + std::to_string(c.code) + "," +
                   sqlText(c.name) + "," + std::to_string(c.lock) + ")";
            out += i + 1 == lib.categories.size() ? ";\n" : ",\n";
        }
    }

    out += "\n-- foodtab_new: " + std::to_string(lib.foods.size()) +
           " built-in foods. Nutrients per 1000 g of the edible part (the published\n"
           "-- amounts per 100 g times 10), NULL where the source has no value; fPrec is\n"
           "-- the edible part in percent of the food as bought.\n";
    if (!lib.foods.empty()) {
        out += "INSERT INTO foodtab_new (id, iFoodClass, sFoodName, sPinYin, fPrec";
        for (const char* c : kNutrientColumns)
            out += std::string(", ") + c;
        for (const char* c : kFlagColumns)
            out += std::string(", ") + c;
        out += ") VALUES\n";
        for (size_t i = 0; i < lib.foods.size(); ++i) {
            const Food& f = lib.foods[i];
            out += "(" + std::to_string(f.id) + "," + std::to_string(f.foodClass) + "," + sqlText(f.name) + "," +
                   sqlText(f.pinyin) + "," + sqlValue(f.prec);
            // The values must follow the order of the column list above: nutrients, then flags.
            for (const Value& v : f.nutrients)
                out += "," + sqlValue(v);
            for (const Value& v : f.flags)
                out += "," + sqlValue(v);
            out += i + 1 == lib.foods.size() ? ");\n" : "),\n";
        }
    }
    return out;
}

}  // namespace foodref
