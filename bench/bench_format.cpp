// snprintf_s beside the C library's snprintf, {fmt}'s format_to_n and
// stb_sprintf, all in one run: BM_snprintf_s/<case>, BM_snprintf/<case>,
// BM_fmt_format_to_n/<case> and BM_stbsp_snprintf/<case> format the same
// arguments, cycling through eight values so that digit counts vary as in
// real use. bench/ratios.py turns the JSON output into the ratio tables,
// with the peers and targets declared in main(). BM_forward_once/<case> and
// BM_forward_twice/<case> measure floors of the floating-point cases (see
// below); the second is what their target is set against.
// Built with CAMSCHED_BENCH_BASELINE, BM_baseline_snprintf_s/<case> is the
// engine of another revision (scripts/bench.sh BENCH_BASELINE=<rev>) in the
// same run.
// With --perf_gate, each snprintf_s case instead makes a fixed number of
// calls for scripts/perf-gate.sh (bench/perf_gate.h).
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include <fmt/format.h>

#define STB_SPRINTF_IMPLEMENTATION
#include "stb_sprintf.h"

#include "bounded.h"
#include "perf_gate.h"

#ifdef CAMSCHED_BENCH_BASELINE
extern "C" int SecBase_snprintf_s(char* dest, size_t destSize, size_t count, const char* format, ...);
#endif

namespace {

constexpr int kValues = 8;
constexpr size_t kBufSize = 256;

const int kInts[kValues] = {7, 123, -45678, 2147483647, 0, 99, -1, 31337};
const long long kLongs[kValues] = {
    1234567890123LL, -9223372036854775807LL - 1, 42, 0, 9223372036854775807LL, -77, 1000000, 4294967296LL};
const double kDoubles[kValues] = {3.14159, -2.5, 0.005, 1234567.891, 0.0, 1e-3, 99.995, -0.125};
// Addresses as a 64-bit process has them: heap, stack, code, small.
const void* const kPointers[kValues] = {
    reinterpret_cast<const void*>(uintptr_t{0x55d0c0a012a0}), reinterpret_cast<const void*>(uintptr_t{0x7ffd3c9e1f48}),
    reinterpret_cast<const void*>(uintptr_t{0x7f1a2b3c4d50}), reinterpret_cast<const void*>(uintptr_t{0x1000}),
    reinterpret_cast<const void*>(uintptr_t{0x55d0c0b3e010}), reinterpret_cast<const void*>(uintptr_t{0xdeadbeef}),
    reinterpret_cast<const void*>(uintptr_t{0x7f00000000ff}), reinterpret_cast<const void*>(uintptr_t{0x400080})};
const char kText40[] = "sched velo scene backNormalPreview 30fps";
static_assert(sizeof(kText40) == 41, "the string case formats 40 characters");
// A short ASCII wide string, as a host's names and tags are.
const wchar_t kWide[] = L"backNormalPreview";

enum Impl { kOurs, kLibc, kStb, kLibcAgain, kFmt, kBaseline, kImpls };

// Each case formats the same arguments with each implementation; the format
// goes through DoNotOptimize so no compiler turns a call into a copy. fmt's
// format string is checked at compile time, as users of {fmt} write it.
#ifdef CAMSCHED_BENCH_BASELINE
#define BASELINE_CALL(b, f, ...) SecBase_snprintf_s(b, kBufSize, kBufSize - 1, f, __VA_ARGS__)
#else
#define BASELINE_CALL(b, f, ...) ((void)(b), (void)(f), 0)
#endif

#define CASE_LOOP(body)              \
    char b[kBufSize];                \
    int i = 0;                       \
    for (auto _ : state) {           \
        int r = body;                \
        benchmark::DoNotOptimize(r); \
        benchmark::ClobberMemory();  \
        i = (i + 1) & (kValues - 1); \
    }

// The same loop for the instruction-count gate: n calls, no timing.
#define CALLS_LOOP(n, body)          \
    char b[kBufSize];                \
    int i = 0;                       \
    for (long k = 0; k < (n); ++k) { \
        int r = body;                \
        benchmark::DoNotOptimize(r); \
        benchmark::ClobberMemory();  \
        i = (i + 1) & (kValues - 1); \
    }

#define FORMAT_CASE(name, printfFormat, fmtFormat, ...)                                          \
    template <int I>                                                                             \
    void name(benchmark::State& state) {                                                         \
        const char* f = printfFormat;                                                            \
        benchmark::DoNotOptimize(f);                                                             \
        if (I == kOurs) {                                                                        \
            CASE_LOOP(snprintf_s(b, kBufSize, kBufSize - 1, f, __VA_ARGS__))                     \
        } else if (I == kLibc || I == kLibcAgain) {                                              \
            CASE_LOOP(std::snprintf(b, kBufSize, f, __VA_ARGS__))                                \
        } else if (I == kStb) {                                                                  \
            CASE_LOOP(stbsp_snprintf(b, kBufSize, f, __VA_ARGS__))                               \
        } else if (I == kFmt) {                                                                  \
            CASE_LOOP(FmtInto(b, fmt::format_to_n(b, kBufSize - 1, fmtFormat, __VA_ARGS__).out)) \
        } else {                                                                                 \
            CASE_LOOP(BASELINE_CALL(b, f, __VA_ARGS__))                                          \
        }                                                                                        \
    }                                                                                            \
    [[maybe_unused]] constexpr const char* name##Format = printfFormat;                          \
    void name##Calls(long n) {                                                                   \
        const char* f = printfFormat;                                                            \
        benchmark::DoNotOptimize(f);                                                             \
        CALLS_LOOP(n, snprintf_s(b, kBufSize, kBufSize - 1, f, __VA_ARGS__))                     \
    }

