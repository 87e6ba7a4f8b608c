// Wide characters and strings, converted with the library's own wctomb in
// the calling thread's locale; and the exported wctomb and mbtowc themselves.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "format_test_util.h"

namespace {

using format_test::Engine;
using format_test::Error;
using format_test::Ok;
using format_test::Truncated;

const std::string kEAcute = "\xc3\xa9";  // U+00E9 in UTF-8
constexpr wchar_t kSurrogate = 0xD800;   // no multibyte form in any locale

// Runs each test in one locale and puts the previous one back.
class LocaleTest : public ::testing::Test {
protected:
    void Use(const char* name)
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old != nullptr ? old : "C";
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_ = "C";
};

class Utf8Locale : public LocaleTest {
protected:
    void SetUp() override { Use("C.UTF-8"); }
};

class CLocale : public LocaleTest {
protected:
    void SetUp() override { Use("C"); }
};

TEST_F(Utf8Locale, CharactersAndStrings)
{
    EXPECT_EQ(Engine(64, "%lc", static_cast<wint_t>(0xE9)), Ok(kEAcute));
    EXPECT_EQ(Engine(64, "%wc", static_cast<wint_t>(0xE9)), Ok(kEAcute));
    EXPECT_EQ(Engine(64, "%C", static_cast<wint_t>(0xE9)), Ok(kEAcute));  // wide unless h, l, w
    EXPECT_EQ(Engine(64, "%lC", static_cast<wint_t>(0xE9)), Ok(kEAcute));
    EXPECT_EQ(Engine(64, "%lc", static_cast<wint_t>(0x20AC)), Ok("\xe2\x82\xac"));
    EXPECT_EQ(Engine(64, "%ls", L"a\u00e9\u20ac"), Ok("a" + kEAcute + "\xe2\x82\xac"));
    EXPECT_EQ(Engine(64, "%S", L"\u00e9"), Ok(kEAcute));
    EXPECT_EQ(Engine(64, "%ws|%hS", L"x", "y"), Ok("x|y"));
    EXPECT_EQ(Engine(64, "%ls", static_cast<const wchar_t*>(nullptr)), Ok("(null)"));
    EXPECT_EQ(Engine(64, "%.3ls", static_cast<const wchar_t*>(nullptr)), Ok("(nu"));
    EXPECT_EQ(Engine(64, "%.0ls|", L"abc"), Ok("|"));
}

// Widths and precision count characters, not the bytes they become.
TEST_F(Utf8Locale, WidthAndPrecisionCountCharacters)
{
    EXPECT_EQ(Engine(64, "%5ls", L"a\u00e9"), Ok("   a" + kEAcute));
    EXPECT_EQ(Engine(64, "%5ls", L"\u00e9\u00e9"), Ok("   " + kEAcute + kEAcute));
    EXPECT_EQ(Engine(64, "%-4ls|", L"\u00e9"), Ok(kEAcute + "   |"));
    EXPECT_EQ(Engine(64, "%.1ls", L"\u00e9\u00e9"), Ok(kEAcute));
    EXPECT_EQ(Engine(64, "%3lc|", static_cast<wint_t>(0xE9)), Ok("  " + kEAcute + "|"));
}

// C and S turn wide only when no 'h', 'l' or 'w' was given; "hh" and "ll"
// are 'h' and 'l' given, so they stay narrow. Every formatting entry point
// runs each case; the narrow string sits alone on the heap, so reading it as
// wide characters runs past its end.
enum class Entry { Engine, SnprintfS, VsnprintfS, SnprintfTruncatedS, VsnprintfTruncatedS };
enum class Arg { Narrow, Wide, Char };

int ViaVsnprintfS(char* d, size_t n, const char* f, ...)
{
    va_list ap;
    va_start(ap, f);
    const int r = vsnprintf_s(d, n, n - 1, f, ap);
    va_end(ap);
    return r;
}

int ViaVsnprintfTruncatedS(char* d, size_t n, const char* f, ...)
{
    va_list ap;
    va_start(ap, f);
    const int r = vsnprintf_truncated_s(d, n, f, ap);
    va_end(ap);
    return r;
}

template <typename A>
int Through(Entry e, char* d, size_t n, const char* f, A a)
{
    switch (e) {
        case Entry::Engine:
            return format_test::CallEngine(d, n, f, a);
        case Entry::SnprintfS:
            return snprintf_s(d, n, n - 1, f, a);
        case Entry::VsnprintfS:
            return ViaVsnprintfS(d, n, f, a);
        case Entry::SnprintfTruncatedS:
            return snprintf_truncated_s(d, n, f, a);
        case Entry::VsnprintfTruncatedS:
            return ViaVsnprintfTruncatedS(d, n, f, a);
    }
    return -100;
}

struct CharWidthCase {
    const char* format;
    Arg arg;
    std::string expected;
};

TEST_F(Utf8Locale, CAndSAreWideOnlyWithoutHLOrW)
{
    const CharWidthCase cases[] = {
        {"%8hhS|", Arg::Narrow, "  narrow|"}, {"%8llS|", Arg::Narrow, "  narrow|"},
        {"%8hS|", Arg::Narrow, "  narrow|"},  {"%8lS|", Arg::Wide, "    wide|"},
        {"%8wS|", Arg::Wide, "    wide|"},    {"%8LS|", Arg::Wide, "    wide|"},
        {"%4hhC|", Arg::Char, "   \xe9|"},    {"%4llC|", Arg::Char, "   \xe9|"},
        {"%4C|", Arg::Char, "   \xc7\xa9|"},  {"%4lC|", Arg::Char, "   \xc7\xa9|"},
    };
    const char narrowText[] = "narrow";
    std::unique_ptr<char[]> narrow(new char[sizeof narrowText]);
    std::memcpy(narrow.get(), narrowText, sizeof narrowText);
    std::unique_ptr<wchar_t[]> wide(new wchar_t[5]{L'w', L'i', L'd', L'e', 0});
    const wint_t ch = 0x1E9;  // two bytes in UTF-8; its low byte is 0xE9
    for (const CharWidthCase& c : cases) {
        for (Entry e : {Entry::Engine, Entry::SnprintfS, Entry::VsnprintfS,
                        Entry::SnprintfTruncatedS, Entry::VsnprintfTruncatedS}) {
            SCOPED_TRACE(std::string(c.format) + " entry " + std::to_string(static_cast<int>(e)));
            const auto result = format_test::Guarded(64, [&](char* d, size_t n) {
                switch (c.arg) {
                    case Arg::Narrow:
                        return Through(e, d, n, c.format, static_cast<const char*>(narrow.get()));
                    case Arg::Wide:
                        return Through(e, d, n, c.format, static_cast<const wchar_t*>(wide.get()));
                    case Arg::Char:
                        return Through(e, d, n, c.format, ch);
                }
                return -100;
            });
            EXPECT_EQ(result, Ok(c.expected));
        }
    }
}

// A character without a multibyte form fails the whole call, whatever was
// written before it.
TEST_F(Utf8Locale, UnconvertibleCharacterFailsTheCall)
{
    EXPECT_EQ(Engine(64, "%lc", static_cast<wint_t>(kSurrogate)), Error());
    EXPECT_EQ(Engine(64, "abc%lcdef", static_cast<wint_t>(kSurrogate)), Error());
    const wchar_t text[] = {L'a', kSurrogate, L'b', 0};
    EXPECT_EQ(Engine(64, "x%lsy", text), Error());
    EXPECT_EQ(Engine(64, "%-8ls|", text), Error());  // no padding after the failure either
}

// A multibyte character cut by the end of the buffer: its first bytes stay.
TEST_F(Utf8Locale, TruncationInsideACharacter)
{
    EXPECT_EQ(Engine(2, "%lc", static_cast<wint_t>(0xE9)), Truncated("\xc3"));
    EXPECT_EQ(Engine(3, "%lc", static_cast<wint_t>(0xE9)), Ok(kEAcute));
    EXPECT_EQ(Engine(4, "a%ls", L"\u00e9\u00e9"), Truncated("a" + kEAcute));
}

// Characters below 0x80 go out without wctomb, in runs: the runs must meet
// the converted characters, the end of the buffer and a failure exactly as
// one conversion per character would.
TEST_F(Utf8Locale, AsciiRunsBesideConvertedCharacters)
{
    EXPECT_EQ(Engine(64, "%ls", L"ab\u00e9cd\u20ac"), Ok("ab" + kEAcute + "cd\xe2\x82\xac"));
    EXPECT_EQ(Engine(64, "%ls|", L"\u00e9abc"), Ok(kEAcute + "abc|"));
    EXPECT_EQ(Engine(4, "%ls", L"abcdef"), Truncated("abc"));
    EXPECT_EQ(Engine(4, "x%ls", L"abc"), Truncated("xab"));
    EXPECT_EQ(Engine(5, "%ls", L"abc\u00e9"), Truncated("abc\xc3"));
    EXPECT_EQ(Engine(5, "%ls", L"abcd"), Ok("abcd"));
    EXPECT_EQ(Engine(64, "%.2ls|", L"abc"), Ok("ab|"));
    EXPECT_EQ(Engine(64, "%-6ls|", L"ab\u00e9"), Ok("ab" + kEAcute + "   |"));
    const wchar_t failsAfterRun[] = {L'a', L'b', L'c', kSurrogate, L'd', 0};
    EXPECT_EQ(Engine(64, "%ls", failsAfterRun), Error());
    EXPECT_EQ(Engine(2, "%ls", failsAfterRun), Truncated("a"));  // the end comes first
    EXPECT_EQ(Engine(64, "%lc|", static_cast<wint_t>(0)),
              (format_test::Result{2, ""}));  // a NUL byte, counted
    const wchar_t negative[] = {L'a', static_cast<wchar_t>(-1), 0};
    EXPECT_EQ(Engine(64, "%ls", negative), Error());
}

TEST_F(CLocale, OnlyAsciiConverts)
{
    EXPECT_EQ(Engine(64, "%lc%ls", static_cast<wint_t>('A'), L"bc"), Ok("Abc"));
    EXPECT_EQ(Engine(64, "%5S|", L"ab"), Ok("   ab|"));
    EXPECT_EQ(Engine(64, "ok %lc", static_cast<wint_t>(0xE9)), Error());
    EXPECT_EQ(Engine(64, "%ls", L"a\u00e9"), Error());
}

// The exported wrappers pass the restartable conversions' results through;
// an incomplete sequence gives mbrtowc's -2, which tells that this binary
// binds to the library's mbtowc rather than the C library's.
TEST_F(Utf8Locale, ExportedConversions)
{
    char mb[MB_LEN_MAX] = {};
    EXPECT_EQ(wctomb(mb, static_cast<wchar_t>(0xE9)), 2);
    EXPECT_EQ(std::string(mb, 2), kEAcute);
    EXPECT_EQ(wctomb(mb, kSurrogate), -1);

    wchar_t wc = 0;
    EXPECT_EQ(mbtowc(&wc, "\xc3\xa9", 2), 2);
    EXPECT_EQ(wc, static_cast<wchar_t>(0xE9));
    EXPECT_EQ(mbtowc(&wc, "A", 1), 1);
    EXPECT_EQ(wc, L'A');
    EXPECT_EQ(mbtowc(&wc, "", 1), 0);
    EXPECT_EQ(mbtowc(&wc, "\xff", 1), -1);
    EXPECT_EQ(mbtowc(&wc, "\xc3", 1), -2);
    // The rest of the character ends the sequence the call keeps for the
    // next; a null string would not, being no continuation of it.
    EXPECT_EQ(mbtowc(&wc, "\xa9", 1), 1);
    EXPECT_EQ(wc, static_cast<wchar_t>(0xE9));
}

// Backs docs/integration.md, "wctomb and mbtowc": where the exported pair
// answers otherwise than the C library's, for code linked against the library.
TEST_F(Utf8Locale, ExportedConversionsDifferFromTheCLibrarysOnNullAndIncompleteInput)
{
    // The restartable form of a null buffer converts L'\0': one byte. The
    // C library's wctomb answers 0 (no shift states) instead.
    EXPECT_EQ(wctomb(nullptr, L'A'), 1);
    EXPECT_EQ(wctomb(nullptr, static_cast<wchar_t>(0xE9)), 1);
    // An incomplete sequence is -2 rather than the C library's -1.
    wchar_t wc = 0;
    EXPECT_EQ(mbtowc(&wc, "\xe2\x82", 2), -2);
    EXPECT_EQ(mbtowc(&wc, "\xac", 1), 1);
    EXPECT_EQ(wc, static_cast<wchar_t>(0x20AC));
}

}  // namespace
