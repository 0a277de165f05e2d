// growth-reference DATA_FOLDER OUT.sql
//
// Writes the growth reference rows of the database (db/vanto/reference/growth.sql)
// from the published data folder (the one holding growth/who2006, ...). OUT "-"
// writes to standard output.
#include "db/growth/growthreference.h"
#include "db/refdata/generator.h"

int main(int argc, char** argv) {
    return refdata::runGenerator(argc, argv, "growth-reference", [](const std::string& dataDir) {
        return growthref::toSql(growthref::buildReference(dataDir));
    });
}
