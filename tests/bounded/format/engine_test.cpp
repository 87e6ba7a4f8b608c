// SecVsnprintfImpl: the parser, the integer, character, string and pointer
// conversions, and the bounded writer with its finish rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "format_test_util.h"
#include "sec_format_internal.h"

namespace {

using format_test::Engine;
using format_test::Error;
using format_test::Ok;
using format_test::Result;
using format_test::Truncated;

constexpr size_t kBig = 4096;

// The class half of the parser table, against the character lists it encodes;
// every byte not listed must be plain text.
TEST(FormatTable, ClassesOfEveryByte)
{
    struct {
        int cls;
        const char* members;
    } const lists[] = {
        {SEC_CLASS_PERCENT, "%"},
        {SEC_CLASS_DOT, "."},
        {SEC_CLASS_STAR, "*"},
        {SEC_CLASS_ZERO, "0"},
        {SEC_CLASS_DIGIT, "123456789"},
        {SEC_CLASS_FLAG, " #+-"},
        {SEC_CLASS_LENGTH, "ILNZhjlqtwz"},
        {SEC_CLASS_CONVERSION, "CEFGSXcdefgiopsux"},
    };
    int expected[256] = {};
    for (const auto& l : lists) {
        for (const char* p = l.members; *p; ++p) {
            expected[static_cast<unsigned char>(*p)] = l.cls;
        }
    }
    static_assert(SEC_FORMAT_TABLE_SIZE == 337, "256 classes and 81 transitions");
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(secFormatTable[b], expected[b]) << "byte " << b;
    }
    // The engine switches on the next state.
    for (int i = SEC_TRANSITION_BASE; i < SEC_FORMAT_TABLE_SIZE; ++i) {
        EXPECT_LT(secFormatTable[i], SEC_STATE_COUNT) << "transition byte " << i;
    }
    // The INVALID column is never consulted but must hold TEXT.
    for (int cls = 0; cls < SEC_CLASS_COUNT; ++cls) {
        EXPECT_EQ(secFormatTable[SEC_TRANSITION_BASE + cls * SEC_STATE_COUNT + SEC_STATE_INVALID],
                  SEC_STATE_TEXT);
    }
}

// Every way a format can be malformed ends in -1 with an empty buffer, also
// when text was written before the fault.
TEST(FormatErrors, MalformedFormatsFailWithEmptyBuffer)
{
    const char* const formats[] = {
        "%n",     "%a",      "%y",    "%A",    "%5%",
        "%-%",    "%.%",     "%l%",                     // text class or '%' inside
        "%.3.2d", "%5..d",   "%hl.d",                   // '.' after '.', digits, length
        "%5*d",   "%**d",    "%.5*d", "%.**d", "%h*d",  // misplaced '*'
        "%.-d",   "%.5+d",   "%l-d",                    // flag after '.' or length
        "%hl5d",  "%l0d",                               // digit after length
        "%",      "%-5",     "%5.",   "%.*",   "%ll",
        "%I64",   "abc%",    "abc%-",  // format ends in a conversion
        "abc%n",  "x%dy%q%",           // error after output
    };
    for (const char* f : formats) {
        EXPECT_EQ(Engine(64, f, 1, 2, 3), Error()) << f;
    }
}

struct IntCase {
    const char* format;
    int value;
    const char* expected;
};

