#!/usr/bin/env bash
# The whole test suite under LeakSanitizer, in the AddressSanitizer build of
# scripts/test.sh (same directory and options, so after test.sh nothing is
# rebuilt). First a deliberately leaking program proves that leak detection
# works here at all: LeakSanitizer stops the process with ptrace, and where
# that is not allowed it would fail rather than report. If the probe finds no
# leak, the suite runs under valgrind memcheck instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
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

echo "leaks: not using LeakSanitizer; its probe said:"
sed 's/^/  /' "$probe_dir/out" | head -5
echo "leaks: running every test executable under valgrind memcheck instead"
BUILD=${BUILD_MEMCHECK:-build-target-memcheck}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCAMSCHED_WERROR=ON -DCAMSCHED_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"
# One valgrind run per test executable, all of its tests in one process.
failed=0
while IFS= read -r exe; do
  log="$BUILD/memcheck-$(basename "$exe").log"
  if valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect \
       --error-exitcode=99 "$exe" >"$log" 2>&1; then
    echo "leaks: $(basename "$exe"): clean"
  else
    echo "leaks: $(basename "$exe"): FAILED (log $log)"
    failed=1
  fi
done < <(find "$BUILD/bin" -type f -perm -u+x -name '*test*' | sort)
exit $failed
