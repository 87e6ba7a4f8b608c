// snprintf_s, snprintf_truncated_s and their va_list forms: argument checks,
// the count limit and the truncation rules; and the version query.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format_test_util.h"

namespace {

using format_test::Guarded;
using format_test::Result;

template <typename... Args>
Result Counted(size_t destSize, size_t count, const char* fmt, Args... args)
{
    return Guarded(destSize,
                   [&](char* d, size_t n) { return snprintf_s(d, n, count, fmt, args...); });
}

template <typename... Args>
Result Cut(size_t destSize, const char* fmt, Args... args)
{
    return Guarded(destSize,
                   [&](char* d, size_t n) { return snprintf_truncated_s(d, n, fmt, args...); });
}

int CallVsnprintfS(char* d, size_t n, size_t count, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int ret = vsnprintf_s(d, n, count, fmt, ap);
    va_end(ap);
    return ret;
}

int CallVsnprintfTruncatedS(char* d, size_t n, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int ret = vsnprintf_truncated_s(d, n, fmt, ap);
    va_end(ap);
    return ret;
}

struct CountedCase {
    size_t destSize;
    size_t count;
    const char* format;
    Result expected;
};

TEST(SnprintfS, CountAndDestinationSize)
{
    const CountedCase cases[] = {
        {10, 9, "", {0, ""}},        {10, 9, "%d", {5, "12345"}},
        {10, 5, "%d", {5, "12345"}},  // exactly count characters
        {10, 4, "%d", {-1, "1234"}},  // cut by count: the text stays
        {10, 0, "%d", {-1, ""}},     {10, 0, "", {0, ""}},
        {6, 10, "%d", {5, "12345"}},  // count beyond destSize: destSize rules
        {5, 10, "%d", {-1, ""}},      // cut by destSize: nothing stays
        {5, 5, "%d", {-1, ""}},      {6, 0x7FFFFFFE, "%d", {5, "12345"}},  // the largest count
        {10, 9, "%n", {-1, ""}},  // engine errors leave an empty string
        {10, 3, "ab%n", {-1, ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Counted(c.destSize, c.count, c.format, 12345), c.expected)
            << c.format << " destSize " << c.destSize << " count " << c.count;
    }
    EXPECT_EQ(Counted(10, 3, "abcdef"), (Result{-1, "abc"}));
    EXPECT_EQ(Counted(4, 10, "abcdef"), (Result{-1, ""}));
    EXPECT_EQ(Counted(10, 0, "a"), (Result{-1, ""}));
}

TEST(SnprintfTruncatedS, KeepsWhatFitsAndCountsIt)
{
    EXPECT_EQ(Cut(4, "abcdef"), (Result{3, "abc"}));
    EXPECT_EQ(Cut(4, "abc"), (Result{3, "abc"}));
    EXPECT_EQ(Cut(3, "abc"), (Result{2, "ab"}));  // no place for the NUL is truncation
    EXPECT_EQ(Cut(1, "abc"), (Result{0, ""}));
    EXPECT_EQ(Cut(1, ""), (Result{0, ""}));
    EXPECT_EQ(Cut(16, "%s=%d", "key", -7), (Result{6, "key=-7"}));
    EXPECT_EQ(Cut(6, "%s=%d", "key", -7), (Result{5, "key=-"}));
    EXPECT_EQ(Cut(16, "ok%q"), (Result{-1, ""}));
}

// The va_list forms behave as the variadic ones (which forward to them).
TEST(SnprintfS, VaListForms)
{
    EXPECT_EQ(
        Guarded(10, [](char* d, size_t n) { return CallVsnprintfS(d, n, 3, "%s", "abcdef"); }),
        (Result{-1, "abc"}));
    EXPECT_EQ(Guarded(10, [](char* d, size_t n) { return CallVsnprintfS(d, n, 9, "%x", 255); }),
              (Result{2, "ff"}));
    EXPECT_EQ(
        Guarded(4, [](char* d, size_t n) { return CallVsnprintfTruncatedS(d, n, "%d", 12345); }),
        (Result{3, "123"}));
    EXPECT_EQ(Guarded(8, [](char* d, size_t n) { return CallVsnprintfTruncatedS(d, n, "%n"); }),
              (Result{-1, ""}));
}

// Invalid calls return -1; dest[0] becomes NUL only where dest and destSize
// make that safe, and nothing else is written.
TEST(SnprintfS, InvalidArguments)
{
    struct Case {
        const char* name;
        size_t destSize;
        size_t count;
        bool nullDest;
        bool nullFormat;
        bool clearsFirst;
    } const cases[] = {
        {"count too large", 16, 0x7FFFFFFF, false, false, true},
        {"null format", 16, 5, false, true, true},
        {"null dest", 16, 5, true, false, false},
        {"destSize 0", 0, 0, false, false, false},
        {"destSize above SEC_MAX_LEN", 0x80000000UL, 5, false, false, false},
        {"largest destSize, null format", SEC_MAX_LEN, 5, false, true, true},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::memset(buf, 'X', sizeof buf);
        char* dest = c.nullDest ? nullptr : buf;
        const char* fmt = c.nullFormat ? nullptr : "abc";
        EXPECT_EQ(snprintf_s(dest, c.destSize, c.count, fmt), -1) << c.name;
        EXPECT_EQ(buf[0], c.clearsFirst ? '\0' : 'X') << c.name;
        EXPECT_EQ(std::string(buf + 1, sizeof buf - 1), std::string(sizeof buf - 1, 'X')) << c.name;

        std::memset(buf, 'X', sizeof buf);
        if (c.count <= 0x7FFFFFFE) {  // the truncating family has no count
            EXPECT_EQ(snprintf_truncated_s(dest, c.destSize, fmt), -1) << c.name;
            EXPECT_EQ(buf[0], c.clearsFirst ? '\0' : 'X') << c.name;
        }
    }
}

// dest given as its own argument: the text is read as it stands when its
// conversion is written (the 'X' already in place), and moved as memmove
// would; a plain copy of overlapping bytes is what ASan reports here.
TEST(Aliasing, DestAsItsOwnStringArgument)
{
    const std::string shortText = "abc";                            // the short-copy path
    const std::string longText = "abcdefghijklmnopqrstuvwxyz0123";  // the block copy
    struct Case {
        const char* name;
        std::string start;
        const char* format;
        size_t destSize;
        bool truncating;
        int ret;
        std::string text;
    } cases[] = {
        {"short", shortText, "X%s", 64, false, 4, "XXbc"},
        {"long", longText, "X%s", 64, false, 31, "XX" + longText.substr(1)},
        {"long, padded field", longText, "X%32s", 64, false, 33, "X  X  " + longText.substr(3)},
        {"long, cut by destSize", longText, "X%s", 16, true, 15, "XX" + longText.substr(1, 13)},
    };
    for (const Case& c : cases) {
        std::vector<char> b(64, 'Z');
        std::memcpy(b.data(), c.start.c_str(), c.start.size() + 1);
        const int ret = c.truncating
                            ? snprintf_truncated_s(b.data(), c.destSize, c.format, b.data())
                            : snprintf_s(b.data(), c.destSize, c.destSize - 1, c.format, b.data());
        EXPECT_EQ(ret, c.ret) << c.name;
        EXPECT_EQ(std::string(b.data()), c.text) << c.name;
    }
}

TEST(Version, TextAndNumber)
{
    EXPECT_STREQ(GetZrTesselVersion(nullptr), "Corvane Tessel V100R001C01SPC009B003");
    unsigned short number = 0;
    EXPECT_STREQ(GetZrTesselVersion(&number), "Corvane Tessel V100R001C01SPC009B003");
    EXPECT_EQ(number, 0x0509);
}

}  // namespace
