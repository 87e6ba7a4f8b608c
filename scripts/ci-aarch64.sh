#!/usr/bin/env bash
# Cross-builds for AArch64 (no sanitizers) and runs the whole test suite
# under qemu-user. Installs what it needs (scripts/install-deps.sh); needs
# root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh base aarch64

BUILD=${BUILD:-build-target-aarch64}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMSCHED_WERROR=ON -DCAMSCHED_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

# Tests that start our programs as processes prefix them with this: without
# binfmt_misc the kernel cannot run an AArch64 binary on its own.
CAMSCHED_TEST_EMULATOR=$(cmake -L -N "$BUILD" | sed -n 's/^CAMSCHED_TEST_EMULATOR:STRING=//p')
export CAMSCHED_TEST_EMULATOR
# The emulated test processes are slow to start; a generous per-test timeout
# still catches a hang.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600
