#pragma once
#include <string>
#include <vector>

namespace bench {

// One line of the benchmarks' table: the median time of a benchmark against
// the median of its baseline, and the ratio that it must stay within.
struct Target {
    std::string what;
    std::string figure;    // the benchmark measured
    std::string baseline;  // the benchmark it is held against
    double limit;
};

// Runs the benchmarks of this program (each repeated five times, in random
// order, unless the command line says otherwise), then prints one line per
// target: both medians, their ratio with its margin (the repetitions'
// spread), the limit and whether it is held. The lines are also appended,
// tab-separated, to the file named by VANTO_BENCH_TABLE, for scripts/bench.
// Returns 1 when a target is not held or one of its benchmarks did not run
// (it failed, or the command line left it out), 0 otherwise.
int runAndReport(int argc, char** argv, const std::vector<Target>& targets);

}  // namespace bench
