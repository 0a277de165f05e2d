#pragma once
// The growth reference rows of the database, derived from the published data:
// the by-age tables (five cut points per sex and completed month 0..83 for
// weight, height and head circumference) and the weight-for-height table.
//
// Plain C++ without Qt, and independent of the C library's locale, so the same
// data always gives the same bytes.

#include "db/refdata/tsv.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace growthref {

// A fault in the published data: a missing file or column, a number that does
// not parse, a month or height that a table needs and the data lacks.
using DataError = refdata::DataError;

// Cut points at -2, -1, 0, +1 and +2 standard deviations.
using CutPoints = std::array<double, 5>;

// One row of a by-age table; chest circumference has no reference anywhere.
struct AgeRow {
    int sex = 0;    // 1 boy, 0 girl
    int month = 0;  // completed months, 0..83
    std::optional<CutPoints> weight, height, head;
};

struct HeightRow {
    int sex = 0;
    int tenths = 0;  // height in tenths of a centimetre
    CutPoints weight{};
};

struct ByAgeTable {
    std::string name;
    std::string source;  // one line for the SQL comment
    std::vector<AgeRow> rows;
};

struct Reference {
    std::vector<ByAgeTable> byAge;  // in the order written
    std::vector<HeightRow> weightForHeight;
    // The pre-2006 reference for height (NCHS/WHO 1977-1978): weight for
    // length below 87.0 cm, weight for height from 87.0 to 137.0 cm, in 0.1 cm
    // steps between the published whole centimetres. Only nutrane's local
    // file holds it.
    std::vector<HeightRow> nchsWeightForHeight;
};

constexpr int kLastMonth = 83;  // 6 years 11 months

// Cole's LMS value at z: m(1 + l s z)^(1/l), or m exp(s z) for l = 0.
double lmsValue(double l, double m, double s, double z);

// Reads the published files under dataDir (its growth/ folder). Throws DataError.
Reference buildReference(const std::string& dataDir);

// The SQL text of growth.sql: INSERT statements of at most rowsPerStatement
// rows, each ending with ";" at a line's end.
std::string toSql(const Reference& ref, int rowsPerStatement = 200);

// The SQL text of nutrane's local file (db/nutrane/reference/growth.sql): the
// by-age tables as in toSql, hwdegreewh2006tab with the WHO 2006 weight for
// height, HWDegreeWHTab with the NCHS one, hwdegreewh2009tab empty.
std::string toLocalSql(const Reference& ref, int rowsPerStatement = 200);

// Numbers as written to the SQL: at most four decimals, no trailing zeros.
std::string formatNumber(double v);

}  // namespace growthref
