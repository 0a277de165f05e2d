/*
 * Turns published growth data into SQL INSERT statements. buildReference reads the data files into
 * lookup tables keyed by sex and by age or height, and the table builders derive five cut points
 * per measure from them, either from LMS parameters or from percentiles. It then checks that the
 * cut points still ascend at the precision they are written with, and throws DataError if they do
 * not. toSql and toLocalSql take the finished Reference and only format it. Sex codes are
 * converted while reading, so from there on 1 is a boy and 0 a girl.
 */
#include "db/growth/growthreference.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

namespace growthref {

namespace {

// ---- reading the published files ------------------------------------------

using refdata::join;
using refdata::readTsv;
using refdata::Tsv;

// from_chars, unlike strtod, ignores the C library's locale (Qt sets it from
// the environment), so a decimal point always reads as one.
double number(const Tsv& t, size_t row, int col) {
    const std::string& s = t.rows[row][col];
    double v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
    if (first < last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    // Requiring end to reach last rejects trailing text such as "12kg". from_chars also accepts
    // "inf" and "nan", which isfinite turns away. The message gives the line in the file, not the
    // index into rows.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(v))
        throw DataError(t.path + ":" + std::to_string(t.lines[row]) + ": '" + s + "' is not a number");
    return v;
}

int wholeNumber(const Tsv& t, size_t row, int col) {
    double v = number(t, row, col);
    // The check is on the value, not the spelling: "24.0" passes as 24, while "24.5" throws.
    if (v != std::floor(v))
        throw DataError(t.path + ":" + std::to_string(t.lines[row]) + ": '" + t.rows[row][col] +
                        "' is not a whole number");
    return static_cast<int>(v);
}

// The published files code girls 2; the database codes them 0.
int sexCode(const Tsv& t, size_t row, int col) {
    int v = wholeNumber(t, row, col);
    if (v == 1)
        return 1;
    if (v == 2)
        return 0;
    throw DataError(t.path + ":" + std::to_string(t.lines[row]) + ": sex '" + t.rows[row][col] + "'");
}

// ---- LMS tables ------------------------------------------------------------

struct Lms {
    double l = 1, m = 0, s = 0;
};

// Index 0 to 4 maps to z = -2 to +2. At z = 0 both branches of lmsValue reduce to m, so c[2] is
// the published median itself. The overload further down does the same job for percentiles; the
// argument type selects between them.
CutPoints cutPoints(const Lms& p) {
    CutPoints c{};
    for (int i = 0; i < 5; ++i)
        c[i] = lmsValue(p.l, p.m, p.s, i - 2);
    return c;
}

using Key = std::pair<int, int>;  // sex code, age in days or months or tenths of a cm
using LmsTable = std::map<Key, Lms>;

// An LMS file keyed by sex and a whole-number column (age in days or months).
LmsTable readLmsByAge(const std::string& path, const std::string& keyCol) {
    Tsv t = readTsv(path);
    int cs = t.col("sex"), ck = t.col(keyCol), cl = t.col("l"), cm = t.col("m"), css = t.col("s");
    LmsTable out;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        Key k{sexCode(t, r, cs), wholeNumber(t, r, ck)};
        // emplace leaves an existing entry alone and reports false, so a repeated key stops the
        // run instead of silently keeping the first row.
        if (!out.emplace(k, Lms{number(t, r, cl), number(t, r, cm), number(t, r, css)}).second)
            throw DataError(path + ":" + std::to_string(t.lines[r]) + ": a second row for the same sex and age");
    }
    return out;
}

// For lookups where a gap in the table is acceptable, as with head circumference; require turns
// the same gap into an error.
std::optional<Lms> find(const LmsTable& t, int sex, int key) {
    auto it = t.find({sex, key});
    if (it == t.end())
        return std::nullopt;
    return it->second;
}

Lms require(const LmsTable& t, int sex, int key, const std::string& what) {
    auto v = find(t, sex, key);
    if (!v)
        throw DataError(what + ": no row for sex " + std::to_string(sex) + " at " + std::to_string(key));
    return *v;
}

// WHO's monthly tables take month n as the day n x 30.4375, rounded (half up).
int whoDayOfMonth(int month) { return static_cast<int>(std::lround(month * 30.4375)); }

// ---- NCHS/WHO 1978 percentiles ---------------------------------------------

using Percentiles = std::array<double, 7>;  // P5 P10 P25 P50 P75 P90 P95
using PercentileTable = std::map<Key, Percentiles>;

PercentileTable readPercentiles(const std::string& path, const std::string& keyCol) {
    Tsv t = readTsv(path);
    // The order here fixes the meaning of the indexes in Percentiles: cutPoints reads p[3] as the
    // median and pairs p[0] with p[6], p[1] with p[5] and p[2] with p[4]. The columns are looked
    // up by name, so their order in the file does not matter.
    static const char* names[7] = {"P5", "P10", "P25", "P50", "P75", "P90", "P95"};
    int cs = t.col("sex"), ck = t.col(keyCol);
    int cp[7];
    for (int i = 0; i < 7; ++i)
        cp[i] = t.col(names[i]);
    PercentileTable out;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        Percentiles p{};
        for (int i = 0; i < 7; ++i)
            p[i] = number(t, r, cp[i]);
        if (!out.emplace(Key{sexCode(t, r, cs), wholeNumber(t, r, ck)}, p).second)
            throw DataError(path + ":" + std::to_string(t.lines[r]) + ": a second row for the same sex and age");
    }
    return out;
}

// A month the table skips is interpolated linearly between its neighbours.
Percentiles percentilesAt(const PercentileTable& t, int sex, int month, const std::string& what) {
    auto hit = t.find({sex, month});
    if (hit != t.end())
        return hit->second;
    // Keys sort by sex first and then by month. With no exact hit, lower_bound gives the first
    // later key and its predecessor the last earlier one.
    auto above = t.lower_bound({sex, month});
    // Both neighbours must belong to the requested sex. Without the test, a month past the girls'
    // last row would be interpolated towards the boys' first row, which comes next in the map. A
    // month outside the rows throws; nothing is extrapolated.
    if (above == t.end() || above->first.first != sex || above == t.begin() ||
        std::prev(above)->first.first != sex)
        throw DataError(what + ": no rows around month " + std::to_string(month) + " for sex " +
                        std::to_string(sex));
    auto below = std::prev(above);
    // The weight of the upper neighbour: month 7 between rows at 6 and 9 gives f = 1/3. The
    // divisor cannot be zero because the two keys are distinct and share the sex.
    double f = double(month - below->first.second) / double(above->first.second - below->first.second);
    Percentiles p{};
    for (int i = 0; i < 7; ++i)
        p[i] = below->second[i] + f * (above->second[i] - below->second[i]);
    return p;
}

// One standard deviation on each side of the median, estimated from the three
// percentile pairs (the reference's SDs differ below and above the median).
CutPoints cutPoints(const Percentiles& p) {
    const double med = p[3];
    // 1.645, 1.2816 and 0.6745 are the distances of P5/P95, P10/P90 and P25/P75 from the median in
    // standard deviations of a normal distribution. Each pair gives its own estimate and the three
    // are averaged. With a median of 10, a P5 of 8.355 gives 1.645 / 1.645 = 1.
    double below = ((med - p[0]) / 1.645 + (med - p[1]) / 1.2816 + (med - p[2]) / 0.6745) / 3.0;
    double above = ((p[6] - med) / 1.645 + (p[5] - med) / 1.2816 + (p[4] - med) / 0.6745) / 3.0;
    // The outer points are twice the one-sided deviation. A median of 10 with below = 1 and above
    // = 1.2 gives 8, 9, 10, 11.2, 12.4.
    return {med - 2 * below, med - below, med, med + above, med + 2 * above};
}

// ---- the 2005 nine-city survey (LMS at age nodes) ---------------------------

struct Node {
    int month;
    Lms lms;
};

// Within one list the months strictly ascend; readChina enforces this and chinaAt depends on it.
struct ChinaData {
    // measure ("weight", "height/length", "height/height", "hc") and sex -> nodes by month
    std::map<std::pair<std::string, int>, std::vector<Node>> nodes;
};

ChinaData readChina(const std::string& path) {
    Tsv t = readTsv(path);
    int cmeas = t.col("measure"), cs = t.col("sex"), cmo = t.col("age_months"), cpos = t.col("posture"),
        cl = t.col("L"), cm = t.col("M"), css = t.col("S");
    ChinaData d;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        std::string measure = t.rows[r][cmeas];
        if (measure != "weight" && measure != "height" && measure != "hc")
            continue;  // BMI is not rated
        // The posture becomes part of the key, so lying and standing heights form separate lists.
        // They may cover the same months without tripping the order check below.
        if (measure == "height")
            measure += "/" + t.rows[r][cpos];
        // operator[] creates an empty list at the first row of a measure and sex, which is why the
        // order check tests for empty first.
        auto& list = d.nodes[{measure, sexCode(t, r, cs)}];
        int month = wholeNumber(t, r, cmo);
        // Equal months are refused as well as descending ones: two nodes at the same month would
        // make the divisor in chinaAt zero.
        if (!list.empty() && list.back().month >= month)
            throw DataError(path + ":" + std::to_string(t.lines[r]) + ": ages out of order");
        list.push_back({month, {number(t, r, cl), number(t, r, cm), number(t, r, css)}});
    }
    return d;
}

