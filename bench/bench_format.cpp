// snprintf_s beside the C library's snprintf and stb_sprintf, all in one run:
// BM_snprintf_s/<case>, BM_snprintf/<case> and BM_stbsp_snprintf/<case> format
// the same arguments, cycling through eight values so that digit counts vary
// as in real use. bench/ratios.py turns the JSON output into the ratio
// tables; the peer declared in main() is the C library, and --pair
// BM_snprintf_s=BM_stbsp_snprintf gives the comparison with stb_sprintf.
// BM_forward_once and BM_forward_twice measure floors of the floating-point
// case (see below).
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#define STB_SPRINTF_IMPLEMENTATION
#include "stb_sprintf.h"

#include "bounded.h"

namespace {

constexpr int kValues = 8;
constexpr size_t kBufSize = 256;

const int kInts[kValues] = {7, 123, -45678, 2147483647, 0, 99, -1, 31337};
const long long kLongs[kValues] = {1234567890123LL, -9223372036854775807LL - 1, 42, 0,
                                   9223372036854775807LL, -77, 1000000, 4294967296LL};
const double kDoubles[kValues] = {3.14159, -2.5, 0.005, 1234567.891, 0.0, 1e-3, 99.995, -0.125};
const char kText40[] = "sched velo scene backNormalPreview 30fps";
static_assert(sizeof(kText40) == 41, "the string case formats 40 characters");

// Each case formats the same arguments with each implementation; the format
// goes through DoNotOptimize so no compiler turns a call into a copy.
#define FORMAT_CASE(name, fmt, ...)                                                     \
    template <int Impl>                                                                 \
    void name(benchmark::State& state)                                                  \
    {                                                                                   \
        const char* f = fmt;                                                            \
        benchmark::DoNotOptimize(f);                                                    \
        char b[kBufSize];                                                               \
        int i = 0;                                                                      \
        for (auto _ : state) {                                                          \
            int r;                                                                      \
            if (Impl == 0) {                                                            \
                r = snprintf_s(b, kBufSize, kBufSize - 1, f, __VA_ARGS__);              \
            } else if (Impl == 1 || Impl == 3) {                                        \
                r = std::snprintf(b, kBufSize, f, __VA_ARGS__);                         \
            } else {                                                                    \
                r = stbsp_snprintf(b, kBufSize, f, __VA_ARGS__);                        \
            }                                                                           \
            benchmark::DoNotOptimize(r);                                                \
            benchmark::ClobberMemory();                                                 \
            i = (i + 1) & (kValues - 1);                                                \
        }                                                                               \
    }

FORMAT_CASE(LogLine, "%s<%d>: id %d value %d", "veloSetEnable", kInts[i] & 0xFFF, kInts[i],
            kInts[(i + 3) & (kValues - 1)])
FORMAT_CASE(HexFlagsWidth, "%08x %#x %-10s|%5d", static_cast<unsigned>(kInts[i]),
            static_cast<unsigned>(kInts[(i + 1) & (kValues - 1)]), "abc",
            kInts[(i + 2) & (kValues - 1)])
FORMAT_CASE(LongLong, "%lld", kLongs[i])
FORMAT_CASE(String40, "%s", kText40 + (i & 0))
FORMAT_CASE(Fixed2, "%.2f", kDoubles[i])

// Floors for the floating-point case, which every implementation that hands
// the conversion to vsnprintf pays: one variadic call forwarding to
// vsnprintf (what snprintf itself is), and the shape snprintf_s must have,
// a variadic entry, a second variadic call that re-passes the value to
// vsnprintf into a conversion buffer, and the copy out of it, with no
// parsing at all.
__attribute__((noinline)) int ForwardOnce(char* b, size_t n, const char* f, ...)
{
    va_list ap;
    va_start(ap, f);
    const int r = std::vsnprintf(b, n, f, ap);
    va_end(ap);
    return r;
}

__attribute__((noinline)) int FormatInto(char* out, size_t n, const char* conversion, ...)
{
    va_list ap;
    va_start(ap, conversion);
    const int r = std::vsnprintf(out, n, conversion, ap);
    va_end(ap);
    return r;
}

__attribute__((noinline)) int ForwardTwiceBody(char* b, size_t n, const char* f, va_list ap)
{
    char conversion[512];
    const int r = FormatInto(conversion, sizeof conversion, f, va_arg(ap, double));
    if (r < 0 || static_cast<size_t>(r) >= n) {
        b[0] = '\0';
        return -1;
    }
    std::memcpy(b, conversion, static_cast<size_t>(r) + 1);
    return r;
}

__attribute__((noinline)) int ForwardTwice(char* b, size_t n, const char* f, ...)
{
    va_list ap;
    va_start(ap, f);
    const int r = ForwardTwiceBody(b, n, f, ap);
    va_end(ap);
    return r;
}

template <int (*Fn)(char*, size_t, const char*, ...)>
void FloorFixed2(benchmark::State& state)
{
    const char* f = "%.2f";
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
    void (*fn[4])(benchmark::State&);
};

#define CASE(name) {#name, {name<0>, name<1>, name<2>, name<3>}}
const Case kCases[] = {CASE(LogLine), CASE(HexFlagsWidth), CASE(LongLong), CASE(String40), CASE(Fixed2)};

}  // namespace

int main(int argc, char** argv)
{
    // BM_snprintf_again is the C library against itself: its distance from
    // 1.0 is the noise of the run.
    static const char* const families[] = {"BM_snprintf_s", "BM_snprintf", "BM_stbsp_snprintf",
                                           "BM_snprintf_again"};
    for (const Case& c : kCases) {
        for (int k = 0; k < 4; ++k) {
            benchmark::RegisterBenchmark((std::string(families[k]) + "/" + c.name).c_str(), c.fn[k]);
        }
    }
    benchmark::RegisterBenchmark("BM_forward_once/Fixed2", FloorFixed2<ForwardOnce>);
    benchmark::RegisterBenchmark("BM_forward_twice/Fixed2", FloorFixed2<ForwardTwice>);
    benchmark::AddCustomContext("peer:BM_snprintf_s", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_snprintf_again", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_forward_once", "BM_snprintf");
    benchmark::AddCustomContext("peer:BM_forward_twice", "BM_snprintf");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
