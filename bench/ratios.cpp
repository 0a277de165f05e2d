#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace bench {

namespace {

// Keeps the real time of every repetition of every benchmark.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.error_occurred)
                failed.push_back(name);
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[name].push_back(r.GetAdjustedRealTime() * factor(r.time_unit));
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = r.GetAdjustedRealTime() * factor(r.time_unit);
        }
    }
    // Milliseconds per time unit.
    static double factor(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1;
        case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    bool median(const std::string& name, double& value) const {
        if (std::find(failed.begin(), failed.end(), name) != failed.end())
            return false;
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty()) {
            // Benchmarks that report only their aggregates.
            const auto m = medians.find(name);
            if (m == medians.end())
                return false;
            value = m->second;
            return true;
        }
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        value = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        return true;
    }
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> medians;
    std::vector<std::string> failed;
};

}  // namespace

int runAndReport(int argc, char** argv, const std::vector<Target>& targets) {
    // Repetitions unless the command line asks otherwise: the ratio is one of
    // medians, which a noisy machine moves less than a single run.
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    if (!repetitionsGiven)
        args.insert(args.begin() + 1, repetitions);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    FILE* table = nullptr;
    if (const char* path = std::getenv("VANTO_BENCH_TABLE"); path && *path)
        table = std::fopen(path, "a");
    int status = 0;
    std::printf("\n%-44s %10s %10s %7s %7s %s\n", "what", "figure", "baseline", "ratio", "target", "held");
    for (const Target& t : targets) {
        double figure = 0, baseline = 0;
        const bool measured = collector.median(t.figure, figure) && collector.median(t.baseline, baseline) && baseline > 0;
        const double ratio = measured ? figure / baseline : 0;
        const bool held = measured && ratio <= t.limit;
        status = held ? status : 1;
        char line[512];
        if (measured)
            std::snprintf(line, sizeof line, "%s\t%.1f ms\t%.1f ms\t%.2f\t%.2f\t%s", t.what.c_str(), figure, baseline,
                          ratio, t.limit, held ? "yes" : "NO");
        else
            std::snprintf(line, sizeof line, "%s\t-\t-\t-\t%.2f\tNO (not measured)", t.what.c_str(), t.limit);
        if (measured)
            std::printf("%-44s %7.1f ms %7.1f ms %7.2f %7.2f %s\n", t.what.c_str(), figure, baseline, ratio, t.limit,
                        held ? "yes" : "NO");
        else
            std::printf("%-44s %10s %10s %7s %7.2f %s\n", t.what.c_str(), "-", "-", "-", t.limit, "NO (not measured)");
        if (table)
            std::fprintf(table, "%s\n", line);
    }
    if (table)
        std::fclose(table);
    benchmark::Shutdown();
    return status;
}

}  // namespace bench
