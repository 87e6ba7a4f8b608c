#!/usr/bin/env bash
# The whole test suite under LeakSanitizer, in the AddressSanitizer build of
# scripts/test.sh (same directory and options, so after test.sh nothing is
# rebuilt). First a deliberately leaking program proves that leak detection
# works here at all: LeakSanitizer stops the process with ptrace, and where
# that is not allowed it would fail rather than report. If the probe finds no
# leak, the suite runs under valgrind memcheck instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base leaks
JOBS=${JOBS:-$(nproc)}

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
cat >"$probe_dir/leak.cpp" <<'EOF'
#include <cstdlib>
int main() {
    void* volatile lost = std::malloc(77);
    lost = nullptr;
    return 0;
}
EOF
c++ -fsanitize=address -g -O0 -o "$probe_dir/leak" "$probe_dir/leak.cpp"
if ASAN_OPTIONS=detect_leaks=1 "$probe_dir/leak" >"$probe_dir/out" 2>&1; then
  lsan_works=0
elif grep -q "LeakSanitizer: detected memory leaks" "$probe_dir/out" &&
     grep -q "77 byte(s) leaked" "$probe_dir/out"; then
  lsan_works=1
else
  lsan_works=0
fi

# LEAKS_USE_VALGRIND=1 takes the valgrind road even where LeakSanitizer works.
[ "${LEAKS_USE_VALGRIND:-0}" = 1 ] && lsan_works=0

# LEAKS_AFTER_TEST_SH=1 (CI): scripts/test.sh has just run this very suite with
# leak detection on, so where LeakSanitizer works there is nothing left to run.
if [ "$lsan_works" -eq 1 ] && [ "${LEAKS_AFTER_TEST_SH:-0}" = 1 ]; then
  echo "leaks: LeakSanitizer detects a planted leak here; scripts/test.sh ran the suite under it"
  exit 0
fi

if [ "$lsan_works" -eq 1 ]; then
  echo "leaks: LeakSanitizer detects a planted leak here; running the suite under it"
  BUILD=${BUILD:-build-asan}
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCAMSCHED_SANITIZE=address,undefined -DCAMSCHED_WERROR=ON
  cmake --build "$BUILD" -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
  exit 0
fi

if [ "${LEAKS_USE_VALGRIND:-0}" = 1 ]; then
  echo "leaks: LEAKS_USE_VALGRIND=1"
else
  echo "leaks: LeakSanitizer missed the planted leak; it said:"
  sed 's/^/  /' "$probe_dir/out" | head -5
fi
echo "leaks: running the suite under valgrind memcheck instead"
BUILD=${BUILD_MEMCHECK:-build-target-memcheck}
LOGS="$PWD/$BUILD/valgrind"
# CMake runs every test (and the test discovery) through this command, one
# process per test as ctest does. Uninitialised-value reports are off: they
# flag gtest printing the padding of parameter structs.
EMU="valgrind;--leak-check=full;--errors-for-leak-kinds=definite,indirect;--undef-value-errors=no;--log-file=$LOGS/%p.log"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCAMSCHED_BUILD_BENCH=OFF "-DCMAKE_CROSSCOMPILING_EMULATOR=$EMU"
mkdir -p "$LOGS"
cmake --build "$BUILD" -j "$JOBS"
rm -f "$LOGS"/*.log
# Test results are not the question here (valgrind computes long double in
# double precision, and the timing of some tests differs); its reports are.
ctest --test-dir "$BUILD" -j "$JOBS" --timeout 900 >"$BUILD/memcheck-ctest.log" 2>&1 || true
# A log without a summary is a test's child that went on to exec another
# program, which valgrind does not follow.
found=$(grep -l -E 'ERROR SUMMARY: [1-9]' "$LOGS"/*.log || true)
runs=$(grep -l 'ERROR SUMMARY:' "$LOGS"/*.log | wc -l)
if [ -n "$found" ]; then
  echo "leaks: valgrind reports errors or leaks in:"
  for f in $found; do
    echo "  $f: $(grep -m1 -E 'Command:' "$f" | sed 's/.*Command: //')"
    grep -E 'definitely lost|indirectly lost|Invalid|ERROR SUMMARY' "$f" | sed 's/^/    /' | head -5
  done
  exit 1
fi
echo "leaks: $runs processes under valgrind, no leaks or memory errors"