class IntConversions : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntConversions, Formats)
{
    const IntCase& c = GetParam();
    EXPECT_EQ(Engine(kBig, c.format, c.value), Ok(c.expected)) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntConversions,
    ::testing::Values(
        IntCase{"%d", 0, "0"}, IntCase{"%d", INT_MIN, "-2147483648"},
        IntCase{"%i", INT_MAX, "2147483647"}, IntCase{"%u", -1, "4294967295"},
        IntCase{"%x", -1, "ffffffff"}, IntCase{"%X", 0xABCDEF, "ABCDEF"}, IntCase{"%x", 0, "0"},
        IntCase{"%X", 0, "0"}, IntCase{"%u", 0, "0"}, IntCase{"%o", 8, "10"},
        IntCase{"%.0d", 0, ""}, IntCase{"%+.0d", 0, "+"}, IntCase{"%5.0d|", 0, "     |"},
        IntCase{"%+ d", 5, "+5"}, IntCase{"% d", 5, " 5"}, IntCase{"% d", -5, "-5"},
        IntCase{"%+u", 5, "5"}, IntCase{"% x", 5, "5"}, IntCase{"%05d", -42, "-0042"},
        IntCase{"%+05d", 42, "+0042"}, IntCase{"%-05d|", 42, "42   |"},
        IntCase{"%05.3d", 7, "  007"}, IntCase{"%-+6d|", 7, "+7    |"},
        IntCase{"%.5x", 0xab, "000ab"}, IntCase{"%#x", 0, "0"}, IntCase{"%#x", 255, "0xff"},
        IntCase{"%#X", 255, "0XFF"}, IntCase{"%#08x", 255, "0x0000ff"},
        IntCase{"%#8x", 255, "    0xff"}, IntCase{"%#.5x", 0xab, "0x000ab"},
        IntCase{"%#o", 8, "010"}, IntCase{"%#o", 0, "0"}, IntCase{"%#.0o", 0, "0"},
        IntCase{"%#.3o", 8, "010"}, IntCase{"%#5o", 8, "  010"}, IntCase{"%#d", 5, "5"},
        IntCase{"%hhd", 255, "-1"}, IntCase{"%hhu", 511, "255"}, IntCase{"%hhx", 0x1234, "34"},
        IntCase{"%hd", 65535, "-1"}, IntCase{"%hu", 65536 + 5, "5"},
        IntCase{"%hi", 32768, "-32768"}, IntCase{"%I32d", -1, "-1"},  // 32 bits, sign-extended
        IntCase{"%I32x", -1, "ffffffff"}, IntCase{"%Nd", 42, "42"}, IntCase{"%Nhd", 65535, "-1"},
        IntCase{"%c", 'A', "A"}, IntCase{"%c", 0x141, "A"},  // low byte only
        IntCase{"%5c|", 'x', "    x|"}, IntCase{"%-3c|", 'x', "x  |"},
        IntCase{"%05c", 'x', "    x"},  // '0' does not apply to characters
        IntCase{"%hC", 'x', "x"},       // 'h' keeps C narrow
        IntCase{"%%%d%%", 7, "%7%"},
        IntCase{"%5-3d|", 42, "42 |"},  // a flag after width digits, then a new width
        IntCase{"%5 3d|", 42, " 42|"}, IntCase{"%00005d", 42, "00042"}));

struct WideIntCase {
    const char* format;
    long long value;
    const char* expected;
};

class WideIntConversions : public ::testing::TestWithParam<WideIntCase> {};

