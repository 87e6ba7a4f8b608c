#!/usr/bin/env bash
# Cross-builds for AArch64 (no sanitizers) and runs the whole test suite
# under qemu-user. Installs what it needs; idempotent; needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
PKGS=(
  g++-aarch64-linux-gnu qemu-user
  libtinyxml2-dev:arm64 android-liblog-dev:arm64 libssl-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi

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
