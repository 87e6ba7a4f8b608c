// The instruction-count mode of the benchmark programs, run under callgrind
// by scripts/perf-gate.sh: started with --perf_gate, a program runs each of
// its gate cases a fixed number of times instead of its timed benchmarks.
// Only the measured calls are counted; each case is dumped under its name
// and call count, which bench/perf_gate.py reads back as instructions per
// call. Outside valgrind the client requests do nothing.
#ifndef CAMSCHED_BENCH_PERF_GATE_H
#define CAMSCHED_BENCH_PERF_GATE_H

#include <valgrind/callgrind.h>

#include <cstring>
#include <string>

namespace perf_gate {

inline bool Requested(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "--perf_gate") == 0; }

// loop(n) makes n calls of the case. A few calls first, uncounted, so that
// nothing done once per process (a first allocation, a lazily built table)
// lands in the count.
template <typename Loop>
void Measure(const std::string& name, long calls, Loop&& loop) {
    const std::string label = name + " calls=" + std::to_string(calls);
    loop(calls < 8 ? 1 : 8);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    loop(calls);
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
}

// The same for a case that is one call: fn() is called calls times.
template <typename Fn>
void MeasureCalls(const std::string& name, long calls, Fn&& fn) {
    Measure(name, calls, [&fn](long n) {
        for (long k = 0; k < n; ++k) fn();
    });
}

}  // namespace perf_gate

#endif  // CAMSCHED_BENCH_PERF_GATE_H