TEST_P(WideIntConversions, Formats)
{
    const WideIntCase& c = GetParam();
    EXPECT_EQ(Engine(kBig, c.format, c.value), Ok(c.expected)) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WideIntConversions,
    ::testing::Values(WideIntCase{"%lld", LLONG_MIN, "-9223372036854775808"},
                      WideIntCase{"%lld", LLONG_MAX, "9223372036854775807"},
                      WideIntCase{"%llu", -1LL, "18446744073709551615"},
                      WideIntCase{"%llx", -1LL, "ffffffffffffffff"},
                      WideIntCase{"%llo", -1LL, "1777777777777777777777"},
                      WideIntCase{"%#llo", -1LL, "01777777777777777777777"},
                      WideIntCase{"%ld", -4294967296LL, "-4294967296"},
                      // Around the eight-digit steps of 64-bit decimals.
                      WideIntCase{"%lld", 0LL, "0"},
                      WideIntCase{"%lld", 4294967295LL, "4294967295"},
                      WideIntCase{"%lld", 4294967296LL, "4294967296"},
                      WideIntCase{"%lld", 10000000000000000LL, "10000000000000000"},
                      WideIntCase{"%lld", 100000000000000009LL, "100000000000000009"},
                      WideIntCase{"%lli", -1000000000000000000LL, "-1000000000000000000"},
                      WideIntCase{"%lu", -1LL, "18446744073709551615"},
                      WideIntCase{"%li", LLONG_MIN, "-9223372036854775808"},
                      WideIntCase{"%ld|", 12345678901234LL, "12345678901234|"},
                      WideIntCase{"%I64d", -5000000000LL, "-5000000000"},
                      WideIntCase{"%Id", 1LL << 40, "1099511627776"},
                      WideIntCase{"%I64x", 0x123456789aLL, "123456789a"},
                      WideIntCase{"%Ix", 1LL << 36, "1000000000"},
                      WideIntCase{"%jd", -10000000000LL, "-10000000000"},
                      WideIntCase{"%zu", 10000000000LL, "10000000000"},
                      WideIntCase{"%Zd", -7LL, "-7"}, WideIntCase{"%td", 1LL << 33, "8589934592"},
                      WideIntCase{"%qd", 1LL << 35, "34359738368"},
                      WideIntCase{"%Lx", 1LL << 60, "1000000000000000"},
                      WideIntCase{"%20lld|", -1LL, "                  -1|"},
                      WideIntCase{"%-+22lld|", 99LL, "+99                   |"},
                      WideIntCase{"%.25llu", 1LL, "0000000000000000000000001"}));

// Bytes after an 'I' that is not a length letter are plain text, and the
// conversion it interrupted produces nothing.
TEST(FormatLength, IWithoutLengthIsText)
{
    EXPECT_EQ(Engine(64, "%Iq"), Ok("Iq"));
    EXPECT_EQ(Engine(64, "%5Iabc"), Ok("Iabc"));
    EXPECT_EQ(Engine(64, "<%-+I3y>"), Ok("<I3y>"));
    EXPECT_EQ(Engine(64, "%I6x"), Ok("I6x"));
    EXPECT_EQ(Engine(64, "%I"), Ok("I"));
    EXPECT_EQ(Engine(64, "%I%d", 5), Ok("I5"));  // the '%' after the text opens a conversion
}

// %I32d reads an int, %I64d a 64-bit value: the next conversion shows
// whether each read took what it should.
TEST(FormatLength, ArgumentWidthsLineUp)
{
    EXPECT_EQ(Engine(64, "%I32d %d", 7, 8), Ok("7 8"));
    EXPECT_EQ(Engine(64, "%I64d %d", 1LL << 40, 8), Ok("1099511627776 8"));
    EXPECT_EQ(Engine(64, "%hhd %hd %ld %d", 1, 2, 3L, 4), Ok("1 2 3 4"));
}

TEST(FormatPointer, NilPrefixAndPrecision)
{
    EXPECT_EQ(Engine(64, "%p", static_cast<void*>(nullptr)), Ok("(nil)"));
    EXPECT_EQ(Engine(64, "%08p", static_cast<void*>(nullptr)), Ok("   (nil)"));
    EXPECT_EQ(Engine(64, "%-8p|", static_cast<void*>(nullptr)), Ok("(nil)   |"));
    EXPECT_EQ(Engine(64, "%p", reinterpret_cast<void*>(0x1f)), Ok("0x1f"));
    EXPECT_EQ(Engine(64, "%.10p", reinterpret_cast<void*>(0x1f)), Ok("0x1f"));
    EXPECT_EQ(Engine(64, "%08p", reinterpret_cast<void*>(0x1f)), Ok("0x00001f"));
    EXPECT_EQ(Engine(64, "%p", reinterpret_cast<void*>(UINTPTR_MAX)), Ok("0xffffffffffffffff"));
}

