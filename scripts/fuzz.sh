#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for FUZZ_SECONDS (default 60) from its committed seed corpus
# and the inputs of its earlier finds (fuzz/regressions).
# Fails on any finding (crash, sanitizer report, leak, timeout, out-of-memory);
# the input that caused it is left in fuzz/corpus-work/artifacts/.
# Usage: scripts/fuzz.sh [target...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base

BUILD=${BUILD:-build-target-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc)}
WORK=fuzz/corpus-work
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_config_loader fuzz_format fuzz_copy_fill fuzz_field_log)

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCAMSCHED_BUILD_FUZZ=ON -DCAMSCHED_BUILD_TESTS=OFF -DCAMSCHED_BUILD_TOOLS=ON \
  -DCAMSCHED_SANITIZE=fuzzer-no-link,address,undefined -DCAMSCHED_WERROR=ON
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

mkdir -p "$WORK/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# All targets at once: each gets its share of the cores for the same time.
declare -A pids
for t in "${TARGETS[@]}"; do
  mkdir -p "$WORK/$t"
  extra=()
  # A dictionary is written from the library's names when its target is built.
  [ -f "$BUILD/fuzz/${t#fuzz_}.dict" ] && extra+=("-dict=$BUILD/fuzz/${t#fuzz_}.dict")
  # The inputs of earlier finds (tests/fuzz replays them) seed the run too.
  finds=()
  [ -d "fuzz/regressions/$t" ] && finds+=("fuzz/regressions/$t")
  "$BUILD/fuzz/$t" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$WORK/artifacts/$t-" "${extra[@]}" \
    "$WORK/$t" "fuzz/corpus/$t" "${finds[@]}" >"$WORK/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${TARGETS[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$t.log")
    cov=$(grep -o 'DONE *cov: [0-9]*' "$WORK/$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $t: ${runs:-?} runs in ${FUZZ_SECONDS}s, ${cov:-?} edges, no findings"
  else
    failed=1
    echo "fuzz: $t: FINDING (log $WORK/$t.log)"
    grep -E 'ERROR|SUMMARY|runtime error|fuzzer:|Test unit written' "$WORK/$t.log" | head -20 || true
  fi
done
exit $failed
