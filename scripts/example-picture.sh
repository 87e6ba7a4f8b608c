#!/usr/bin/env bash
# Draws the picture of the example configuration for docs/config-format.md:
# builds camsched-config (Release, as run-example.sh does), runs its picture
# command on examples/camerapowerconfig.xml and renders it with rsvg-convert.
#
#   ./scripts/example-picture.sh     writes docs/camerapowerconfig-picture.png
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
CONFIG=examples/camerapowerconfig.xml
OUT=docs/camerapowerconfig-picture.png
SVG="$BUILD/camerapowerconfig-picture.svg"
LOG="$BUILD/example-picture-build.log"

mkdir -p "$BUILD"
if ! { cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAMSCHED_BUILD_TESTS=OFF &&
       cmake --build "$BUILD" -j "$JOBS" --target camsched-config; } >"$LOG" 2>&1; then
  tail -n 40 "$LOG" >&2
  echo "example-picture: build failed (full log: $LOG)" >&2
  exit 1
fi

"$BUILD/bin/camsched-config" picture "$CONFIG" "$SVG"
rsvg-convert -o "$OUT" "$SVG"
echo "example-picture: $OUT"