TEST(FormatString, NullPrecisionAndPadding)
{
    const char* none = nullptr;
    EXPECT_EQ(Engine(64, "%s", none), Ok("(null)"));
    EXPECT_EQ(Engine(64, "%.3s", none), Ok("(nu"));
    EXPECT_EQ(Engine(64, "%05s", "ab"), Ok("   ab"));
    EXPECT_EQ(Engine(64, "%-5s|", "ab"), Ok("ab   |"));
    EXPECT_EQ(Engine(64, "%.2s", "abc"), Ok("ab"));
    EXPECT_EQ(Engine(64, "%.0s|", "abc"), Ok("|"));
    EXPECT_EQ(Engine(64, "%hs", "abc"), Ok("abc"));
    EXPECT_EQ(Engine(64, "%hS", "abc"), Ok("abc"));
    EXPECT_EQ(Engine(64, "%s", ""), Ok(""));
    const std::string longText(300, 'q');
    EXPECT_EQ(Engine(kBig, "<%s>", longText.c_str()), Ok("<" + longText + ">"));
}

// With a precision the string need not be terminated: nothing past the
// precision is read (AddressSanitizer watches the heap copy).
TEST(FormatString, PrecisionBoundsTheRead)
{
    const std::vector<char> unterminated = {'a', 'b', 'c'};
    char* heap = new char[unterminated.size()];
    std::copy(unterminated.begin(), unterminated.end(), heap);
    EXPECT_EQ(Engine(64, "%.3s", heap), Ok("abc"));
    EXPECT_EQ(Engine(64, "%.*s", 2, heap), Ok("ab"));
    delete[] heap;
}

TEST(FormatStar, WidthAndPrecisionArguments)
{
    EXPECT_EQ(Engine(64, "%*d|", -5, 42), Ok("42   |"));
    EXPECT_EQ(Engine(64, "%*d|", 5, 42), Ok("   42|"));
    EXPECT_EQ(Engine(64, "%.*d", -1, 0), Ok("0"));
    EXPECT_EQ(Engine(64, "%.*d", 3, 7), Ok("007"));
    EXPECT_EQ(Engine(64, "%*.*s|", -6, 2, "abc"), Ok("ab    |"));
    // Digits after a '*' build on its value.
    EXPECT_EQ(Engine(64, "%*5d|", 3, 42), Ok(std::string(33, ' ') + "42|"));
    EXPECT_EQ(Engine(64, "%*0d|", -1, 42), Ok("42        |"));
    EXPECT_EQ(Engine(64, "%.*3d", 1, 7), Ok("0000000000007"));
    EXPECT_EQ(Engine(64, "%*-4d|", 9, 42), Ok("42  |"));  // a flag, then a new width
}

// The limits of widths and precisions, written and from arguments. Accepted
// values that need more room than the buffer truncate instead.
TEST(FormatStar, LimitsOfWidthAndPrecision)
{
    EXPECT_EQ(Engine(64, "%*d", -214748361, 1), Error());
    EXPECT_EQ(Engine(8, "%*d", -214748360, 1), Truncated("1      "));
    EXPECT_EQ(Engine(8, "%*d", INT_MAX, 1), Truncated("       "));
    EXPECT_EQ(Engine(8, "%214748369d", 1), Truncated("       "));
    EXPECT_EQ(Engine(64, "%214748370d", 1), Error());
    EXPECT_EQ(Engine(64, "%2147483647d", 1), Error());
    EXPECT_EQ(Engine(8, "%.214748369d", 1), Truncated("0000000"));
    EXPECT_EQ(Engine(64, "%.214748370d", 1), Error());
    EXPECT_EQ(Engine(8, "%.*d", 214748360, 1), Truncated("0000000"));
    EXPECT_EQ(Engine(64, "%.*d", 214748361, 1), Error());
    // Digits after a '*' count against the same limits.
    EXPECT_EQ(Engine(64, "%*0d", 21474837, 1), Error());
    // A negative '*' precision followed by digits builds on -1; a long run of
    // them is refused instead of overflowing.
    EXPECT_EQ(Engine(64, "%.*11111111111d", -1, 5), Error());
}