// L, M and S interpolated linearly between the nodes around the month;
// nothing outside the nodes.
std::optional<Lms> chinaAt(const ChinaData& d, const std::string& measure, int sex, int month) {
    // The parameters are interpolated here and the cut points computed from the result afterwards,
    // so callers pass what they get through cutPoints.
    auto it = d.nodes.find({measure, sex});
    if (it == d.nodes.end())
        return std::nullopt;
    const auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].month == month)
            return list[i].lms;
        // The first node past the month ends the search. Since the list ascends and an exact match
        // has already returned, the node before it lies below the month.
        if (list[i].month > month) {
            if (i == 0)
                return std::nullopt;
            const Node& a = list[i - 1];
            const Node& b = list[i];
            // With nodes at 12 and 15 months, month 13 gives f = 1/3, so L, M and S each move a
            // third of the way from a to b.
            double f = double(month - a.month) / double(b.month - a.month);
            return Lms{a.lms.l + f * (b.lms.l - a.lms.l), a.lms.m + f * (b.lms.m - a.lms.m),
                       a.lms.s + f * (b.lms.s - a.lms.s)};
        }
    }
    return std::nullopt;
}

// Used for weight and height, which must be present for each month written. Head circumference
// calls chinaAt directly and may be missing.
Lms chinaRequire(const ChinaData& d, const std::string& measure, int sex, int month) {
    auto v = chinaAt(d, measure, sex, month);
    if (!v)
        throw DataError("china2009 " + measure + ": no nodes around month " + std::to_string(month) +
                        " for sex " + std::to_string(sex));
    return *v;
}

