#!/usr/bin/env bash
# Builds with clang and libc++ (the device's standard library, which fixes the
# layout of VeloSetParam), GoogleTest compiled from Debian's sources for it,
# and runs the whole test suite. Installs what it needs (scripts/install-deps.sh);
# needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base libcxx

BUILD=${BUILD:-build-target-libcxx}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-libcxx.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMSCHED_WERROR=ON -DCAMSCHED_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

# Nothing of libstdc++ may reach the library: a mixed build would lay out
# std::string one way in the host and another in the library.
if readelf -d "$BUILD/lib/libcamschedVelo.so" | grep -q 'libstdc++'; then
  echo "libcamschedVelo.so links libstdc++ in the libc++ build" >&2
  exit 1
fi
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