TEST(FormatInteger, PrecisionIsCappedAt512Digits)
{
    EXPECT_EQ(Engine(kBig, "%.600d", 1), Ok(std::string(511, '0') + "1"));
    EXPECT_EQ(Engine(kBig, "%.512x", 0xff), Ok(std::string(510, '0') + "ff"));
    EXPECT_EQ(Engine(kBig, "%-+.600lld|", -1LL), Ok("-" + std::string(511, '0') + "1|"));
    EXPECT_EQ(Engine(kBig, "%#.600o", 8), Ok(std::string(510, '0') + "10"));
    EXPECT_EQ(Engine(kBig, "%#.600llo", -1LL),
              Ok(std::string(512 - 22, '0') + "1777777777777777777777"));
}

TEST(FormatOutput, FinishRules)
{
    EXPECT_EQ(Engine(1, ""), Ok(""));
    EXPECT_EQ(Engine(1, "a"), Truncated(""));
    EXPECT_EQ(Engine(3, "abc"), Truncated("ab"));  // no place left for the NUL
    EXPECT_EQ(Engine(4, "abc"), Ok("abc"));
    EXPECT_EQ(Engine(4, "abcdef"), Truncated("abc"));
    EXPECT_EQ(Engine(5, "%d", 123456), Truncated("1234"));
    EXPECT_EQ(Engine(6, "%-8d|", 12), Truncated("12   "));
    EXPECT_EQ(Engine(5, "%#08x", 255), Truncated("0x00"));
    // Truncation stops the parse: a fault further on is never seen.
    EXPECT_EQ(Engine(4, "abcdef%n"), Truncated("abc"));
    // Output that fills the buffer exactly, then a fault: an error.
    EXPECT_EQ(Engine(3, "abc%"), Error());
    EXPECT_EQ(Engine(4, "abc%"), Error());
}

// The bounded writer at every cut: for each size the result is the output's
// first size - 1 characters, with its length when it all fits and -2 when not.
TEST(FormatOutput, EveryDestinationSize)
{
    struct Case {
        const char* name;
        Result (*run)(size_t);
    } const cases[] = {
        {"text and digits", [](size_t n) { return Engine(n, "id %d value %u end", -12345, 678u); }},
        {"padding", [](size_t n) { return Engine(n, "%8s|%-6d|%06x", "ab", 42, 0xbeef); }},
        {"prefixes", [](size_t n) { return Engine(n, "%#10x %+d %#o", 255, 7, 8); }},
        {"long text",
         [](size_t n) { return Engine(n, "%s:%s", "0123456789abcdefghij", "klmnopqrstuvwxyz"); }},
        {"pointer and I",
         [](size_t n) { return Engine(n, "%p %5Iq %%", reinterpret_cast<void*>(0xbeef)); }},
    };
    for (const auto& c : cases) {
        const Result full = c.run(kBig);
        ASSERT_GT(full.ret, 0) << c.name;
        for (size_t n = 1; n <= full.text.size() + 2; ++n) {
            const Result expected =
                n > full.text.size() ? full : Truncated(full.text.substr(0, n - 1));
            EXPECT_EQ(c.run(n), expected) << c.name << ", size " << n;
        }
    }
}

// The engine is exported: a call that bypasses the wrappers with impossible
// arguments is refused without a write outside dest.
TEST(FormatOutput, ImpossibleArgumentsAreRefused)
{
    char buf[8] = "XXXXXXX";
    EXPECT_EQ(format_test::CallEngine(nullptr, 8, "abc"), SEC_PRINTF_ERROR);
    EXPECT_EQ(format_test::CallEngine(buf, 0, "abc"), SEC_PRINTF_ERROR);
    EXPECT_EQ(format_test::CallEngine(buf, SEC_MAX_LEN + 1, "abc"), SEC_PRINTF_ERROR);
    EXPECT_STREQ(buf, "XXXXXXX");
    EXPECT_EQ(format_test::CallEngine(buf, sizeof buf, nullptr), SEC_PRINTF_ERROR);
    EXPECT_EQ(buf[0], '\0');
}

}  // namespace
