// Floating-point conversions: handed to the C library's vsnprintf, so each
// result is checked against the C library formatting what the engine parsed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "format_test_util.h"
#include "sec_format_internal.h"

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

struct PrepareCase {
    const char* text;  // the conversion as written, '%' to letter
    unsigned int flags;
    int width, precision, widthFromArg, precisionFromArg;
    int starCount;         // '*' arguments the parser read
    const char* convText;  // what the platform formatter is handed
    bool textOnHeap;
    int bufferSize;  // floatBufferSize; above 512 on the heap
};

class FloatPrepare : public ::testing::TestWithParam<PrepareCase> {};

// Buffer sizes, where the result and the conversion text live, and the text
// handed to the platform, for conversions as the parser leaves them.
TEST_P(FloatPrepare, BuffersAndConversionText)
{
    const PrepareCase& c = GetParam();
    SecConversion cv;
    std::memset(&cv, 0, sizeof cv);
    cv.flags = c.flags;
    cv.width = c.width;
    cv.precision = c.precision;
    cv.widthFromArg = c.widthFromArg;
    cv.precisionFromArg = c.precisionFromArg;
    cv.starCount = c.starCount;
    const char* letter = c.text + std::strlen(c.text) - 1;
    SecFloatWork work;
    ASSERT_EQ(SecFloatPrepare(&work, &cv, c.text, letter), 0) << c.text;
    EXPECT_STREQ(work.convText, c.convText) << c.text;
    EXPECT_EQ(work.convText == work.textHeap, c.textOnHeap) << c.text;
    EXPECT_EQ(work.convText == work.textLocal, !c.textOnHeap) << c.text;
    EXPECT_EQ(work.floatBufferSize, c.bufferSize) << c.text;
    EXPECT_EQ(work.floatHeap != nullptr, c.bufferSize > SEC_BUFFER_SIZE) << c.text;
    SecFloatRelease(&work);
    EXPECT_EQ(work.floatHeap, nullptr);
    EXPECT_EQ(work.textHeap, nullptr);
}

constexpr unsigned kLd = SEC_FLAG_LONG_DOUBLE | SEC_FLAG_LONGLONG;
constexpr unsigned kAllFlags = SEC_FLAG_LEFT | SEC_FLAG_SIGN | SEC_FLAG_ALT | SEC_FLAG_ZERO;

INSTANTIATE_TEST_SUITE_P(
    Table, FloatPrepare,
    ::testing::Values(
        PrepareCase{"%f", 0, 0, -1, 0, 0, 0, "%f", false, 357},
        PrepareCase{"%.161f", 0, 0, 161, 0, 0, 0, "%.161f", false, 512},
        PrepareCase{"%.162f", 0, 0, 162, 0, 0, 0, "%.162f", false, 513},
        PrepareCase{"%.400f", 0, 0, 400, 0, 0, 0, "%.400f", false, 751},
        PrepareCase{"%600f", 0, 600, -1, 0, 0, 0, "%600f", false, 602},
        PrepareCase{"%357f", 0, 357, -1, 0, 0, 0, "%357f", false, 359},  // room for the NUL
        PrepareCase{"%358f", 0, 358, -1, 0, 0, 0, "%358f", false, 360},
        PrepareCase{"%.0g", 0, 0, 0, 0, 0, 0, "%.0g", false, 352},
        PrepareCase{"%Lf", kLd, 0, -1, 0, 0, 0, "%Lf", false, 4980},
        PrepareCase{"%*.*f", 0, 10, 2, 1, 1, 2, "%*.*f", false, 353},
        PrepareCase{"%-+#00000000001f", kAllFlags, 1, -1, 0, 0, 0, "%-+#00000000001f", true, 357},
        PrepareCase{"%-+#0000000001f", kAllFlags, 1, -1, 0, 0, 0, "%-+#0000000001f", false, 357},
        // Rebuilt: a '*' without its argument, and "ll" without 'L'.
        PrepareCase{"%*5f", 0, 35, -1, 0, 0, 1, "%35.6f", false, 357},
        PrepareCase{"%-.*3e", SEC_FLAG_LEFT, 0, 13, 0, 0, 1, "%-.13e", false, 364},
        PrepareCase{"%*5.*f", 0, 15, 2, 0, 1, 2, "%15.*f", false, 353},
        PrepareCase{"%llf", SEC_FLAG_LONGLONG, 0, -1, 0, 0, 0, "%.6f", false, 357},
        PrepareCase{
            "%+ #0*5.*3lle",
            SEC_FLAG_SIGN | SEC_FLAG_SPACE | SEC_FLAG_ALT | SEC_FLAG_ZERO | SEC_FLAG_LONGLONG, 25,
            23, 0, 0, 2, "%+ #025.23e", false, 374},
        PrepareCase{"%-+ #0*99999.*99999Lg", kLd | kAllFlags | SEC_FLAG_SPACE, 199999, 199999, 0, 0,
                    2, "%-+ #0199999.199999Lg", true, 204973}));

}  // namespace
