#pragma once
// Fuzz targets: readers of outside input fed any bytes. Each target runs
// under two drivers: the seeded mutation loop below (a short fixed run in the
// tests, a longer one from scripts/fuzz) and, in a build with clang's
// libFuzzer, a coverage-guided fuzzer (fuzzmain.cpp). A target checks what
// must hold on every input with FUZZ_REQUIRE; a crash, a failed requirement,
// an exception that escapes, an input that runs too long or an allocation
// beyond the loop's memory bound stops the run with the input saved.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <random>

namespace fuzz {

// The mutations' source of chance: deterministic for a seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // 0 .. n - 1 (0 when n is 0).
    std::uint64_t below(std::uint64_t n) { return n ? engine_() % n : 0; }
    bool oneIn(std::uint64_t n) { return below(n) == 0; }

private:
    std::mt19937_64 engine_;
};

// Changes bytes in place: flips, inserts, deletes, copies ranges, puts in
// interesting numbers and dictionary words. The result stays within maxSize.
using ByteMutator = std::function<QByteArray(const QByteArray&)>;

struct Target {
    const char* name = nullptr;
    void (*run)(const QByteArray&) = nullptr;
    // A mutation that knows the input's structure (a zip's entries, an
    // archive's headers); it applies `bytes` to the parts it picks. Without
    // one, the input's bytes are mutated as they are.
    QByteArray (*mutate)(const QByteArray& input, Random& random, const ByteMutator& bytes) = nullptr;
    // Words the byte mutations put in (element names, keywords).
    QList<QByteArray> dictionary;
    qsizetype maxSize = 64 * 1024;
};

// Registers a target; the fuzz source files do it at start-up.
bool registerTarget(const Target& target);
const Target* findTarget(const char* name);

// The generic byte mutation, as the loop uses it.
QByteArray mutateBytes(const QByteArray& input, Random& random, const QList<QByteArray>& dictionary,
                       qsizetype maxSize);

struct LoopOptions {
    std::uint64_t seed = 1;
    // Mutated inputs after the corpus; the run also ends after `seconds`
    // when that is above 0.
    long long iterations = 0;
    double seconds = 0;
    // One input running longer than this is a hang.
    int hangSeconds = 20;
    // Address space the run may take beyond what the program holds before it.
    qint64 memoryBytes = qint64(3) << 30;
    // Where a failing input is written (crash-<target>, hang-<target>).
    QString outputFolder;
};

// The seeds, then mutants of them; returns the number of inputs run. The
// seed, iterations and seconds can be overridden by the environment
// (VANTO_FUZZ_SEED, VANTO_FUZZ_ITERATIONS, VANTO_FUZZ_SECONDS), so that
// scripts/fuzz runs the same test for longer.
long long runLoop(const Target& target, const QString& corpusFolder, LoopOptions options);

// A file name in a folder of the running program's own, for targets that
// read their input from a file.
QString scratchFile(const QString& name);

// The files of a corpus folder, by name.
QList<QByteArray> readCorpus(const QString& folder);

// Stops the run when cond is false: the input is saved and the program aborts.
[[noreturn]] void fail(const char* target, const char* what, const char* file, int line);

// The text with every ASCII letter's case flipped: what a reader that
// ignores case must read the same.
QString flipAsciiCase(const QString& s);

}  // namespace fuzz

#define FUZZ_REQUIRE(cond)                                  \
    do {                                                    \
        if (!(cond))                                        \
            ::fuzz::fail(nullptr, #cond, __FILE__, __LINE__); \
    } while (false)

// Registers a target in a fuzz source file: VANTO_FUZZ_TARGET(workbook, {...}).
#define VANTO_FUZZ_TARGET(id, ...) \
    static const bool vantoFuzzTarget_##id = ::fuzz::registerTarget(::fuzz::Target __VA_ARGS__)
