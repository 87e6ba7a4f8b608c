#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test, then builds the concurrency stress test with ThreadSanitizer and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base bench
JOBS=${JOBS:-$(nproc)}

BUILD=${BUILD:-build-asan}
# The benchmarks are built too (not run: bench.sh and perf-gate.sh do that),
# so that a change that breaks one is seen here.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCAMSCHED_SANITIZE=address,undefined -DCAMSCHED_WERROR=ON \
  -DCAMSCHED_BUILD_BENCH=ON
cmake --build "$BUILD" -j "$JOBS"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"

TSAN_BUILD=${TSAN_BUILD:-build-tsan}
cmake -S . -B "$TSAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMSCHED_SANITIZE=thread -DCAMSCHED_WERROR=ON \
  -DCAMSCHED_BUILD_TOOLS=OFF
cmake --build "$TSAN_BUILD" -j "$JOBS" --target lib_stress_tests camschedVelo
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir "$TSAN_BUILD" --output-on-failure -L tsan -j "$JOBS"
