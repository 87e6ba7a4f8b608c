// The bounds-checked copy and fill routines beside the C library's memcpy and
// memset, all in one run. Every call, ours and the peer's, goes through a
// volatile function pointer, so none is inlined or specialised for a size
// and both sides pay the same call. bench/ratios.py turns the JSON output
// into the ratio table, using the peers and targets declared in main().
// With --perf_gate, each routine instead makes a fixed number of calls at a
// few sizes for scripts/perf-gate.sh (bench/perf_gate.h).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bounded.h"
#include "perf_gate.h"

namespace {

using CopyS = int (*)(void*, size_t, const void*, size_t);
using FillS = int (*)(void*, size_t, int, size_t);
using PlainCopy = void* (*)(void*, const void*, size_t);
using PlainFill = void* (*)(void*, int, size_t);

// The floor for a routine that must hand the work to the platform call and
// then return a result of its own: no checks, but no tail call either.
__attribute__((noinline)) int WrappedMemcpy(void* dest, size_t, const void* src, size_t count) {
    memcpy(dest, src, count);
    return 0;
}

__attribute__((noinline)) int WrappedMemset(void* dest, size_t, int fill, size_t count) {
    memset(dest, fill, count);
    return 0;
}

PlainCopy volatile g_memcpy = &memcpy;
PlainFill volatile g_memset = &memset;
CopyS volatile g_memcpy_s = &memcpy_s;
CopyS volatile g_memcpy_sOptAsm = &memcpy_sOptAsm;
CopyS volatile g_memcpy_sOptTc = &memcpy_sOptTc;
FillS volatile g_memset_s = &memset_s;
FillS volatile g_memset_sOptAsm = &memset_sOptAsm;
FillS volatile g_memset_sOptTc = &memset_sOptTc;
CopyS volatile g_wrapped_memcpy = &WrappedMemcpy;
FillS volatile g_wrapped_memset = &WrappedMemset;

constexpr size_t kMaxSize = size_t{1} << 20;
// Unaligned runs move dest and src off their boundaries by different amounts.
constexpr size_t kDestSkew = 1;
constexpr size_t kSrcSkew = 3;

// One pair of buffers for every benchmark, so that ours and the peer meet
// the same cache state at each size. src sits half a page off dest: with
// equal page offsets every load would wait on the previous iteration's
// stores (4K aliasing) and the figures would measure that instead.
struct Buffers {
    unsigned char* dest;
    unsigned char* src;
    Buffers() {
        constexpr size_t kSpan = kMaxSize + 4096;
        unsigned char* block = static_cast<unsigned char*>(std::aligned_alloc(4096, 2 * kSpan + 4096));
        dest = block;
        src = block + kSpan + 2048;
        std::memset(dest, 0x11, kSpan);
        std::memset(src, 0x22, kSpan);
    }
};

Buffers& Bufs() {
    static Buffers b;
    return b;
}

void SetUp(const benchmark::State& state, size_t& size, unsigned char*& dest, unsigned char*& src) {
    size = static_cast<size_t>(state.range(0));
    const bool unaligned = state.range(1) != 0;
    dest = Bufs().dest + (unaligned ? kDestSkew : 0);
    src = Bufs().src + (unaligned ? kSrcSkew : 0);
}

void Copy(benchmark::State& state, CopyS volatile* fn) {
    size_t size;
    unsigned char *dest, *src;
    SetUp(state, size, dest, src);
    for (auto _ : state) {
        int rc = (*fn)(dest, size, src, size);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void PlatformCopy(benchmark::State& state) {
    size_t size;
    unsigned char *dest, *src;
    SetUp(state, size, dest, src);
    for (auto _ : state) {
        void* r = g_memcpy(dest, src, size);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Fill(benchmark::State& state, FillS volatile* fn) {
    size_t size;
    unsigned char *dest, *src;
    SetUp(state, size, dest, src);
    const int fill = static_cast<int>(state.range(2));
    for (auto _ : state) {
        int rc = (*fn)(dest, size, fill, size);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void PlatformFill(benchmark::State& state) {
    size_t size;
    unsigned char *dest, *src;
    SetUp(state, size, dest, src);
    const int fill = static_cast<int>(state.range(2));
    for (auto _ : state) {
        void* r = g_memset(dest, fill, size);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

const int64_t kSizes[] = {1, 7, 16, 31, 64, 256, 4096, int64_t{1} << 20};

void CopyArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "unaligned"});
    for (int64_t unaligned : {0, 1}) {
        for (int64_t size : kSizes) {
            b->Args({size, unaligned});
        }
    }
}

// 0 on an aligned dest has its own wide-store path; 0x5A stands for every
// other value.
void FillArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "unaligned", "fill"});
    for (int64_t fill : {0, 0x5A}) {
        for (int64_t unaligned : {0, 1}) {
            for (int64_t size : kSizes) {
                b->Args({size, unaligned, fill});
            }
        }
    }
}

void BM_memcpy(benchmark::State& s) { PlatformCopy(s); }
void BM_memcpy_s(benchmark::State& s) { Copy(s, &g_memcpy_s); }
void BM_memcpy_sOptAsm(benchmark::State& s) { Copy(s, &g_memcpy_sOptAsm); }
void BM_memcpy_sOptTc(benchmark::State& s) { Copy(s, &g_memcpy_sOptTc); }
void BM_wrapped_memcpy(benchmark::State& s) { Copy(s, &g_wrapped_memcpy); }
void BM_same_memcpy(benchmark::State& s) { PlatformCopy(s); }
void BM_memset(benchmark::State& s) { PlatformFill(s); }
void BM_memset_s(benchmark::State& s) { Fill(s, &g_memset_s); }
void BM_memset_sOptAsm(benchmark::State& s) { Fill(s, &g_memset_sOptAsm); }
void BM_memset_sOptTc(benchmark::State& s) { Fill(s, &g_memset_sOptTc); }
void BM_wrapped_memset(benchmark::State& s) { Fill(s, &g_wrapped_memset); }
void BM_same_memset(benchmark::State& s) { PlatformFill(s); }

BENCHMARK(BM_memcpy)->Apply(CopyArgs);
BENCHMARK(BM_memcpy_s)->Apply(CopyArgs);
BENCHMARK(BM_memcpy_sOptAsm)->Apply(CopyArgs);
BENCHMARK(BM_memcpy_sOptTc)->Apply(CopyArgs);
BENCHMARK(BM_wrapped_memcpy)->Apply(CopyArgs);
BENCHMARK(BM_same_memcpy)->Apply(CopyArgs);
BENCHMARK(BM_memset)->Apply(FillArgs);
BENCHMARK(BM_memset_s)->Apply(FillArgs);
BENCHMARK(BM_memset_sOptAsm)->Apply(FillArgs);
BENCHMARK(BM_memset_sOptTc)->Apply(FillArgs);
BENCHMARK(BM_wrapped_memset)->Apply(FillArgs);
BENCHMARK(BM_same_memset)->Apply(FillArgs);

// The gate's cases, named as the benchmark runs are: aligned buffers, a
// fill of 0 (the wide-store path) and of 0x5A (every other value).
void GateCases() {
    const struct {
        const char* name;
        CopyS volatile* fn;
    } copies[] = {
        {"BM_memcpy_s", &g_memcpy_s}, {"BM_memcpy_sOptAsm", &g_memcpy_sOptAsm}, {"BM_memcpy_sOptTc", &g_memcpy_sOptTc}};
    const struct {
        const char* name;
        FillS volatile* fn;
    } fills[] = {
        {"BM_memset_s", &g_memset_s}, {"BM_memset_sOptAsm", &g_memset_sOptAsm}, {"BM_memset_sOptTc", &g_memset_sOptTc}};
    unsigned char* const dest = Bufs().dest;
    unsigned char* const src = Bufs().src;
    for (const size_t size : {1, 8, 16, 64, 4096}) {
        const std::string args = "/size:" + std::to_string(size) + "/unaligned:0";
        for (const auto& c : copies) {
            perf_gate::MeasureCalls(c.name + args, 1000, [&] {
                int rc = (*c.fn)(dest, size, src, size);
                benchmark::DoNotOptimize(rc);
                benchmark::ClobberMemory();
            });
        }
        for (const int fill : {0, 0x5A}) {
            for (const auto& c : fills) {
                perf_gate::MeasureCalls(c.name + args + "/fill:" + std::to_string(fill), 1000, [&] {
                    int rc = (*c.fn)(dest, size, fill, size);
                    benchmark::DoNotOptimize(rc);
                    benchmark::ClobberMemory();
                });
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (perf_gate::Requested(argc, argv)) {
        GateCases();
        return 0;
    }
    // Read by bench/ratios.py: who each routine is measured against, and the
    // largest ratio each may show (where several match, all must hold).
    // The wrapper is every member's second peer, reported but not judged:
    // code placement alone moves two identical wrappers by several percent.
    benchmark::AddCustomContext("peer:BM_memcpy_s", "BM_memcpy BM_wrapped_memcpy");
    benchmark::AddCustomContext("peer:BM_memcpy_sOptAsm", "BM_memcpy BM_wrapped_memcpy");
    benchmark::AddCustomContext("peer:BM_memcpy_sOptTc", "BM_memcpy BM_wrapped_memcpy");
    benchmark::AddCustomContext("peer:BM_memset_s", "BM_memset BM_wrapped_memset");
    benchmark::AddCustomContext("peer:BM_memset_sOptAsm", "BM_memset BM_wrapped_memset");
    benchmark::AddCustomContext("peer:BM_memset_sOptTc", "BM_memset BM_wrapped_memset");
    // Two references without targets: the wrapper floor above, and the
    // platform call against itself, whose spread from 1.0 is the noise.
    benchmark::AddCustomContext("peer:BM_wrapped_memcpy", "BM_memcpy");
    benchmark::AddCustomContext("peer:BM_wrapped_memset", "BM_memset");
    benchmark::AddCustomContext("peer:BM_same_memcpy", "BM_memcpy");
    benchmark::AddCustomContext("peer:BM_same_memset", "BM_memset");
    benchmark::AddCustomContext("target:plain", "1.10 ^BM_mem(cpy|set)_s/ @^BM_mem(cpy|set)$");
    benchmark::AddCustomContext("target:small-copy", "1.00 ^BM_memcpy_sOpt(Asm|Tc)/size:(1|7|16|31|64)/ @^BM_memcpy$");
    benchmark::AddCustomContext("target:small-fill", "1.00 ^BM_memset_sOpt(Asm|Tc)/size:(1|7|16|31)/ @^BM_memset$");
    benchmark::AddCustomContext("target:large",
                                "1.02 ^BM_mem(cpy|set)_s(OptAsm|OptTc)?/size:(4096|1048576)/ @^BM_mem(cpy|set)$");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
