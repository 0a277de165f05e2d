#include "testsupport/fuzzing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fuzz {

namespace {

QList<Target>& targets() {
    static QList<Target> list;
    return list;
}

// ---- the input in flight, for the crash handler and the watchdog ----

std::atomic<const char*> currentData{nullptr};
std::atomic<size_t> currentSize{0};
std::atomic<qint64> currentStartMs{0};  // 0: no input running
char crashPath[4096];
char hangPath[4096];
const char* currentTarget = "fuzz";

void writeInput(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char* data = currentData.load();
    size_t left = currentSize.load();
    while (data && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0)
            break;
        data += n;
        left -= size_t(n);
    }
    ::close(fd);
}

void say(const char* a, const char* b = "", const char* c = "") {
    for (const char* s : {a, b, c})
        if (s && *s) {
            [[maybe_unused]] const ssize_t n = ::write(2, s, std::strlen(s));
        }
}

void onDeadlySignal(int sig) {
    if (currentData.load()) {
        writeInput(crashPath);
        say("\nfuzz: the input that stopped the run is in ", crashPath, "\n");
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

class CrashGuard {
public:
    CrashGuard() {
        // Its own stack, so that a stack overflow still reaches the handler.
        altStack_.resize(1 << 16);
        stack_t ss{};
        ss.ss_sp = altStack_.data();
        ss.ss_size = size_t(altStack_.size());
        sigaltstack(&ss, &oldStack_);
        struct sigaction sa {};
        sa.sa_handler = onDeadlySignal;
        sa.sa_flags = SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < int(std::size(signals_)); ++i)
            sigaction(signals_[i], &sa, &old_[i]);
    }
    ~CrashGuard() {
        for (int i = 0; i < int(std::size(signals_)); ++i)
            sigaction(signals_[i], &old_[i], nullptr);
        sigaltstack(&oldStack_, nullptr);
    }

private:
    static constexpr int signals_[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    struct sigaction old_[std::size(signals_)] {};
    QByteArray altStack_;
    stack_t oldStack_{};
};

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Watchdog {
public:
    explicit Watchdog(int hangSeconds) : limitMs_(qint64(hangSeconds) * 1000) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const qint64 started = currentStartMs.load();
                if (started && nowMs() - started > limitMs_) {
                    writeInput(hangPath);
                    say("\nfuzz: an input ran too long (a hang); it is in ", hangPath, "\n");
                    std::_Exit(3);
                }
            }
        });
    }
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }

private:
    qint64 limitMs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A bound on the address space, so that an input that would take memory
// without end fails with bad_alloc (which the loop reports) instead of
// exhausting the machine.
class MemoryBound {
public:
    explicit MemoryBound(qint64 extra) {
        if (extra <= 0 || getrlimit(RLIMIT_AS, &old_) != 0)
            return;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        const rlim_t want = rlim_t(pages * sysconf(_SC_PAGESIZE) + extra);
        if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur < want)
            return;
        struct rlimit r = old_;
        r.rlim_cur = want;
        set_ = setrlimit(RLIMIT_AS, &r) == 0;
    }
    ~MemoryBound() {
        if (set_)
            setrlimit(RLIMIT_AS, &old_);
    }

private:
    struct rlimit old_ {};
    bool set_ = false;
};

void runOne(const Target& t, const QByteArray& input, long long index, const QString& folder,
            std::uint64_t seed) {
    const QByteArray base = QFile::encodeName(folder) + '/';
    std::snprintf(crashPath, sizeof crashPath, "%scrash-%s-%llu-%lld", base.constData(), t.name,
                  static_cast<unsigned long long>(seed), index);
    std::snprintf(hangPath, sizeof hangPath, "%shang-%s-%llu-%lld", base.constData(), t.name,
                  static_cast<unsigned long long>(seed), index);
    currentTarget = t.name;
    currentData = input.constData();
    currentSize = size_t(input.size());
    currentStartMs = nowMs();
    try {
        t.run(input);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: %s let an exception escape: %s\n", t.name, e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "fuzz: %s let an exception escape\n", t.name);
        std::abort();
    }
    currentStartMs = 0;
    currentData = nullptr;
    currentSize = 0;
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const qulonglong v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}

const QList<QByteArray> interesting = {
    QByteArray("\0", 1), "\xff", "\x7f", "\x80", "-1", "0", "65535", "65536", "2147483647", "4294967296",
    "18446744073709551616", "1048576", "1048577", "16384", "XFD1048576", "XFE1", "A0", "1e308", "NaN", "..",
    "/", "\\", "%", "&", "=", "\r\n", "\n", " ",
};

}  // namespace

QString scratchFile(const QString& name) {
    // In memory where the machine offers it: a target writes a file per input.
    static QTemporaryDir dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable()) {
            QTemporaryDir inMemory(QStringLiteral("/dev/shm/vanto-fuzz-XXXXXX"));
            if (inMemory.isValid())
                return inMemory;
        }
        return QTemporaryDir();
    }();
    return dir.filePath(name);
}

bool registerTarget(const Target& target) {
    targets().append(target);
    return true;
}

