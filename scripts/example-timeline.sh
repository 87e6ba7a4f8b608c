#!/usr/bin/env bash
# Draws the timeline of the example camera session for the README: builds the
# library and camsched-host (Release, as run-example.sh does), runs the
# session with --timeline and renders the picture with rsvg-convert.
#
#   ./scripts/example-timeline.sh     writes docs/camera-session-timeline.svg and .png
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
SCENARIO=examples/scenarios/camera-session.txt
OUT=docs/camera-session-timeline
LOG="$BUILD/example-timeline-build.log"

mkdir -p "$BUILD"
if ! { cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAMSCHED_BUILD_TESTS=OFF &&
       cmake --build "$BUILD" -j "$JOBS" --target camschedVelo camsched-host example_device; } >"$LOG" 2>&1; then
  tail -n 40 "$LOG" >&2
  echo "example-timeline: build failed (full log: $LOG)" >&2
  exit 1
fi

"$BUILD/bin/camsched-host" --check \
  --device-root "$BUILD/examples/device" \
  --key examples/demo.key \
  --timeline "$OUT.svg" \
  "$SCENARIO"
rsvg-convert -o "$OUT.png" "$OUT.svg"
echo "example-timeline: $OUT.svg, $OUT.png"