// ---- the tables ------------------------------------------------------------

constexpr int kSexes[2] = {1, 0};  // boys first, as the published files

// The tables share one type but not one unit for the second half of the key: days in wei06, len06
// and hc06, tenths of a centimetre in wfl06 and wfh06, months in wfa07 and hfa07. The compiler
// cannot catch a lookup in the wrong unit.
struct WhoData {
    LmsTable wei06, len06, hc06, wfl06, wfh06, wfa07, hfa07;
};

std::optional<CutPoints> whoHead(const WhoData& w, int sex, int month) {
    // Months past the standard's last day (1856) have no head reference.
    auto p = find(w.hc06, sex, whoDayOfMonth(month));
    // Month 60 falls on day 1826, within the standard, and month 61 on day 1857, one past its end.
    // The empty result is later written as NULLs.
    if (!p)
        return std::nullopt;
    return cutPoints(*p);
}

ByAgeTable who2006Table(const WhoData& w) {
    ByAgeTable t{"hwdegree2006tab",
                 "WHO Child Growth Standards 2006 to 60 months, WHO Growth Reference 2007 from 61 months; "
                 "head circumference WHO 2006",
                 {}};
    // Boys' rows come first, then girls', each from month 0 to 83, which makes 168 rows. They are
    // written in this order.
    for (int sex : kSexes)
        for (int month = 0; month <= kLastMonth; ++month) {
            AgeRow r;
            r.sex = sex;
            r.month = month;
            // The lookup key changes together with the source: the 2006 tables take a day, the
            // 2007 tables the month itself. Month 24 is 730.5 days and rounds up to day 731.
            if (month <= 60) {
                int day = whoDayOfMonth(month);
                r.weight = cutPoints(require(w.wei06, sex, day, "who2006 weianthro"));
                r.height = cutPoints(require(w.len06, sex, day, "who2006 lenanthro"));
            } else {
                r.weight = cutPoints(require(w.wfa07, sex, month, "who2007 wfawho2007"));
                r.height = cutPoints(require(w.hfa07, sex, month, "who2007 hfawho2007"));
            }
            r.head = whoHead(w, sex, month);
            t.rows.push_back(r);
        }
    return t;
}

