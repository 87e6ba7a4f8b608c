// VeloSetParam crosses the library boundary with std::string inside, so the
// device's layout holds only with the device's standard library, libc++:
// appName 8 bytes in, durationMs 32 bytes in, 40 bytes in all.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "schedVelo.h"

#if defined(_LIBCPP_VERSION) && defined(__LP64__)
static_assert(offsetof(VeloSetParam, appName) == 8, "device layout: appName at 8");
static_assert(offsetof(VeloSetParam, durationMs) == 32, "device layout: durationMs at 32");
static_assert(sizeof(VeloSetParam) == 40, "device layout: 40 bytes");
#endif

TEST(DeviceLayout, VeloSetParamAsOnTheDevice) {
#if !defined(_LIBCPP_VERSION)
    GTEST_SKIP() << "not built with libc++ (std::string is " << sizeof(std::string)
                 << " bytes here); scripts/ci-libcxx.sh builds with the device's standard library";
#elif !defined(__LP64__)
    GTEST_SKIP() << "the device is a 64-bit platform";
#else
    EXPECT_EQ(offsetof(VeloSetParam, sceneMode), 0u);
    EXPECT_EQ(offsetof(VeloSetParam, appName), 8u);
    EXPECT_EQ(offsetof(VeloSetParam, durationMs), 32u);
    EXPECT_EQ(sizeof(VeloSetParam), 40u);
    EXPECT_EQ(alignof(VeloSetParam), 8u);
#endif
}
