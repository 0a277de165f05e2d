// The entry points of a libFuzzer build of one registered target (its name is
// VANTO_FUZZ_TARGET_NAME): libFuzzer's mutations guided by coverage, and a
// target's own mutation of the input's structure in between.
#include "testsupport/fuzzing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const fuzz::Target& target() {
    static const fuzz::Target* t = [] {
        const fuzz::Target* found = fuzz::findTarget(VANTO_FUZZ_TARGET_NAME);
        if (!found)
            std::abort();
        return found;
    }();
    return *t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target().run(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    const fuzz::Target& t = target();
    fuzz::Random random(seed);
    if (!t.mutate || random.oneIn(4))
        return LLVMFuzzerMutate(data, size, maxSize);
    const fuzz::ByteMutator bytes = [](const QByteArray& in) {
        QByteArray b = in;
        const size_t room = size_t(in.size()) * 2 + 64;
        b.resize(qsizetype(room));
        b.resize(qsizetype(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(b.data()), size_t(in.size()), room)));
        return b;
    };
    const QByteArray out = t.mutate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), random, bytes);
    if (size_t(out.size()) > maxSize || out.isEmpty())
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.constData(), size_t(out.size()));
    return size_t(out.size());
}
