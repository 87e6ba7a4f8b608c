#!/usr/bin/env bash
# Formatting and static analysis.
#
#   scripts/lint.sh [format] [tidy]   default: both
#
# format  fails when a tracked C or C++ file differs from what clang-format
#         makes of it (.clang-format); scripts/lint.sh fix rewrites them.
# tidy    runs clang-tidy (.clang-tidy) over src/, bounded/ and tools/ with
#         the compile commands of a clang build in $BUILD (configured, not
#         built); any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base lint

CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
CLANG_TIDY=${CLANG_TIDY:-clang-tidy-14}
BUILD=${BUILD:-build-lint}
JOBS=${JOBS:-$(nproc)}
MODES=("$@")
[ ${#MODES[@]} -gt 0 ] || MODES=(format tidy)

sources() { git ls-files -- "$@" | grep -E '\.(c|h|cpp)$' || true; }

status=0
for mode in "${MODES[@]}"; do
  case "$mode" in
    format)
      if sources . | xargs -r "$CLANG_FORMAT" --dry-run -Werror; then
        echo "lint: format: clean"
      else
        echo "lint: format: files above differ from clang-format's layout (scripts/lint.sh fix)" >&2
        status=1
      fi ;;
    fix)
      sources . | xargs -r "$CLANG_FORMAT" -i ;;
    tidy)
      CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCAMSCHED_BUILD_TESTS=OFF >/dev/null
      log="$BUILD/clang-tidy.log"
      # clang-tidy counts the warnings it suppressed on stderr; only findings are shown.
      if sources src bounded tools | grep -E '\.(c|cpp)$' |
           xargs -r -P "$JOBS" -n 1 "$CLANG_TIDY" -p "$BUILD" --quiet >"$log" 2>&1; then
        echo "lint: tidy: clean"
      else
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" >&2 || true
        echo "lint: tidy: findings above (full output: $log)" >&2
        status=1
      fi ;;
    *) echo "lint.sh: unknown mode '$mode' (format, tidy, fix)" >&2; exit 2 ;;
  esac
done
exit $status
