// The copy and fill families against a model of their result table: each
// input is a run of calls on one heap arena, with destinations, sources,
// declared sizes and counts drawn from the input (null pointers, touching
// and overlapping ranges, sizes at and beyond SEC_MAX_LEN). After every call
// the result code and every byte of the arena must be what the model says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bounded.h"

namespace {

constexpr size_t kArena = 640;
constexpr size_t kMaxCalls = 64;

using CopyFn = int (*)(void*, size_t, const void*, size_t);
using FillFn = int (*)(void*, size_t, int, size_t);

struct CopyMember {
    const char* name;
    CopyFn fn;
    bool testsSize;
};
struct FillMember {
    const char* name;
    FillFn fn;
    bool testsSize;
};

const CopyMember kCopies[] = {
    {"memcpy_s", memcpy_s, true},
    {"memcpy_sOptAsm", memcpy_sOptAsm, true},
    {"memcpy_sOptTc", memcpy_sOptTc, false},
};
const FillMember kFills[] = {
    {"memset_s", memset_s, true},
    {"memset_sOptAsm", memset_sOptAsm, true},
    {"memset_sOptTc", memset_sOptTc, false},
};

// What the model expects one call to do: its result, and the bytes it
// stores (none, a copy of count bytes, or destSize bytes of one value).
struct Outcome {
    int result = SEC_OK;
    enum { None, Copy, Set } write = None;
    size_t length = 0;
    unsigned char value = 0;
};

Outcome ModelCopy(bool testsSize, uintptr_t dest, size_t destSize, uintptr_t src, size_t count) {
    Outcome o;
    // Range ends as the mathematical sums: a count that would wrap the address
    // space overlaps everything.
    const bool disjoint = (src < dest && count <= dest - src) || (dest < src && count <= src - dest);
    if (count != 0 && (!testsSize || destSize <= SEC_MAX_LEN) && src != 0 && dest != 0 && count <= destSize &&
        disjoint) {
        o.write = Outcome::Copy;
        o.length = count;
        return o;
    }
    if (destSize == 0 || destSize > SEC_MAX_LEN) {
        o.result = 34;
    } else if (dest == 0) {
        o.result = 22;
    } else if (src == 0) {
        o.result = SEC_EINVAL_CLEARED;
    } else if (count > destSize) {
        o.result = SEC_ERANGE_CLEARED;
    } else if ((src < dest && dest - src < count) || (dest < src && src - dest < count)) {
        o.result = SEC_EOVERLAP_CLEARED;
    } else {
        return o;
    }
    if (o.result != 34 && o.result != 22) {
        o.write = Outcome::Set;
        o.length = destSize;
        o.value = 0;
    }
    return o;
}

Outcome ModelFill(bool testsSize, uintptr_t dest, size_t destSize, int fill, size_t count) {
    Outcome o;
    o.value = static_cast<unsigned char>(fill);
    if (dest != 0 && (!testsSize || destSize <= SEC_MAX_LEN) && count <= destSize) {
        o.write = Outcome::Set;
        o.length = count;
        return o;
    }
    if (destSize == 0 || destSize > SEC_MAX_LEN) {
        o.result = 34;
    } else if (dest == 0) {
        o.result = 22;
    } else {
        o.result = SEC_ERANGE_CLEARED;
        o.write = Outcome::Set;
        o.length = destSize;
    }
    return o;
}

size_t PickSize(FuzzedDataProvider* fdp, size_t room) {
    switch (fdp->ConsumeIntegral<uint8_t>() % 8) {
        case 0:
            return SEC_MAX_LEN;
        case 1:
            return SEC_MAX_LEN + 1;
        case 2:
            return SIZE_MAX;
        case 3:
            return fdp->ConsumeIntegral<size_t>();
        case 4:
            return fdp->ConsumeIntegralInRange<size_t>(0, 80);  // around both fast-path thresholds
        default:
            return fdp->ConsumeIntegralInRange<size_t>(0, room);
    }
}

size_t PickCount(FuzzedDataProvider* fdp, size_t destSize, size_t room) {
    switch (fdp->ConsumeIntegral<uint8_t>() % 8) {
        case 0:
            return 0;
        case 1:
            return destSize + 1;
        case 2:
            return destSize;
        case 3:
            return fdp->ConsumeIntegral<size_t>();
        case 4:
            return fdp->ConsumeIntegralInRange<size_t>(0, 80);
        default:
            return fdp->ConsumeIntegralInRange<size_t>(0, room);
    }
}

[[noreturn]] void Fail(const char* name, const char* what, size_t destOff, size_t destSize, size_t srcOff, size_t count,
                       int got, int want) {
    std::fprintf(stderr, "%s: %s (dest +%zu, destSize %zu, src +%zu, count %zu): result %d, model %d\n", name, what,
                 destOff, destSize, srcOff, count, got, want);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    // Sized exactly, so AddressSanitizer reports any access outside it.
    unsigned char* arena = static_cast<unsigned char*>(std::malloc(kArena));
    const uint8_t seed = fdp.ConsumeIntegral<uint8_t>();
    for (size_t i = 0; i < kArena; ++i) arena[i] = static_cast<unsigned char>(i * 7 + seed);
    std::vector<unsigned char> model(arena, arena + kArena);
    const uintptr_t base = reinterpret_cast<uintptr_t>(arena);

    for (size_t call = 0; call < kMaxCalls && fdp.remaining_bytes() > 0; ++call) {
        const uint8_t pick = fdp.ConsumeIntegral<uint8_t>();
        const bool nullDest = (pick & 0x30) == 0x30;
        const size_t destOff = fdp.ConsumeIntegralInRange<size_t>(0, kArena);
        const uintptr_t dest = nullDest ? 0 : base + destOff;
        const size_t destSize = PickSize(&fdp, kArena - destOff);
        const size_t count = PickCount(&fdp, destSize, kArena - destOff);

        Outcome o;
        const char* name;
        size_t srcOff = 0;
        uintptr_t src = 0;
        int fill = 0;
        const bool copy = (pick & 1) == 0;
        const size_t member = (pick >> 1) % 3;
        if (copy) {
            const bool nullSrc = (pick & 0xC0) == 0xC0;
            srcOff = fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange<size_t>(0, kArena)
                                       : destOff + fdp.ConsumeIntegralInRange<size_t>(0, 16) - 8;
            src = nullSrc || srcOff > kArena ? 0 : base + srcOff;
            name = kCopies[member].name;
            o = ModelCopy(kCopies[member].testsSize, dest, destSize, src, count);
            // Only what the model says is read must lie in the arena.
            if (o.write == Outcome::Copy && o.length > kArena - srcOff) continue;
        } else {
            fill = fdp.ConsumeIntegral<int>();
            name = kFills[member].name;
            o = ModelFill(kFills[member].testsSize, dest, destSize, fill, count);
        }
        // A call the model has write outside the arena is not made.
        if (o.write != Outcome::None && o.length > kArena - destOff) continue;

        const int got = copy ? kCopies[member].fn(reinterpret_cast<void*>(dest), destSize,
                                                  reinterpret_cast<const void*>(src), count)
                             : kFills[member].fn(reinterpret_cast<void*>(dest), destSize, fill, count);
        if (got != o.result) Fail(name, "result code", destOff, destSize, srcOff, count, got, o.result);

        if (o.write == Outcome::Copy) {
            std::memmove(&model[destOff], &model[srcOff], o.length);
        } else if (o.write == Outcome::Set) {
            std::memset(&model[destOff], o.value, o.length);
        }
        if (std::memcmp(arena, model.data(), kArena) != 0) {
            size_t at = 0;
            while (arena[at] == model[at]) ++at;
            std::fprintf(stderr, "first differing byte at arena +%zu\n", at);
            Fail(name, "destination bytes", destOff, destSize, srcOff, count, got, o.result);
        }
    }
    std::free(arena);
    return 0;
}