const Target* findTarget(const char* name) {
    for (const Target& t : targets())
        if (std::strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

QByteArray mutateBytes(const QByteArray& input, Random& r, const QList<QByteArray>& dictionary, qsizetype maxSize) {
    QByteArray b = input;
    const int rounds = 1 + int(r.below(4));
    for (int round = 0; round < rounds; ++round) {
        const qsizetype n = b.size();
        const qsizetype at = qsizetype(r.below(std::uint64_t(n) + 1));
        switch (r.below(10)) {
        case 0:  // flip a bit
            if (n)
                b[at % n] = char(b[at % n] ^ (1 << r.below(8)));
            break;
        case 1:  // a random byte
            if (n)
                b[at % n] = char(r.below(256));
            break;
        case 2: {  // erase a range
            const qsizetype len = qsizetype(r.below(std::uint64_t(std::max<qsizetype>(1, (n - at) / 2)) + 1));
            b.remove(at, len);
            break;
        }
        case 3: {  // insert random bytes
            QByteArray ins;
            for (int i = 1 + int(r.below(8)); i > 0; --i)
                ins += char(r.below(256));
            b.insert(at, ins);
            break;
        }
        case 4:
        case 5: {  // an interesting value or a word, inserted or written over
            const QList<QByteArray>& from = dictionary.isEmpty() || r.oneIn(2) ? interesting : dictionary;
            const QByteArray& w = from.at(qsizetype(r.below(std::uint64_t(from.size()))));
            if (r.oneIn(2))
                b.insert(at, w);
            else
                b.replace(at, std::min<qsizetype>(w.size(), n - at), w);
            break;
        }
        case 6: {  // copy a range elsewhere
            if (!n)
                break;
            const qsizetype from = qsizetype(r.below(std::uint64_t(n)));
            const qsizetype len = 1 + qsizetype(r.below(std::uint64_t(std::min<qsizetype>(n - from, 256))));
            b.insert(at, b.mid(from, len));
            break;
        }
        case 7: {  // repeat a range: deep nesting, long lists
            if (!n)
                break;
            const qsizetype from = qsizetype(r.below(std::uint64_t(n)));
            const qsizetype len = 1 + qsizetype(r.below(std::uint64_t(std::min<qsizetype>(n - from, 64))));
            const QByteArray piece = b.mid(from, len);
            b.insert(from, piece.repeated(1 + int(r.below(200))));
            break;
        }
        case 8:  // cut the end
            b.truncate(at);
            break;
        default: {  // change a decimal number in place
            qsizetype i = at;
            while (i < n && !(b[i] >= '0' && b[i] <= '9'))
                ++i;
            if (i >= n)
                break;
            qsizetype j = i;
            while (j < n && b[j] >= '0' && b[j] <= '9')
                ++j;
            static const char* const numbers[] = {"0", "1", "-1", "255", "32768", "65536", "1048576",
                                                  "1048577", "2147483648", "99999999999999999999"};
            b.replace(i, j - i, numbers[r.below(std::size(numbers))]);
            break;
        }
        }
    }
    if (b.size() > maxSize)
        b.truncate(maxSize);
    return b;
}

QList<QByteArray> readCorpus(const QString& folder) {
    QList<QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

long long runLoop(const Target& t, const QString& corpusFolder, LoopOptions o) {
    o.seed = envNumber("VANTO_FUZZ_SEED", o.seed);
    if (qEnvironmentVariableIsSet("VANTO_FUZZ_SECONDS")) {
        o.seconds = double(envNumber("VANTO_FUZZ_SECONDS", 0));
        o.iterations = -1;
    }
    if (qEnvironmentVariableIsSet("VANTO_FUZZ_ITERATIONS"))
        o.iterations = (long long)envNumber("VANTO_FUZZ_ITERATIONS", 0);
    if (o.outputFolder.isEmpty())
        o.outputFolder = qEnvironmentVariableIsSet("VANTO_FUZZ_OUTPUT") ? qEnvironmentVariable("VANTO_FUZZ_OUTPUT")
                                                                        : QDir::currentPath();
    QDir().mkpath(o.outputFolder);

    QList<QByteArray> pool = readCorpus(corpusFolder);
    if (pool.isEmpty())
        pool << QByteArray();
    const qsizetype seeds = pool.size();

    CrashGuard crashes;
    Watchdog watchdog(o.hangSeconds);
    MemoryBound memory(o.memoryBytes);
    Random random(o.seed);
    const ByteMutator bytes = [&](const QByteArray& in) { return mutateBytes(in, random, t.dictionary, t.maxSize); };

    long long count = 0;
    for (const QByteArray& seed : std::as_const(pool).mid(0, seeds))
        runOne(t, seed, count++, o.outputFolder, o.seed);
    QElapsedTimer clock;
    clock.start();
    for (long long i = 0; o.iterations < 0 || i < o.iterations; ++i) {
        if (o.seconds > 0 && clock.elapsed() > qint64(o.seconds * 1000))
            break;
        const QByteArray& base = pool.at(qsizetype(random.below(std::uint64_t(pool.size()))));
        const QByteArray input =
            t.mutate && !random.oneIn(8) ? t.mutate(base, random, bytes) : bytes(base);
        runOne(t, input, count++, o.outputFolder, o.seed);
        // Mutants join the pool, so that changes pile up over the run.
        if (pool.size() < seeds + 256)
            pool << input;
        else
            pool[seeds + qsizetype(random.below(256))] = input;
    }
    return count;
}

void fail(const char* target, const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz: %s: requirement failed: %s (%s:%d)\n", target ? target : currentTarget, what, file,
                 line);
    std::fflush(stderr);
    std::abort();
}

QString flipAsciiCase(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 128 && c.isLetter())
            c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

}  // namespace fuzz
