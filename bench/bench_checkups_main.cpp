// One run of the check-up benchmarks: saving a check-up of 40 items and
// opening the history of 10,000 check-ups, each against the bare statements
// it runs, with both ratios printed at the end. Target: within 2 times.
#include "clinic/core/state.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

void printRatio(const RatioReporter& r, const char* what, const char* measured, const char* bare) {
    const auto m = r.times.find(measured), b = r.times.find(bare);
    if (m != r.times.end() && b != r.times.end() && b->second > 0)
        std::printf("%s: %.2f (target: at most 2)\n", what, m->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A failing save reports itself in the error window: the scripted
    // responder closes it, and the benchmark stops with the error.
    testsupport::ScriptedResponder responder;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "saveCheckUp / bare statements", "BM_SaveCheckUp", "BM_BareStatements");
    printRatio(reporter, "history window / bare statement", "BM_OpenHistory", "BM_BareHistorySql");
    clinic::state().dbConnection.close();
    benchmark::Shutdown();
    return 0;
}
