# GoogleTest for the test suite: Debian's prebuilt package, or built here from
# Debian's sources with this build's compiler and standard library. The
# prebuilt one is compiled against libstdc++ and cannot serve a libc++ build.
option(CAMSCHED_GTEST_FROM_SOURCE "Build GoogleTest from its sources instead of using the installed package" OFF)
set(CAMSCHED_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")

if(NOT CAMSCHED_GTEST_FROM_SOURCE)
  find_package(GTest REQUIRED)
  return()
endif()

if(NOT EXISTS ${CAMSCHED_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${CAMSCHED_GTEST_SOURCE_DIR} (apt-get install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${CAMSCHED_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its sources are not ours to hold to our warning policy.
foreach(_t gtest gtest_main gmock gmock_main)
  target_compile_options(${_t} PRIVATE -w)
endforeach()
# The package's aliases (GTest::gtest, GTest::gtest_main, ...) come with the sources.
