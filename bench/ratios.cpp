/*
 * Runs the registered benchmarks through a console reporter that also keeps their times, then
 * judges each target by the ratio of two medians. The reporter fills its maps while the benchmarks
 * run, and the table is worked out from them afterwards. A benchmark that reports single
 * repetitions has its median and spread computed here, while one that reports only aggregates has
 * them taken over. Anything failed or absent counts as a target not held.
 */
#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace bench {

namespace {

// Milliseconds per time unit.
double factor(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return 1e-6;
    case benchmark::kMicrosecond: return 1e-3;
    case benchmark::kMillisecond: return 1;
    case benchmark::kSecond: return 1e3;
    }
    return 1;
}

// The median of a benchmark's repetitions and their relative spread.
struct Figure {
    double median = 0;
    double spread = 0;  // standard deviation / median
};

// Keeps the real time of every repetition of every benchmark, by name and
// argument ("BM_Page/3"); of benchmarks that report only their aggregates,
// the median and the standard deviation.
class Collector : public benchmark::ConsoleReporter {
public:
    // The base class prints first, so the usual console output is kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The function name leaves out suffixes such as the minimum time or repeat count that
            // the console shows, so targets can name a benchmark plainly.
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            // The adjusted time is per iteration and in the benchmark's own unit, so 2,500
            // microseconds become 2.5 ms.
            const double ms = r.GetAdjustedRealTime() * factor(r.time_unit);
            if (r.error_occurred)
                failed.push_back(name);
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[name].push_back(ms);
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = ms;
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "stddev")
                deviations[name] = ms;
        }
    }

    bool figure(const std::string& name, Figure& f) const {
        // One failed repetition rules the benchmark out, even if others gave times.
        if (std::find(failed.begin(), failed.end(), name) != failed.end())
            return false;
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty()) {
            // Reached when no single repetitions were reported. A median of 12 ms with a deviation
            // of 0.6 ms gives a spread of 0.05.
            const auto m = medians.find(name);
            if (m == medians.end() || m->second <= 0)
                return false;
            const auto d = deviations.find(name);
            f = {m->second, d == deviations.end() ? 0 : d->second / m->second};
            return true;
        }
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        // For 10, 11, 12 and 15 ms the median is 11.5, the mean of the middle two; an odd count
        // takes the middle one.
        f.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        // A median of zero is refused because runAndReport divides by the baseline's.
        if (f.median <= 0)
            return false;
        double mean = 0, square = 0;
        for (double x : v)
            mean += x / double(n);
        for (double x : v)
            square += (x - mean) * (x - mean);
        // The sample deviation, taken relative to the median. The times 10, 11, 12 and 15 have
        // mean 12 and squares summing to 14, so the deviation is 2.16 and the spread 0.19. A
        // single time would divide by zero and gets 0.
        f.spread = n > 1 ? std::sqrt(square / double(n - 1)) / f.median : 0;
        return true;
    }

    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> medians, deviations;
    std::vector<std::string> failed;
};

// Compares only the beginning of each argument, so the flag is found with whatever value follows
// it.
bool given(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

}  // namespace

int runAndReport(int argc, char** argv, const std::vector<Target>& targets) {
    // Repeated and interleaved unless the command line says otherwise: the
    // ratio is one of medians, which a noisy machine moves less than a single
    // run, and a figure and its baseline take turns so that a slow moment of
    // the machine falls on both.
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, since the argument list holds char pointers; being static, they outlast the
    // call.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Defaults go in right behind the program name, and only if the caller's own arguments lack
    // the flag.
    if (!given(argc, argv, "--benchmark_repetitions"))
        args.insert(args.begin() + 1, repetitions);
    if (!given(argc, argv, "--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    FILE* table = nullptr;
    if (const char* path = std::getenv("VANTO_BENCH_TABLE"); path && *path)
        table = std::fopen(path, "a");
    int status = 0;
    std::printf("\n%-58s %11s %11s %13s %6s %s\n", "what", "figure", "baseline", "ratio", "target", "held");
    for (const Target& t : targets) {
        Figure f, b;
        const bool measured = collector.figure(t.figure, f) && collector.figure(t.baseline, b);
        // The margin: the two medians' relative spreads combined.
        const double ratio = measured ? f.median / b.median : 0;
        // Relative spreads combine as the root of their squares. With 30 ms at 0.03 against 20 ms
        // at 0.04 the ratio is 1.5 and the margin 1.5 × 0.05 = 0.075. The margin is only shown;
        // the ratio alone decides, and one equal to the limit is held.
        const double margin = ratio * std::sqrt(f.spread * f.spread + b.spread * b.spread);
        const bool held = measured && ratio <= t.limit;
        // Once 1, the status stays 1 whatever later targets give.
        status = held ? status : 1;
        char line[512];
        if (measured) {
            std::printf("%-58s %8.1f ms %8.1f ms %6.2f ± %4.2f %6.2f %s\n", t.what.c_str(), f.median, b.median, ratio,
                        margin, t.limit, held ? "yes" : "NO");
            std::snprintf(line, sizeof line, "%s\t%.1f ms\t%.1f ms\t%.2f ± %.2f\t%.2f\t%s", t.what.c_str(), f.median,
                          b.median, ratio, margin, t.limit, held ? "yes" : "NO");
        } else {
            std::printf("%-58s %11s %11s %13s %6.2f %s\n", t.what.c_str(), "-", "-", "-", t.limit, "NO (not measured)");
            std::snprintf(line, sizeof line, "%s\t-\t-\t-\t%.2f\tNO (not measured)", t.what.c_str(), t.limit);
        }
        if (table)
            std::fprintf(table, "%s\n", line);
    }
    if (table)
        std::fclose(table);
    benchmark::Shutdown();
    return status;
}

}  // namespace bench
