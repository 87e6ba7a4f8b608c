# Cross build for AArch64 Linux with Debian's g++-aarch64-linux-gnu and the
# arm64 multiarch -dev packages (dpkg --add-architecture arm64). Tests run
# under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# No sysroot: the multiarch packages live under /usr with an aarch64-linux-gnu
# sub-folder, which CMAKE_LIBRARY_ARCHITECTURE makes every find_* look in.
# Host programs (cmake, pkg-config) are found as usual.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config must only see the arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The emulator runs every test binary, also for gtest_discover_tests.
# Its prefix is "/" so that the loader and libc come from Debian's libc6:arm64
# (the arm64 multiarch packages pull it in): the cross toolchain's own copy
# under /usr/aarch64-linux-gnu hangs in the child of fork() under qemu-user.
set(CAMSCHED_QEMU_PREFIX "/" CACHE PATH "Root that qemu-aarch64 loads the target's loader and libraries from")
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64;-L;${CAMSCHED_QEMU_PREFIX}")
# A test that starts one of our programs as a process has to go through the
# emulator too (containers have no binfmt_misc): tests read the prefix from the
# environment variable of the same name, which scripts/ci-aarch64.sh exports.
set(CAMSCHED_TEST_EMULATOR "qemu-aarch64 -L ${CAMSCHED_QEMU_PREFIX}" CACHE STRING
  "Command prefix with which tests start target programs")