// What format_to_n leaves to its caller: the terminating NUL and a count.
inline int FmtInto(char* b, char* end) {
    *end = '\0';
    return static_cast<int>(end - b);
}

FORMAT_CASE(LogLine, "%s<%d>: id %d value %d", "{}<{}>: id {} value {}", "veloSetEnable", kInts[i] & 0xFFF, kInts[i],
            kInts[(i + 3) & (kValues - 1)])
// {fmt} writes 0x0 where printf's %#x writes 0 for zero; otherwise the same.
FORMAT_CASE(HexFlagsWidth, "%08x %#x %-10s|%5d", "{:08x} {:#x} {:<10}|{:5}", static_cast<unsigned>(kInts[i]),
            static_cast<unsigned>(kInts[(i + 1) & (kValues - 1)]), "abc", kInts[(i + 2) & (kValues - 1)])
FORMAT_CASE(Int, "%d", "{}", kInts[i])
FORMAT_CASE(LongLong, "%lld", "{}", kLongs[i])
FORMAT_CASE(HexAltLeft, "%#-12x", "{:<#12x}", static_cast<unsigned>(kInts[i]))
FORMAT_CASE(String40, "%s", "{}", kText40 + (i & 0))
FORMAT_CASE(Pointer, "%p", "{}", kPointers[i])
FORMAT_CASE(Fixed2, "%.2f", "{:.2f}", kDoubles[i])
FORMAT_CASE(Exp, "%e", "{:e}", kDoubles[i])
FORMAT_CASE(General, "%g", "{:g}", kDoubles[i])

// Wide text has no {fmt} or stb_sprintf form into a narrow buffer; the C
// library is its peer.
template <int I>
void WideString(benchmark::State& state) {
    const char* f = "%ls";
    benchmark::DoNotOptimize(f);
    if (I == kOurs) {
        CASE_LOOP(snprintf_s(b, kBufSize, kBufSize - 1, f, kWide + (i & 0)))
    } else if (I == kLibc || I == kLibcAgain) {
        CASE_LOOP(std::snprintf(b, kBufSize, f, kWide + (i & 0)))
    } else {
        CASE_LOOP(BASELINE_CALL(b, f, kWide + (i & 0)))
    }
}

void WideStringCalls(long n) {
    const char* f = "%ls";
    benchmark::DoNotOptimize(f);
    CALLS_LOOP(n, snprintf_s(b, kBufSize, kBufSize - 1, f, kWide + (i & 0)))
}

// Floors for the floating-point cases, which every implementation that hands
// the conversion to vsnprintf pays: one variadic call forwarding to
// vsnprintf (what snprintf itself is), and the delegation floor, the shape
// snprintf_s must have without parsing anything: a variadic entry, a second
// variadic call that re-passes the value to vsnprintf into a conversion
// buffer, and the copy out of it. The engine's floating-point target is a
// ratio against the second.
__attribute__((noinline)) int ForwardOnce(char* b, size_t n, const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    const int r = std::vsnprintf(b, n, f, ap);
    va_end(ap);
    return r;
}

__attribute__((noinline)) int FormatInto(char* out, size_t n, const char* conversion, ...) {
    va_list ap;
    va_start(ap, conversion);
    const int r = std::vsnprintf(out, n, conversion, ap);
    va_end(ap);
    return r;
}

__attribute__((noinline)) int ForwardTwiceBody(char* b, size_t n, const char* f, va_list ap) {
    char conversion[512];
    const int r = FormatInto(conversion, sizeof conversion, f, va_arg(ap, double));
    if (r < 0 || static_cast<size_t>(r) >= n) {
        b[0] = '\0';
        return -1;
    }
    std::memcpy(b, conversion, static_cast<size_t>(r) + 1);
    return r;
}

