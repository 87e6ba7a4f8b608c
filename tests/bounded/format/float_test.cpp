// Floating-point conversions: handed to the C library's vsnprintf, so each
// result is checked against the C library formatting what the engine parsed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "format_test_util.h"

namespace {

using format_test::Engine;
using format_test::Ok;
using format_test::Result;
using format_test::Truncated;

constexpr size_t kBig = 4096;

std::string Libc(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char buf[kBig];
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    EXPECT_GE(n, 0);
    return std::string(buf, n < 0 ? 0 : static_cast<size_t>(n));
}

TEST(FormatFloat, ConversionsAsTheCLibraryFormatsThem)
{
    const double values[] = {0.0, -0.0, 3.14159, -2.5, 1e-300, 1.7976931348623157e308, 123456.789};
    const char* const formats[] = {"%f",      "%.2f", "%e",    "%E",    "%g",      "%G",
                                   "%F",      "%.0f", "%#.0f", "%+.3e", "% 12.4f", "%-12.1f|",
                                   "%012.3f", "%.0g", "%#g",   "%.10g"};
    for (const char* f : formats) {
        for (double v : values) {
            EXPECT_EQ(Engine(kBig, f, v), Ok(Libc(f, v))) << f << " of " << v;
        }
    }
    EXPECT_EQ(Engine(kBig, "[%f %e]", 1.0 / 0.0, -1.0 / 0.0),
              Ok(Libc("[%f %e]", 1.0 / 0.0, -1.0 / 0.0)));
}

TEST(FormatFloat, LongDouble)
{
    const long double v = 1.0L / 3.0L;
    EXPECT_EQ(Engine(kBig, "%Lf", v), Ok(Libc("%Lf", v)));
    EXPECT_EQ(Engine(kBig, "%.25Le", v), Ok(Libc("%.25Le", v)));
    EXPECT_EQ(Engine(kBig, "%qf|%d", v, 5), Ok(Libc("%Lf|%d", v, 5)));
    EXPECT_EQ(Engine(kBig, "%.0Lf", 1e4000L), Ok(Libc("%.0Lf", 1e4000L)));  // beyond any double
}

// '*' arguments reach the platform in order, the width negated for '-'.
TEST(FormatFloat, StarArguments)
{
    EXPECT_EQ(Engine(kBig, "%*.*f", 10, 2, 3.14159), Ok("      3.14"));
    EXPECT_EQ(Engine(kBig, "%-*f|", 12, 1.5), Ok("1.500000    |"));
    EXPECT_EQ(Engine(kBig, "%*f|", -12, 1.5), Ok("1.500000    |"));
    EXPECT_EQ(Engine(kBig, "%.*f", -1, 1.5), Ok("1.500000"));
    EXPECT_EQ(Engine(kBig, "%.*g", 0, 123.0), Ok(Libc("%.1g", 123.0)));
    EXPECT_EQ(Engine(kBig, "%*.*f|%d", 8, 1, 2.25, 9), Ok("     2.2|9"));
    // A long double behind them.
    EXPECT_EQ(Engine(kBig, "%*.*Lf|", 10, 2, 3.14159L), Ok("      3.14|"));
    EXPECT_EQ(Engine(kBig, "%-*Le|", 14, 2.5L), Ok(Libc("%-14Le|", 2.5L)));
    EXPECT_EQ(Engine(kBig, "%.*Lg|%d", 3, 2.5L, 9), Ok(Libc("%.3Lg|%d", 2.5L, 9)));
}

// Digits after a '*' replace the value the argument gave: the platform is
// handed the width and precision the engine parsed, and no '*' for which no
// argument is passed. The %d after each shows that the arguments still line up.
TEST(FormatFloat, DigitsAfterStarReachThePlatformAsParsed)
{
    EXPECT_EQ(Engine(kBig, "%*5f|%d", 3, 1.5, 7), Ok(Libc("%35f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%*5f|%d", -3, 1.5, 7), Ok(Libc("%-35f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%.*3f|%d", 1, 1.5, 7), Ok(Libc("%.13f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%*5.f|%d", 2, 1.5, 7), Ok(Libc("%25.0f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%*5.*f|%d", 1, 2, 1.5, 7), Ok(Libc("%15.2f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%*.*3e|%d", 9, 0, 1.5, 7), Ok(Libc("%9.3e|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%*-5f|%d", 2, 1.5, 7), Ok(Libc("%-5f|%d", 1.5, 7)));
    EXPECT_EQ(Engine(kBig, "%+0*5Lf|%d", 2, 1.5L, 7), Ok(Libc("%+025Lf|%d", 1.5L, 7)));
    // A negative '*' precision means none was given; digits after it leave
    // the conversion with its default precision.
    EXPECT_EQ(Engine(kBig, "%.*3f|%d", -1, 1.5, 7), Ok(Libc("%f|%d", 1.5, 7)));
}

// "ll" would make the platform read a long double where a double is passed.
TEST(FormatFloat, LengthLettersKeepTheDoubleADouble)
{
    for (const char* f : {"%llf", "%hf", "%lf", "%hhf", "%jf", "%zf", "%tf"}) {
        EXPECT_EQ(Engine(kBig, f, 1.5), Ok("1.500000")) << f;
    }
    EXPECT_EQ(Engine(kBig, "%12.3lle|%d", -2.5, 4), Ok(Libc("%12.3e|%d", -2.5, 4)));
}

// Results above 512 bytes and conversion texts of 16 characters or more are
// on the heap; AddressSanitizer's leak check covers their release.
TEST(FormatFloat, LargeResultsAndLongConversionTexts)
{
    EXPECT_EQ(Engine(kBig, "%.400f", 1.0 / 3.0), Ok(Libc("%.400f", 1.0 / 3.0)));
    EXPECT_EQ(Engine(kBig, "%600f|", 2.5), Ok(Libc("%600f|", 2.5)));
    EXPECT_EQ(Engine(kBig, "%400f|", 2.5),
              Ok(Libc("%400f|", 2.5)));  // width beyond 357, still local
    // A field exactly as wide as the default buffer still has room for its NUL.
    EXPECT_EQ(Engine(kBig, "%357f|", 2.5), Ok(Libc("%357f|", 2.5)));
    EXPECT_EQ(Engine(kBig, "%*f|", 357, 2.5), Ok(Libc("%357f|", 2.5)));
    EXPECT_EQ(Engine(kBig, "%-357.6e|", 2.5), Ok(Libc("%-357.6e|", 2.5)));
    EXPECT_EQ(Engine(kBig, "%362.11f|", 2.5), Ok(Libc("%362.11f|", 2.5)));
    EXPECT_EQ(Engine(kBig, "%-+#00000000001f|", 1.0), Ok(Libc("%-+#00000000001f|", 1.0)));
    EXPECT_EQ(Engine(kBig, "%-+#0000000001f|", 1.0), Ok(Libc("%-+#0000000001f|", 1.0)));
    EXPECT_EQ(Engine(kBig, "%.1000e", 1e-5), Ok(Libc("%.1000e", 1e-5)));
    EXPECT_EQ(Engine(kBig, "%.2000Lf", 1e30L), Ok(Libc("%.2000Lf", 1e30L)));
    // A result longer than the destination is cut there.
    EXPECT_EQ(Engine(9, "%.400f", 0.5), Truncated("0.500000"));
    EXPECT_EQ(Engine(4, "%.2f", 3.14159), Truncated("3.1"));
}

// A conversion over the limit is dropped without an error, and the rest of
// the format goes on with its own arguments.
// The platform writes a short result straight into dest, limited to the
// room left: the cut, an exact fit and what follows must come out as if the
// result had gone through the bounded writer.
TEST(FormatFloat, ResultMeetsTheEndOfTheBuffer)
{
    EXPECT_EQ(Engine(4, "ab%.2f", 3.14159), Truncated("ab3"));
    EXPECT_EQ(Engine(5, "a%.2f", 3.14159), Truncated("a3.1"));  // fills dest, no room for the NUL
    EXPECT_EQ(Engine(6, "a%.2f", 3.14159), Ok("a3.14"));
    EXPECT_EQ(Engine(5, "a%.2f%y", 3.14159), format_test::Error());  // a fit, then a format error
    EXPECT_EQ(Engine(5, "a%.2f%s", 3.14159, ""), Truncated("a3.1"));
    EXPECT_EQ(Engine(3, "ab%e|%d", 1.5, 7), Truncated("ab"));  // no room at all
    EXPECT_EQ(Engine(64, "%g|%E|%d", 0.0001, -2.5, 7), Ok(Libc("%g|%E|%d", 0.0001, -2.5, 7)));
}

TEST(FormatFloat, DroppedConversionsConsumeTheirArgument)
{
    EXPECT_EQ(Engine(kBig, "%.214748012f|%d", 1.0, 9), Ok("|9"));
    EXPECT_EQ(Engine(kBig, "a%.214743389Lfb%d", 1.0L, 9), Ok("ab9"));
    EXPECT_EQ(Engine(kBig, "%.*f|%d", 214748012, 1.0, 9), Ok("|9"));
    // A '*' width so large that its buffer size cannot be expressed.
    EXPECT_EQ(Engine(kBig, "%*f|%d", INT_MAX, 1.0, 5), Ok("|5"));
    EXPECT_EQ(Engine(kBig, "%*f|%d", INT_MAX - 1, 1.0, 5), Ok("|5"));
    EXPECT_EQ(Engine(kBig, "%-*e|%d", INT_MIN + 1, 1.0, 5), format_test::Error());
}

// What the engine hands to the platform's vsnprintf (the size it may write
// and the conversion text) and the blocks it takes with malloc, for one
// conversion through the entry point. The test is linked with --wrap for
// both (tests/bounded/format/CMakeLists.txt), so the engine's calls come
// here first.
struct HandOver {
    std::vector<std::pair<size_t, std::string>> formats;
    std::vector<size_t> blocks;
};
bool g_watching = false;
HandOver g_seen;
size_t g_failingBlock = 0;  // the watched malloc that returns null, counted from 1; 0 for none

struct HandOverCase {
    const char* format;  // one conversion
    int stars;           // '*' arguments before the value: 0, 1 or 2
    int star1, star2;
    bool longDouble;
    const char* text;  // what the platform is handed
    size_t size;       // the room it is given; above 512 a heap block
    std::vector<size_t> blocks;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.format; }

HandOver Watch(const HandOverCase& c)
{
    std::vector<char> dest(kBig);
    g_seen = HandOver{};
    g_watching = true;
    const double v = 1.5;
    const long double lv = 1.5L;
    using format_test::CallEngine;
    char* d = dest.data();
    switch (c.stars * 2 + (c.longDouble ? 1 : 0)) {
        case 0:
            CallEngine(d, kBig, c.format, v);
            break;
        case 1:
            CallEngine(d, kBig, c.format, lv);
            break;
        case 2:
            CallEngine(d, kBig, c.format, c.star1, v);
            break;
        case 3:
            CallEngine(d, kBig, c.format, c.star1, lv);
            break;
        case 4:
            CallEngine(d, kBig, c.format, c.star1, c.star2, v);
            break;
        default:
            CallEngine(d, kBig, c.format, c.star1, c.star2, lv);
            break;
    }
    g_watching = false;
    return g_seen;
}

class FloatHandOver : public ::testing::TestWithParam<HandOverCase> {};

// The buffer size each conversion is given, where the result and the
// conversion text live, and the text the platform reads: as written, or
// rebuilt where it would read it otherwise.
TEST_P(FloatHandOver, SizeTextAndHeapBlocks)
{
    const HandOverCase& c = GetParam();
    const HandOver seen = Watch(c);
    ASSERT_EQ(seen.formats.size(), 1u) << c.format;
    EXPECT_EQ(seen.formats[0].second, c.text) << c.format;
    EXPECT_EQ(seen.formats[0].first, c.size) << c.format;
    EXPECT_EQ(seen.blocks, c.blocks) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FloatHandOver,
    ::testing::Values(HandOverCase{"%f", 0, 0, 0, false, "%f", 357, {}},
                      HandOverCase{"%.161f", 0, 0, 0, false, "%.161f", 512, {}},
                      HandOverCase{"%.162f", 0, 0, 0, false, "%.162f", 513, {513}},
                      HandOverCase{"%.400f", 0, 0, 0, false, "%.400f", 751, {751}},
                      HandOverCase{"%600f", 0, 0, 0, false, "%600f", 602, {602}},
                      HandOverCase{"%357f", 0, 0, 0, false, "%357f", 359, {}},  // room for the NUL
                      HandOverCase{"%358f", 0, 0, 0, false, "%358f", 360, {}},
                      HandOverCase{"%.0g", 0, 0, 0, false, "%.0g", 352, {}},
                      HandOverCase{"%Lf", 0, 0, 0, true, "%Lf", 4980, {4980}},
                      HandOverCase{"%*.*f", 2, 10, 2, false, "%*.*f", 353, {}},
                      HandOverCase{
                          "%-+#00000000001f", 0, 0, 0, false, "%-+#00000000001f", 357, {17}},
                      HandOverCase{"%-+#0000000001f", 0, 0, 0, false, "%-+#0000000001f", 357, {}},
                      // Rebuilt: a '*' without its argument, and "ll" without 'L'.
                      HandOverCase{"%*5f", 1, 3, 0, false, "%35.6f", 357, {}},
                      HandOverCase{"%-.*3e", 1, 1, 0, false, "%-.13e", 364, {}},
                      HandOverCase{"%*5.*f", 2, 1, 2, false, "%15.*f", 353, {}},
                      HandOverCase{"%llf", 0, 0, 0, false, "%.6f", 357, {}},
                      HandOverCase{"%+ #0*5.*3lle", 2, 2, 2, false, "%+ #025.23e", 374, {}},
                      HandOverCase{"%-+ #0*99999.*99999Lg",
                                   2,
                                   1,
                                   1,
                                   true,
                                   "%-+ #0199999.199999Lg",
                                   204973,
                                   {204973, 22}}));

// With no memory for its result or its text, a conversion produces nothing
// and the rest of the format goes on with its own arguments; a block already
// taken is given back (the leak check sees it).
TEST(FormatFloat, NoMemoryDropsTheConversion)
{
    struct {
        const char* format;
        size_t failing;  // which of the conversion's blocks is refused
    } const cases[] = {
        {"%.400f|%d", 1},                // the result
        {"%-+#00000000001f|%d", 1},      // the text
        {"%-+#00000000001.400f|%d", 2},  // the text, after the result's block
    };
    for (const auto& c : cases) {
        g_seen = HandOver{};
        g_failingBlock = c.failing;
        g_watching = true;
        const Result r = Engine(kBig, c.format, 1.5, 9);
        g_watching = false;
        g_failingBlock = 0;
        EXPECT_EQ(r, Ok("|9")) << c.format;
        EXPECT_EQ(g_seen.blocks.size(), c.failing) << c.format;
    }
}

}  // namespace

// The linker sends the engine's calls of these here (--wrap); they note
// what a watched call asks for and pass it on.
extern "C" int __real_vsnprintf(char* out, size_t size, const char* format, va_list ap);
extern "C" void* __real_malloc(size_t size);

extern "C" int __wrap_vsnprintf(char* out, size_t size, const char* format, va_list ap)
{
    if (g_watching) {
        g_seen.formats.emplace_back(size, format);
    }
    return __real_vsnprintf(out, size, format, ap);
}

extern "C" void* __wrap_malloc(size_t size)
{
    if (g_watching) {
        g_seen.blocks.push_back(size);
        if (g_seen.blocks.size() == g_failingBlock) {
            return nullptr;
        }
    }
    return __real_malloc(size);
}
