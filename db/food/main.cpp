// food-reference DATA_FOLDER OUT.sql
//
// Writes the built-in food library of the database (db/vanto/reference/food.sql)
// from the published data folder (the one holding food/foods.tsv). OUT "-"
// writes to standard output.
#include "db/food/foodreference.h"
#include "db/refdata/generator.h"

int main(int argc, char** argv) {
    return refdata::runGenerator(argc, argv, "food-reference", [](const std::string& dataDir) {
        return foodref::toSql(foodref::buildLibrary(dataDir));
    });
}