__attribute__((noinline)) int ForwardTwice(char* b, size_t n, const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    const int r = ForwardTwiceBody(b, n, f, ap);
    va_end(ap);
    return r;
}

template <int (*Fn)(char*, size_t, const char*, ...)>
void Floor(benchmark::State& state, const char* f) {
    benchmark::DoNotOptimize(f);
    char b[kBufSize];
    int i = 0;
    for (auto _ : state) {
        int r = Fn(b, kBufSize, f, kDoubles[i]);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        i = (i + 1) & (kValues - 1);
    }
}

struct Case {
    const char* name;
    bool narrowOnly;  // no {fmt} or stb_sprintf peer
    void (*fn[kImpls])(benchmark::State&);
    void (*calls)(long);  // snprintf_s, n times, for the gate
};

// clang-format reads the template arguments here as comparisons.
// clang-format off
#define CASE(name, narrowOnly)                                                                              \
    {                                                                                                       \
        #name, narrowOnly,                                                                                  \
        {name<kOurs>, name<kLibc>, name<kStb>, name<kLibcAgain>, name<kFmt>, name<kBaseline>}, name##Calls \
    }
// clang-format on
const Case kCases[] = {CASE(LogLine, false),  CASE(HexFlagsWidth, false), CASE(Int, false),
                       CASE(LongLong, false), CASE(HexAltLeft, false),    CASE(String40, false),
                       CASE(Pointer, false),  CASE(Fixed2, false),        CASE(Exp, false),
                       CASE(General, false),  CASE(WideString, true)};

}  // namespace

int main(int argc, char** argv) {
    // BM_snprintf_again is the C library against itself: its distance from
    // 1.0 is the noise of the run.
    static const char* const families[kImpls] = {"BM_snprintf_s",     "BM_snprintf",        "BM_stbsp_snprintf",
                                                 "BM_snprintf_again", "BM_fmt_format_to_n", "BM_baseline_snprintf_s"};
    if (perf_gate::Requested(argc, argv)) {
        // A multiple of the eight argument values, so every value counts alike.
        for (const Case& c : kCases) perf_gate::Measure(std::string(families[kOurs]) + "/" + c.name, 800, c.calls);
        return 0;
    }
    for (const Case& c : kCases) {
        for (int k = 0; k < kImpls; ++k) {
            if ((c.narrowOnly && (k == kStb || k == kFmt))) {
                continue;
            }
#ifndef CAMSCHED_BENCH_BASELINE
            if (k == kBaseline) {
                continue;
            }
#endif
            benchmark::RegisterBenchmark((std::string(families[k]) + "/" + c.name).c_str(), c.fn[k]);
        }
    }
    const struct {
        const char* name;
        const char* format;
    } floatCases[] = {{"Fixed2", Fixed2Format}, {"Exp", ExpFormat}, {"General", GeneralFormat}};
    for (const auto& c : floatCases) {
        benchmark::RegisterBenchmark((std::string("BM_forward_once/") + c.name).c_str(), Floor<ForwardOnce>, c.format);
        benchmark::RegisterBenchmark((std::string("BM_forward_twice/") + c.name).c_str(), Floor<ForwardTwice>,
                                     c.format);
    }
    // Read by bench/ratios.py: who each routine is measured against, and the
    // largest ratio each may show against which peer.
#ifdef CAMSCHED_BENCH_BASELINE
    benchmark::AddCustomContext(
        "peer:BM_snprintf_s",
        "BM_snprintf BM_fmt_format_to_n BM_stbsp_snprintf BM_forward_twice BM_baseline_snprintf_s");
    benchmark::AddCustomContext("peer:BM_baseline_snprintf_s", "BM_snprintf BM_fmt_format_to_n BM_forward_twice");
#else
    benchmark::AddCustomContext("peer:BM_snprintf_s",
                                "BM_snprintf BM_fmt_format_to_n BM_stbsp_snprintf BM_forward_twice");
#endif
    benchmark::AddCustomContext("peer:BM_fmt_format_to_n", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_snprintf_again", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_forward_once", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_forward_twice", "BM_snprintf");
    benchmark::AddCustomContext("target:fmt",
                                "1.00 ^BM_snprintf_s/(LogLine|Int|LongLong|HexAltLeft|String40|Pointer)$ "
                                "@^BM_fmt_format_to_n$");
    benchmark::AddCustomContext("target:wide", "0.50 ^BM_snprintf_s/WideString$ @^BM_snprintf$");
    benchmark::AddCustomContext("target:float", "1.06 ^BM_snprintf_s/(Fixed2|Exp|General)$ @^BM_forward_twice$");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
