# Host build with clang and LLVM's libc++, the standard library of Android
# devices, so that std::string and with it VeloSetParam are laid out as there.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-stdlib=libc++")
# Debian's prebuilt GoogleTest is built against libstdc++.
set(CAMSCHED_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from its sources")
