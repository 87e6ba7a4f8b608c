#!/usr/bin/env bash
# The main job: builds the library and its tools in Release, then runs the
# camera-host simulator on a bundled example scenario against the example
# device (the example configuration, encrypted with the demo key). Only the
# library and the tools are built; scripts/test.sh builds and runs the tests.
#
#   ./scripts/run-example.sh [SCENARIO]   default: examples/scenarios/camera-session.txt
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base

BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
SCENARIO=${1:-examples/scenarios/camera-session.txt}
LOG="$BUILD/run-example-build.log"

mkdir -p "$BUILD"
echo "run-example: building $BUILD (Release; log in $LOG)"
if ! { cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAMSCHED_BUILD_TESTS=OFF &&
       cmake --build "$BUILD" -j "$JOBS" --target camschedVelo camsched-host camsched-config example_device; } >"$LOG" 2>&1; then
  tail -n 40 "$LOG" >&2
  echo "run-example: build failed (full log: $LOG)" >&2
  exit 1
fi

echo "run-example: $SCENARIO"
echo
exec "$BUILD/bin/camsched-host" --brief-init \
  --device-root "$BUILD/examples/device" \
  --key examples/demo.key \
  "$SCENARIO"