ByAgeTable nchsTable(const std::string& dir, const WhoData& w) {
    PercentileTable wfa = readPercentiles(join(dir, "nchs1978_weight_for_age.tsv"), "age_months");
    PercentileTable lfa = readPercentiles(join(dir, "nchs1978_length_for_age.tsv"), "age_months");
    PercentileTable hfa = readPercentiles(join(dir, "nchs1978_height_for_age.tsv"), "age_months");
    ByAgeTable t{"HWDegreeTab",
                 "NCHS/WHO international growth reference 1977-1978 (SD estimated from its percentiles); "
                 "head circumference WHO 2006",
                 {}};
    for (int sex : kSexes)
        for (int month = 0; month <= kLastMonth; ++month) {
            AgeRow r;
            r.sex = sex;
            r.month = month;
            r.weight = cutPoints(percentilesAt(wfa, sex, month, "nchs1978 weight for age"));
            // The month picks the table before any interpolation, so a value is never blended from
            // lying and standing data. The height table therefore needs a row at month 24 or one
            // on each side of it.
            r.height = cutPoints(month < 24 ? percentilesAt(lfa, sex, month, "nchs1978 length for age")
                                            : percentilesAt(hfa, sex, month, "nchs1978 height for age"));
            r.head = whoHead(w, sex, month);
            t.rows.push_back(r);
        }
    return t;
}

// Percentiles at a height in tenths of a centimetre from a table keyed by
// whole centimetres, interpolated linearly between its two neighbours.
Percentiles percentilesAtTenths(const PercentileTable& t, int sex, int tenths, const std::string& what) {
    // 655 splits into row 65 and rest 5, so the result lies halfway between the rows for 65 and 66
    // cm.
    const int below = tenths / 10, rest = tenths % 10;
    auto low = t.find({sex, below});
    if (low == t.end())
        throw DataError(what + ": no row at " + std::to_string(below) + " cm for sex " + std::to_string(sex));
    // Returning before the upper row is looked up lets the last height work: 1370 needs only the
    // row at 137 cm, not one at 138.
    if (rest == 0)
        return low->second;
    auto high = t.find({sex, below + 1});
    if (high == t.end())
        throw DataError(what + ": no row at " + std::to_string(below + 1) + " cm for sex " + std::to_string(sex));
    const double f = rest / 10.0;
    Percentiles p{};
    for (int i = 0; i < 7; ++i)
        p[i] = low->second[i] + f * (high->second[i] - low->second[i]);
    return p;
}

std::vector<HeightRow> nchsWeightForHeight(const std::string& dir) {
    PercentileTable wfl = readPercentiles(join(dir, "nchs1978_weight_for_length.tsv"), "length_cm");
    PercentileTable wfh = readPercentiles(join(dir, "nchs1978_weight_for_height.tsv"), "height_cm");
    // Lying length below 87 cm, standing height from 87 cm, as the WHO 2006
    // rows switch; the length table starts at 49 cm, the height table ends at
    // 137 cm.
    constexpr int kFirst = 490, kSwitch = 870, kLast = 1370;
    std::vector<HeightRow> rows;
    for (int sex : kSexes)
        for (int tenths = kFirst; tenths <= kLast; ++tenths) {
            const bool length = tenths < kSwitch;
            const Percentiles p = percentilesAtTenths(length ? wfl : wfh, sex, tenths,
                                                      length ? "nchs1978 weight for length"
                                                             : "nchs1978 weight for height");
            rows.push_back(HeightRow{sex, tenths, cutPoints(p)});
        }
    return rows;
}

std::vector<AgeRow> chinaRows(const ChinaData& d) {
    std::vector<AgeRow> rows;
    for (int sex : kSexes)
        for (int month = 0; month <= kLastMonth; ++month) {
            AgeRow r;
            r.sex = sex;
            r.month = month;
            r.weight = cutPoints(chinaRequire(d, "weight", sex, month));
            // Recumbent length below 36 months, standing height from 36.
            r.height = cutPoints(chinaRequire(d, month < 36 ? "height/length" : "height/height", sex, month));
            // A month without head nodes leaves r.head empty instead of failing the build.
            if (auto hc = chinaAt(d, "hc", sex, month))
                r.head = cutPoints(*hc);
            rows.push_back(r);
        }
    return rows;
}

