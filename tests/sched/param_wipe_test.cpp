// The decrypted configuration bytes are zero when the library hands them back
// to the allocator, whether the load succeeds or fails. The global allocation
// functions of this program watch the first block of the decrypted text's size
// (the cipher double allocates it, the library releases it) and look at it
// as it is released. Its own program: the replacement takes over every
// new/delete of the process, so it stays out of the tests that rely on the
// sanitizer's own checks of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "log_capture.h"
#include "param_test_support.h"

namespace {

struct Watch {
    bool armed = false;
    size_t size = 0;  // the block the double allocates: text plus its NUL
    void* block = nullptr;
    bool released = false;
    bool releasedAsArray = false;
    bool zero = false;
};

Watch g_watch;

void Allocated(void* p, size_t size) {
    if (g_watch.armed && g_watch.block == nullptr && size == g_watch.size) g_watch.block = p;
}

void Releasing(void* p, bool array) {
    if (p == nullptr || p != g_watch.block || g_watch.released) return;
    g_watch.released = true;
    g_watch.releasedAsArray = array;
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    g_watch.zero = true;
    for (size_t i = 0; i < g_watch.size; ++i) g_watch.zero = g_watch.zero && bytes[i] == 0;
}

void* Allocate(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) std::abort();
    Allocated(p, size);
    return p;
}

void Release(void* p, bool array) {
    Releasing(p, array);
    std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Every form frees through Release, which gcc sees pair with Allocate's malloc.
void operator delete(void* p) noexcept { Release(p, false); }
void operator delete[](void* p) noexcept { Release(p, true); }
void operator delete(void* p, size_t) noexcept { Release(p, false); }
void operator delete[](void* p, size_t) noexcept { Release(p, true); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, false); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, true); }

namespace camsched_test {
namespace {

struct WipeCase {
    const char* name;
    std::string text;
    int result;
    friend void PrintTo(const WipeCase& c, std::ostream* os) { *os << c.name; }
};

class WipeTest : public ParamTest, public ::testing::WithParamInterface<WipeCase> {
protected:
    void SetUp() override {
        ParamTest::SetUp();
        ASSERT_TRUE(UsesCipherDouble()) << "run through ctest, which loads the cipher double";
    }
};

TEST_P(WipeTest, DecryptedTextIsZeroWhenReleased) {
    // A size no other block of the load has.
    const std::string text = GetParam().text + "<!--" + std::string(7919, 's') + "-->";
    const std::string path = WriteFile(text);
    g_watch = Watch{};
    g_watch.size = text.size() + 1;
    g_watch.armed = true;
    const int result = param->GetParamFromXML(path.c_str());
    g_watch.armed = false;

    EXPECT_EQ(result, GetParam().result);
    ASSERT_NE(g_watch.block, nullptr) << "the decrypted text was never allocated";
    EXPECT_TRUE(g_watch.released);
    EXPECT_TRUE(g_watch.releasedAsArray);
    EXPECT_TRUE(g_watch.zero) << "released with the plain text still in it";
}

INSTANTIATE_TEST_SUITE_P(Param, WipeTest,
                         ::testing::Values(WipeCase{"Loaded", Config(Scene("s", {0})), 0},
                                           WipeCase{"Malformed", "<c><scence></c>", -1},
                                           WipeCase{"NoRootElement", "<?xml version=\"1.0\"?>", -1},
                                           WipeCase{"NoScence", Config(""), -1},
                                           WipeCase{"NoUseSwitch", "<c>" + Scene("s", {0}) + "</c>", -1}),
                         [](const ::testing::TestParamInfo<WipeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_test
