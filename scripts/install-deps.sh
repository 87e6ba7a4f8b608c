#!/usr/bin/env bash
# Installs the Debian packages the build, tests, tools and benchmarks need.
# Idempotent; needs root (or sudo).
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config clang lld llvm libclang-rt-14-dev binutils
  libtinyxml2-dev android-liblog-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libfmt-dev
  valgrind
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