std::vector<HeightRow> weightForHeight(const WhoData& w) {
    // Weight-for-length below 87 cm, weight-for-height from 87 cm, as WHO
    // switches from lying to standing at 2 years (about 87 cm).
    std::map<std::pair<int, int>, HeightRow> byKey;  // (order of sex, tenths)
    // The flag tells which side of 87 cm to keep: 869 is taken only from the length table and 870
    // only from the height table. The two calls can therefore never write the same key, and their
    // order does not matter.
    auto add = [&](const LmsTable& t, bool length) {
        for (const auto& [key, lms] : t) {
            int tenths = key.second;
            if (length ? tenths >= 870 : tenths < 870)
                continue;
            // The sex code itself would sort girls (0) before boys (1); the inverted order puts
            // boys first, as in the other tables.
            int order = key.first == 1 ? 0 : 1;
            byKey[{order, tenths}] = HeightRow{key.first, tenths, cutPoints(lms)};
        }
    };
    add(w.wfl06, true);
    add(w.wfh06, false);
    std::vector<HeightRow> out;
    // The map iterates by order of sex and then height, so the rows come out sorted without a
    // separate step.
    for (auto& [k, row] : byKey)
        out.push_back(row);
    return out;
}

// The weight-for-length/height files are keyed by a length in 0.1 cm steps.
LmsTable readLmsByHeight(const std::string& path, const std::string& keyCol) {
    Tsv t = readTsv(path);
    int cs = t.col("sex"), ck = t.col(keyCol), cl = t.col("l"), cm = t.col("m"), css = t.col("s");
    LmsTable out;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        double cm10 = number(t, r, ck) * 10;
        int tenths = static_cast<int>(std::lround(cm10));
        // Ten times a decimal such as 65.1 need not be exactly 651 in binary, so the value is
        // rounded and a tiny difference tolerated. 65.15 ends up about 0.5 from a whole number and
        // throws.
        if (std::fabs(cm10 - tenths) > 1e-6)
            throw DataError(path + ":" + std::to_string(t.lines[r]) + ": a height off the 0.1 cm steps");
        if (!out.emplace(Key{sexCode(t, r, cs), tenths}, Lms{number(t, r, cl), number(t, r, cm), number(t, r, css)})
                 .second)
            throw DataError(path + ":" + std::to_string(t.lines[r]) + ": a second row for the same sex and height");
    }
    return out;
}

// ---- writing ---------------------------------------------------------------

std::string dateKey(int month) {
    char buf[32];
    // The age is stored as a date counted from January 1900: month 0 becomes 1900-01-01 and month
    // 83, 6 years and 11 months, becomes 1906-12-01.
    int years = month / 12, months = month % 12;
    // 1900 + years, month + 1, day 1
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", 1900 + years, months + 1);
    return buf;
}

// A comma goes before each value, so the caller must already have written the first column. A
// missing set still fills its five columns, with NULL, which keeps the row as wide as the column
// list.
void appendCuts(std::string& out, const std::optional<CutPoints>& c) {
    for (int i = 0; i < 5; ++i) {
        out += ',';
        out += c ? formatNumber((*c)[i]) : std::string("NULL");
    }
}

// Rounds by way of the text, so the comparison sees exactly the number that a reader of the SQL
// would parse.
double asWritten(double v) {
    std::string s = formatNumber(v);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    return back;
}

// Cut points must ascend as written, or a rating would skip a grade.
void checkAscending(const std::optional<CutPoints>& c, const std::string& where) {
    if (!c)
        return;
    // Cut points that differ in memory can become equal at four decimals: 1.00001 and 1.00002 are
    // both written as 1. The negated less-than also rejects a NaN, which a test with >= would let
    // through.
    for (int i = 1; i < 5; ++i)
        if (!(asWritten((*c)[i - 1]) < asWritten((*c)[i])))
            throw DataError(where + ": cut points do not ascend");
}

