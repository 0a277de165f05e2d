// nutrane-growth-reference DATA_FOLDER OUT.sql
//
// Writes the growth reference rows of nutrane's local file
// (db/nutrane/reference/growth.sql) from the same published data as
// growth-reference: the same by-age rows, the WHO 2006 weight for height of
// vanto's HWDegreeWHTab as hwdegreewh2006tab, and the NCHS/WHO 1977-1978
// weight for height as HWDegreeWHTab.
#include "db/growth/growthreference.h"
#include "db/refdata/generator.h"

int main(int argc, char** argv) {
    return refdata::runGenerator(argc, argv, "nutrane-growth-reference", [](const std::string& dataDir) {
        return growthref::toLocalSql(growthref::buildReference(dataDir));
    });
}
