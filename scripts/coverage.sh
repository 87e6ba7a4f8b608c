#!/usr/bin/env bash
# Builds with clang's source-based coverage, runs the whole test suite and
# prints line and branch coverage of the library's own code (src/, bounded/),
# then the lines and branches no test reaches.
# COVERAGE_MIN_LINES / COVERAGE_MIN_BRANCHES (percent): fail below them
# (unset: report only).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base

BUILD=${BUILD:-build-target-coverage}
JOBS=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug \
  -DCAMSCHED_COVERAGE=ON -DCAMSCHED_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

PROFILES="$BUILD/profiles"
rm -rf "$PROFILES"
mkdir -p "$PROFILES"
# %p: one file per process (tests start tools and load the library);
# %m: per instrumented module, so the library and the executable do not
# write into one file.
# A failing test still leaves its coverage; the report is made either way
# and the script fails at the end.
status=0
LLVM_PROFILE_FILE="$PWD/$PROFILES/%p-%m.profraw" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=1

find "$PROFILES" -name '*.profraw' > "$BUILD/profiles.list"
# A tool that a test runs under a file-size limit (the failed-write test)
# cannot write its whole profile; its cut file is skipped with a warning.
llvm-profdata merge -sparse --failure-mode=all -f "$BUILD/profiles.list" -o "$BUILD/coverage.profdata"

# Every instrumented binary: the code under test is linked statically into
# white-box tests and tools, and loaded as libcamschedVelo.so by the others.
objects=()
while IFS= read -r f; do
  [ ${#objects[@]} -eq 0 ] && objects+=("$f") || objects+=(-object "$f")
done < <(find "$BUILD/bin" "$BUILD/lib" -type f \( -perm -u+x -o -name '*.so*' \) | sort)

SOURCES=("$PWD/src" "$PWD/bounded")
llvm-cov report "${objects[@]}" -instr-profile "$BUILD/coverage.profdata" \
  -show-region-summary=false -show-instantiation-summary=false "${SOURCES[@]}" | tee "$BUILD/coverage.txt"

llvm-cov export -format=lcov "${objects[@]}" -instr-profile "$BUILD/coverage.profdata" \
  "${SOURCES[@]}" > "$BUILD/coverage.lcov"

# Uncovered lines as ranges and uncovered branch outcomes, per file.
echo
echo "Not reached by any test:"
awk -v root="$PWD/" '
  function flush() {
    if (file != "" && (lines != "" || branches != "")) {
      printf "  %s\n", file
      if (lines != "") printf "    lines: %s\n", lines
      if (branches != "") printf "    branches (line:outcomes not taken): %s\n", branches
    }
  }
  function addrange() {
    if (start != "") lines = lines (lines == "" ? "" : ", ") (start == prev ? start : start "-" prev)
    start = ""
  }
  /^SF:/ { file = substr($0, 4); sub(root, "", file); lines = ""; branches = ""; start = ""; prev = -2; next }
  /^DA:/ {
    split(substr($0, 4), a, ",")
    if (a[2] == 0) {
      if (start != "" && a[1] == prev + 1) { prev = a[1] } else { addrange(); start = a[1]; prev = a[1] }
    }
    next
  }
  /^BRDA:/ {
    split(substr($0, 6), b, ",")
    if (b[4] == "0" || b[4] == "-") missed[b[1]]++
    next
  }
  /^end_of_record/ {
    addrange()
    n = 0
    for (l in missed) keys[++n] = l + 0
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (keys[j] < keys[i]) { t = keys[i]; keys[i] = keys[j]; keys[j] = t }
    for (i = 1; i <= n; i++) branches = branches (i > 1 ? ", " : "") keys[i] ":" missed[keys[i]]
    delete missed; delete keys
    flush(); file = ""
  }
' "$BUILD/coverage.lcov"

# Totals from the report's last line: ... Lines Missed Cover Branches Missed Cover
total=$(grep '^TOTAL' "$BUILD/coverage.txt")
line_pct=$(echo "$total" | awk '{print $(NF-3)}' | tr -d '%')
branch_pct=$(echo "$total" | awk '{print $NF}' | tr -d '%')
echo
echo "coverage of src/ and bounded/: lines ${line_pct}%, branches ${branch_pct}%"

if [ -n "${COVERAGE_MIN_LINES:-}" ] && awk -v a="$line_pct" -v b="$COVERAGE_MIN_LINES" 'BEGIN{exit !(a < b)}'; then
  echo "line coverage below ${COVERAGE_MIN_LINES}%" >&2
  status=1
fi
if [ -n "${COVERAGE_MIN_BRANCHES:-}" ] && awk -v a="$branch_pct" -v b="$COVERAGE_MIN_BRANCHES" 'BEGIN{exit !(a < b)}'; then
  echo "branch coverage below ${COVERAGE_MIN_BRANCHES}%" >&2
  status=1
fi
exit $status
