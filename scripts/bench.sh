#!/usr/bin/env bash
# Builds the benchmark programs in Release in their own build folder, runs
# each pinned to one core with its repetitions in random interleaved order,
# prints the ratio tables and exits 1 when bench/ratios.py --check finds a
# missed target. A few minutes; not part of .ci/run, and worth reading only
# from a quiet machine.
#
# Usage: scripts/bench.sh [program...]  (default: bench_format bench_copy_fill bench_scheduler bench_field_log)
# Settings: BENCH_CPU (default: the last core), BENCH_REPS (default 15),
# BENCH_BASELINE=<git revision> (also builds that revision's formatting
# engine into bench_format, as BM_baseline_snprintf_s, for before and after
# in one run), BUILD (default build-bench), JOBS (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

BUILD=${BUILD:-build-bench}
JOBS=${JOBS:-4}
CPU=${BENCH_CPU:-$(($(nproc) - 1))}
REPS=${BENCH_REPS:-15}
PROGRAMS=("$@")
[ ${#PROGRAMS[@]} -gt 0 ] || PROGRAMS=(bench_format bench_copy_fill bench_scheduler bench_field_log)
# The field-log reader is the tools' code: only it needs them built.
tools=OFF
for p in "${PROGRAMS[@]}"; do [ "$p" = bench_field_log ] && tools=ON; done

# The time a program's ratios are taken on: the reader's peer is a process of its own.
ratio_time() {
  case "$1" in
    bench_field_log) echo real ;;
    *) echo cpu ;;
  esac
}

# Time per repetition of each run: the copy and fill runs are many and short.
min_time() {
  case "$1" in
    bench_copy_fill) echo 0.02 ;;
    *) echo 0.1 ;;
  esac
}

baseline=""
if [ -n "${BENCH_BASELINE:-}" ]; then
  baseline="$PWD/$BUILD/baseline-src"
  rm -rf "$baseline"
  mkdir -p "$baseline"
  git archive "$BENCH_BASELINE" bounded | tar -x -C "$baseline"
  baseline="$baseline/bounded"
fi
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAMSCHED_BUILD_BENCH=ON -DCAMSCHED_BUILD_TESTS=OFF \
  -DCAMSCHED_BUILD_TOOLS="$tools" -DCAMSCHED_BENCH_BASELINE_DIR="$baseline" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${PROGRAMS[@]}"

mkdir -p "$BUILD/results"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(uname -sr);" \
  "$("$compiler" --version | head -1); core $CPU; $REPS repetitions${BENCH_BASELINE:+; baseline $BENCH_BASELINE}"
failed=0
for p in "${PROGRAMS[@]}"; do
  out="$BUILD/results/$p.json"
  # JSON to a file, the program's own console report to its log: a program
  # may bring a console reporter of its own.
  taskset -c "$CPU" "$BUILD/bin/$p" --benchmark_min_time="$(min_time "$p")" --benchmark_repetitions="$REPS" \
    --benchmark_enable_random_interleaving=true --benchmark_out="$out" --benchmark_out_format=json \
    >"$BUILD/results/$p.log" 2>&1
  printf '\n## %s\n\n' "$p"
  bench/ratios.py "$out" --check --time "$(ratio_time "$p")" || failed=1
done
exit $failed
