#!/usr/bin/env bash
# The instruction-count gate: builds the benchmark programs in Release, runs
# each with --perf_gate under callgrind (a fixed number of calls per case,
# only those calls counted) and compares every case's instructions per call
# with bench/perf-baseline.json. More than 2% above the baseline fails, with
# a table of every case. Counts repeat exactly on one toolchain, so this holds
# on a busy machine where times do not.
#
# Usage: scripts/perf-gate.sh [--update] [REGEX]
#   --update  write the counts (and the toolchain) to the baseline instead;
#             the commit that changes it says why
#   REGEX     only the cases whose names match (an update keeps the rest)
# Settings: BUILD (default build-perf-gate), JOBS (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base bench

update=()
filter=""
for arg in "$@"; do
  case "$arg" in
    --update) update=(--update) ;;
    -*) echo "perf-gate.sh: unknown option '$arg' (--update, REGEX)" >&2; exit 2 ;;
    *) filter=$arg ;;
  esac
done

BUILD=${BUILD:-build-perf-gate}
JOBS=${JOBS:-4}
PROGRAMS=(bench_format bench_copy_fill bench_scheduler)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAMSCHED_BUILD_BENCH=ON -DCAMSCHED_BUILD_TESTS=OFF \
  -DCAMSCHED_BUILD_TOOLS=OFF -DCAMSCHED_BENCH_BASELINE_DIR= >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${PROGRAMS[@]}" >/dev/null

dumps="$BUILD/perf-gate"
rm -rf "$dumps"
mkdir -p "$dumps"
# A fixed environment, since getenv walks all of it inside the measured
# calls; symbols bound at start, so no lazy binding lands in a case;
# instrumented only around each case's calls. The programs run side by side.
# The C library picks its string routines by the CPU's features and maker;
# on every machine it is held to the same choice (AVX2 code, no AVX-512,
# which valgrind does not run anyway, and no rep-string paths, whose
# iterations valgrind counts one by one), so that a count does not change
# with the machine CI happens to get.
GLIBC_CPU="glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-ERMS,-FSRM,-Prefer_ERMS,-Prefer_FSRM,-Prefer_No_VZEROUPPER,-Avoid_Short_Distance_REP_MOVSB,-RTM"
pids=()
for p in "${PROGRAMS[@]}"; do
  env -i LD_BIND_NOW=1 LC_ALL=C GLIBC_TUNABLES="$GLIBC_CPU" "$(command -v valgrind)" --tool=callgrind --instr-atstart=no \
    --callgrind-out-file="$dumps/$p" "$BUILD/bin/$p" --perf_gate >"$dumps/$p.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "perf-gate.sh: ${PROGRAMS[$i]} failed under callgrind:" >&2
    tail -n 20 "$dumps/${PROGRAMS[$i]}.log" >&2
    status=2
  fi
done
[ "$status" -eq 0 ] || exit "$status"

bench/perf_gate.py "$dumps" --baseline bench/perf-baseline.json --cache "$BUILD/CMakeCache.txt" \
  "${PROGRAMS[@]/#/--program=$BUILD/bin/}" --filter "$filter" "${update[@]}"