// Splits rows into statements of at most perStatement rows; write fills in the text between the
// parentheses. perStatement must be at least 1 because it is used as a divisor, and toSql and
// toLocalSql raise smaller values to 1. With no rows, nothing is appended, not even the head.
template <typename Row, typename Write>
void appendInserts(std::string& out, const std::string& head, const std::vector<Row>& rows, int perStatement,
                   Write write) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % perStatement == 0)
            out += head + " VALUES\n";
        out += '(';
        write(out, rows[i]);
        out += ')';
        // A statement closes at the last row or when it is full. Five rows at two per statement
        // give groups of 2, 2 and 1; the last-row test ends the final short group with a
        // semicolon.
        out += (i + 1 == rows.size() || (i + 1) % perStatement == 0) ? ";\n" : ",\n";
    }
}

}  // namespace

double lmsValue(double l, double m, double s, double z) {
    // 1 / l grows without bound as l nears zero, so the limit of the formula, the exponential, is
    // used there. For comparison, l = 1, m = 10, s = 0.1 and z = 2 take the power branch and give
    // 10 * 1.2 = 12.
    if (std::fabs(l) < 1e-12)
        return m * std::exp(s * z);
    return m * std::pow(1 + l * s * z, 1 / l);
}

std::string formatNumber(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    if (ec != std::errc())
        throw DataError("a number too large to write");
    std::string s(buf, end);
    // There are always four decimals at this point, so the stripping stops at the point at the
    // latest: 10 goes from "10.0000" to "10." and then "10", and its own zero survives. 12.5 ends
    // as "12.5".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is stripped to "-0"; it is written
    // as a plain zero.
    if (s == "-0")
        s = "0";
    return s;
}

Reference buildReference(const std::string& dataDir) {
    const std::string growth = join(dataDir, "growth");
    WhoData w;
    w.wei06 = readLmsByAge(join(growth, "who2006/weianthro.txt"), "age");
    w.len06 = readLmsByAge(join(growth, "who2006/lenanthro.txt"), "age");
    w.hc06 = readLmsByAge(join(growth, "who2006/hcanthro.txt"), "age");
    w.wfl06 = readLmsByHeight(join(growth, "who2006/wflanthro.txt"), "length");
    w.wfh06 = readLmsByHeight(join(growth, "who2006/wfhanthro.txt"), "height");
    w.wfa07 = readLmsByAge(join(growth, "who2007/wfawho2007.tsv"), "age");
    w.hfa07 = readLmsByAge(join(growth, "who2007/hfawho2007.tsv"), "age");
    ChinaData china = readChina(join(growth, "china2009/zong2013_china_lms_0_18y.tsv"));

    const std::string chinaSource =
        "2005 nine-city survey of urban Chinese children, LMS of Zong and Li 2013 (the 2009 national standard's "
        "data), interpolated between the age nodes";
    // The tables are written in the order they are pushed here. An entry without rows is kept on
    // purpose: appendByAge writes a comment for it saying that the table ships empty.
    Reference ref;
    ref.byAge.push_back(nchsTable(join(growth, "nchs_who_1978"), w));
    ref.byAge.push_back({"HWDegreeChinaTab", "", {}});
    ref.byAge.push_back(who2006Table(w));
    // Built once and used for two tables, which therefore hold identical rows.
    std::vector<AgeRow> chinaAll = chinaRows(china);
    ref.byAge.push_back({"hwdegreechina2005tab", chinaSource, chinaAll});
    ref.byAge.push_back({"hwdegreechina2005tab_jq", "", {}});
    ref.byAge.push_back({"hwdegreechina2009tab", chinaSource, chinaAll});
    ref.weightForHeight = weightForHeight(w);
    ref.nchsWeightForHeight = nchsWeightForHeight(join(growth, "nchs_who_1978"));

    // The check runs over the finished tables before anything is returned, so a fault throws here
    // and no Reference with unordered cut points reaches the SQL writers.
    for (const auto& t : ref.byAge)
        for (const auto& r : t.rows) {
            std::string where = t.name + " sex " + std::to_string(r.sex) + " month " + std::to_string(r.month);
            checkAscending(r.weight, where + " weight");
            checkAscending(r.height, where + " height");
            checkAscending(r.head, where + " head");
        }
    for (const auto& r : ref.weightForHeight)
        checkAscending(r.weight, "HWDegreeWHTab sex " + std::to_string(r.sex) + " " + std::to_string(r.tenths));
    for (const auto& r : ref.nchsWeightForHeight)
        checkAscending(r.weight, "NCHS weight for height sex " + std::to_string(r.sex) + " " +
                                     std::to_string(r.tenths));
    return ref;
}

