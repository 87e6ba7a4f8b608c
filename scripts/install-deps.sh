#!/usr/bin/env bash
# Installs the Debian packages of the named groups; every script calls it
# for the groups it needs. Idempotent; needs root (or sudo).
#
#   scripts/install-deps.sh [group...]   default: base
#
#   base     compilers, CMake, the library's and the tests' dependencies
#   bench    Google Benchmark, stb and {fmt} (the benchmarks' peers), valgrind
#            (callgrind, for perf-gate.sh's instruction counts)
#   leaks    valgrind, for leaks.sh where LeakSanitizer cannot run
#   aarch64  the cross compiler, qemu-user and the arm64 -dev packages
#   libcxx   LLVM's libc++ and GoogleTest's sources to build against it
#   lint     clang-format and clang-tidy
#   npm      Node.js, and the SARIF Multitool the check tests validate with,
#            installed with npm into build/npm (CAMSCHED_NPM_DIR), never globally
#   all      every group
set -euo pipefail

group_packages() {
  case "$1" in
    base) echo build-essential cmake pkg-config clang lld llvm libclang-rt-14-dev binutils \
                libtinyxml2-dev android-liblog-dev libssl-dev googletest libgtest-dev libgmock-dev \
                libcli11-dev nlohmann-json3-dev librsvg2-bin libpng-dev libxml2-utils ;;
    bench) echo libbenchmark-dev libstb-dev libfmt-dev valgrind ;;
    leaks) echo valgrind ;;
    aarch64) echo g++-aarch64-linux-gnu qemu-user \
                  libtinyxml2-dev:arm64 android-liblog-dev:arm64 libssl-dev:arm64 \
                  libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 ;;
    libcxx) echo clang libc++-14-dev libc++abi-14-dev googletest ;;
    lint) echo clang-format-14 clang-tidy-14 blueprint-tools ;;
    npm) echo nodejs ;;
    *) echo "install-deps.sh: unknown group '$1'" >&2; return 1 ;;
  esac
}

GROUPS_WANTED=("$@")
[ ${#GROUPS_WANTED[@]} -gt 0 ] || GROUPS_WANTED=(base)
if [ "${GROUPS_WANTED[*]}" = all ]; then GROUPS_WANTED=(base bench leaks aarch64 libcxx lint npm); fi

# npm packages, by name and version, into the build tree.
NPM_DIR=${CAMSCHED_NPM_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/npm}
NPM_PACKAGES=(@microsoft/sarif-multitool@5.7.0)
install_npm() {
  [ -x "$NPM_DIR/node_modules/.bin/sarif-multitool" ] && return 0
  # Debian's nodejs comes without npm, a newer one with it.
  command -v npm >/dev/null || DEBIAN_FRONTEND=noninteractive ${SUDO:-} apt-get install -y npm
  mkdir -p "$NPM_DIR"
  npm install --prefix "$NPM_DIR" --no-fund --no-audit "${NPM_PACKAGES[@]}"
}
want_npm=0
for g in "${GROUPS_WANTED[@]}"; do [ "$g" = npm ] && want_npm=1; done

PKGS=()
for g in "${GROUPS_WANTED[@]}"; do
  list=$(group_packages "$g") || exit 2
  read -r -a more <<<"$list"
  PKGS+=("${more[@]}")
done

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ $want_npm -eq 0 ] || install_npm
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
for p in "${missing[@]}"; do
  case "$p" in
    *:arm64)
      dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
      break ;;
  esac
done
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
[ $want_npm -eq 0 ] || install_npm
