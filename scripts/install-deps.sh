#!/usr/bin/env bash
# Installs the Debian packages of the named groups, and the npm packages of
# the tests into the build tree (build/npm, never globally); every script
# calls it for the groups it needs. Idempotent; needs root (or sudo).
#
#   scripts/install-deps.sh [group...]   default: base
#
#   base     compilers, CMake, the library's and the tests' dependencies, and
#            the readers and validators others wrote that the tests check
#            their reports with: python3-junitparser (JUnit), and from npm
#            tap-parser (TAP) and the SARIF Multitool (SARIF)
#   bench    Google Benchmark, stb and {fmt} (the benchmarks' peers), valgrind
#            (callgrind, for perf-gate.sh's instruction counts)
#   leaks    valgrind, for leaks.sh where LeakSanitizer cannot run
#   aarch64  the cross compiler, qemu-user and the arm64 -dev packages
#   libcxx   LLVM's libc++ and GoogleTest's sources to build against it
#   lint     clang-format and clang-tidy
#   all      every group
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NPM_DIR=${CAMSCHED_NPM_DIR:-$ROOT/build/npm}

# npm packages per group, at versions the machine's Node.js runs.
npm_packages() {
  case "$1" in
    base) echo tap-parser@18.3.4 @microsoft/sarif-multitool@5.7.0 ;;
  esac
}

group_packages() {
  case "$1" in
    base) echo build-essential cmake pkg-config clang lld llvm libclang-rt-14-dev binutils \
                libtinyxml2-dev android-liblog-dev libssl-dev googletest libgtest-dev libgmock-dev \
                libcli11-dev nlohmann-json3-dev librsvg2-bin libpng-dev libxml2-utils python3-junitparser ;;
    bench) echo libbenchmark-dev libstb-dev libfmt-dev valgrind ;;
    leaks) echo valgrind ;;
    aarch64) echo g++-aarch64-linux-gnu qemu-user \
                  libtinyxml2-dev:arm64 android-liblog-dev:arm64 libssl-dev:arm64 \
                  libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 ;;
    libcxx) echo clang libc++-14-dev libc++abi-14-dev googletest ;;
    lint) echo clang-format-14 clang-tidy-14 blueprint-tools ;;
    *) echo "install-deps.sh: unknown group '$1'" >&2; return 1 ;;
  esac
}

GROUPS_WANTED=("$@")
[ ${#GROUPS_WANTED[@]} -gt 0 ] || GROUPS_WANTED=(base)
if [ "${GROUPS_WANTED[*]}" = all ]; then GROUPS_WANTED=(base bench leaks aarch64 libcxx lint); fi

PKGS=()
NPM_PKGS=()
for g in "${GROUPS_WANTED[@]}"; do
  list=$(group_packages "$g") || exit 2
  read -r -a more <<<"$list"
  PKGS+=("${more[@]}")
  read -r -a more <<<"$(npm_packages "$g")"
  NPM_PKGS+=("${more[@]}")
done
# Node.js and npm from Debian only where the machine has none of its own.
if [ ${#NPM_PKGS[@]} -gt 0 ] && ! command -v npm >/dev/null 2>&1; then PKGS+=(nodejs npm); fi

install_npm() {
  [ ${#NPM_PKGS[@]} -gt 0 ] || return 0
  local missing_npm=()
  for p in "${NPM_PKGS[@]}"; do
    [ -f "$NPM_DIR/node_modules/${p%@*}/package.json" ] || missing_npm+=("$p")
  done
  [ ${#missing_npm[@]} -gt 0 ] || return 0
  mkdir -p "$NPM_DIR"
  npm install --prefix "$NPM_DIR" --no-audit --no-fund --loglevel=error "${missing_npm[@]}"
}

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then install_npm; exit 0; fi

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
install_npm