namespace {

void appendByAge(std::string& out, const Reference& ref, int rowsPerStatement) {
    for (const auto& t : ref.byAge) {
        out += "\n-- " + t.name + ": ";
        if (t.rows.empty()) {
            out += "no published reference values; ships empty.\n";
            continue;
        }
        out += t.source + ".\n";
        std::string head = "INSERT INTO " + t.name + " (iSex, dAge";
        // Produces fw1 to fw5, then the same for h, t and x, twenty columns in all. The lambda
        // below must append its four sets in this same order.
        for (char c : std::string("whtx"))
            for (int i = 1; i <= 5; ++i)
                head += std::string(", f") + c + char('0' + i);
        head += ")";
        appendInserts(out, head, t.rows, rowsPerStatement, [](std::string& o, const AgeRow& r) {
            o += std::to_string(r.sex) + ",'" + dateKey(r.month) + "'";
            appendCuts(o, r.weight);
            appendCuts(o, r.height);
            appendCuts(o, r.head);
            // The x columns have no source in AgeRow, so they are filled with five NULLs.
            appendCuts(o, std::nullopt);
        });
    }
}

// The table name is a parameter because toLocalSql writes two tables of this shape from different
// row sets.
void appendByHeight(std::string& out, const std::string& table, const std::vector<HeightRow>& rows,
                    int rowsPerStatement) {
    appendInserts(out, "INSERT INTO " + table + " (iSex, iHeight, fr1, fr2, fr3, fr4, fr5)", rows,
                  rowsPerStatement, [](std::string& o, const HeightRow& r) {
                      o += std::to_string(r.sex) + "," + std::to_string(r.tenths);
                      appendCuts(o, r.weight);
                  });
}

const char* const kHeader =
    "-- Growth reference rows, generated from the published data by db/growth\n"
    "-- (growth-reference DATA_FOLDER OUT). Regenerate rather than edit.\n"
    "-- Cut points: -2 SD, -1 SD, median, +1 SD, +2 SD. Chest circumference has\n"
    "-- no reference and stays NULL.\n";

}  // namespace

std::string toSql(const Reference& ref, int rowsPerStatement) {
    // Zero or a negative count would break the modulo in appendInserts, so it is treated as one
    // row per statement.
    if (rowsPerStatement < 1)
        rowsPerStatement = 1;
    std::string out = kHeader;
    appendByAge(out, ref, rowsPerStatement);
    out += "\n-- HWDegreeWHTab: WHO Child Growth Standards 2006, weight-for-length below 87 cm,\n"
           "-- weight-for-height from 87 cm; iHeight in tenths of a centimetre.\n";
    appendByHeight(out, "HWDegreeWHTab", ref.weightForHeight, rowsPerStatement);
    return out;
}

std::string toLocalSql(const Reference& ref, int rowsPerStatement) {
    if (rowsPerStatement < 1)
        rowsPerStatement = 1;
    std::string out = kHeader;
    out += "-- The growth reference tables of nutrane's local file.\n";
    appendByAge(out, ref, rowsPerStatement);
    out += "\n-- HWDegreeWHTab (standards 1 and 2): NCHS/WHO international growth reference 1977-1978,\n"
           "-- weight-for-length below 87.0 cm, weight-for-height from 87.0 to 137.0 cm (SD estimated from\n"
           "-- its percentiles, interpolated between whole centimetres); iHeight in tenths of a centimetre.\n";
    // The same table name holds different data in the two outputs: the NCHS rows here, the WHO
    // 2006 rows in toSql. The WHO rows go to hwdegreewh2006tab below instead.
    appendByHeight(out, "HWDegreeWHTab", ref.nchsWeightForHeight, rowsPerStatement);
    out += "\n-- hwdegreewh2006tab (standard 3): WHO Child Growth Standards 2006, weight-for-length below\n"
           "-- 87 cm, weight-for-height from 87 cm.\n";
    appendByHeight(out, "hwdegreewh2006tab", ref.weightForHeight, rowsPerStatement);
    out += "\n-- hwdegreewh2009tab (standards 4 to 6): no published reference values; ships empty.\n";
    return out;
}

}  // namespace growthref
