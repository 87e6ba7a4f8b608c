// The engine against the C library's snprintf over formats generated from a
// fixed seed, restricted to what both define the same way: d i u o x X c s
// with flags, width, precision ('*' included) and the length letters
// h hh l ll z j t, plain text and %%. Destination sizes vary so that the cut
// points are compared too.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "format_test_util.h"

namespace {

using format_test::Result;

enum class Kind { Int, Long, LongLong, String };

// One conversion and the arguments it takes: '*' values, then the value.
struct Conversion {
    std::string text;
    int stars = 0;
    int starWidth = 0;
    int starPrecision = 0;
    Kind kind = Kind::Int;
    long long value = 0;
    const char* str = "";
};

const char* const kStrings[] = {"",
                                "a",
                                "hello",
                                "with space",
                                "0123456789abcdefghij",
                                "a longer string that is cut by the smaller buffers here"};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }

    long long Value()
    {
        const int bits = Uniform(0, 64);
        unsigned long long v = bits == 0 ? 0 : rng_() & (~0ULL >> (64 - bits));
        return static_cast<long long>(Chance(30) ? 0 - v : v);
    }

    std::string Text()
    {
        static const char chars[] = "abc XYZ019:-_<>.,#*+ ";
        std::string t;
        for (int n = Uniform(0, 6); n > 0; --n) {
            t += chars[Uniform(0, sizeof chars - 2)];
        }
        return t;
    }

    Conversion Next()
    {
        static const char letters[] = "diuoxXcs";
        const char letter = letters[Uniform(0, 7)];
        const bool isChar = letter == 'c';
        const bool isString = letter == 's';
        const bool isUnsigned = letter == 'o' || letter == 'x' || letter == 'X';
        Conversion c;
        c.text = "%";
        // '#' is defined only for o, x, X; '0' not for c and s.
        std::string flags = "-+ ";
        if (isUnsigned) flags += '#';
        if (!isChar && !isString) flags += '0';
        for (int n = Uniform(0, 3); n > 0; --n) {
            c.text += flags[Uniform(0, static_cast<int>(flags.size()) - 1)];
        }
        if (Chance(40)) {
            c.text += std::to_string(Uniform(1, 30));
        } else if (Chance(15)) {
            c.text += '*';
            c.starWidth = Uniform(-30, 30);
            ++c.stars;
        }
        if (!isChar && Chance(40)) {
            c.text += '.';
            if (Chance(20)) {
                c.text += '*';
                c.starPrecision = Uniform(-5, 30);
                c.stars += 2;
            } else if (Chance(80)) {
                c.text += std::to_string(Uniform(0, 30));
            }
        }
        if (isChar) {
            c.kind = Kind::Int;
            c.value = Uniform(1, 255);
        } else if (isString) {
            c.kind = Kind::String;
            c.str = kStrings[Uniform(0, sizeof kStrings / sizeof kStrings[0] - 1)];
        } else {
            static const char* const lengths[] = {"", "", "", "h", "hh", "l", "ll", "z", "j", "t"};
            const std::string len = lengths[Uniform(0, 9)];
            c.text += len;
            c.kind = len == "ll"                                              ? Kind::LongLong
                     : (len == "l" || len == "z" || len == "j" || len == "t") ? Kind::Long
                                                                              : Kind::Int;
            c.value = Value();
        }
        c.text += letter;
        return c;
    }

private:
    std::mt19937_64 rng_;
};

// Calls f with the arguments of c appended to those in front of it: the '*'
// values as int, then the value with the type its length letter asks for
// (z, j and t are long on this platform).
template <typename F, typename... Front>
auto WithArgs(const Conversion& c, F&& f, Front... front)
{
    auto value = [&](auto... stars) {
        switch (c.kind) {
            case Kind::Int:
                return f(front..., stars..., static_cast<int>(c.value));
            case Kind::Long:
                return f(front..., stars..., static_cast<long>(c.value));
            case Kind::LongLong:
                return f(front..., stars..., c.value);
            case Kind::String:
                break;
        }
        return f(front..., stars..., c.str);
    };
    switch (c.stars) {
        case 1:
            return value(c.starWidth);
        case 2:
            return value(c.starPrecision);
        case 3:
            return value(c.starWidth, c.starPrecision);
        default:
            return value();
    }
}

struct Both {
    Result engine;
    Result libc;
};

template <typename... Args>
Both FormatBoth(const std::string& fmt, size_t size, Args... args)
{
    Both b;
    b.engine = format_test::Engine(size, fmt.c_str(), args...);
    std::vector<char> buf(size);
    const int n = std::snprintf(buf.data(), size, fmt.c_str(), args...);
    const std::string kept(buf.data());
    b.libc = static_cast<size_t>(n) < size ? Result{n, kept} : Result{SEC_PRINTF_TRUNCATED, kept};
    return b;
}

TEST(FormatDifferential, AgreesWithTheCLibrary)
{
    Generator gen(20240611);
    constexpr int kFormats = 6000;
    int compared = 0;
    for (int i = 0; i < kFormats; ++i) {
        // Text, a conversion, text, sometimes "%%", a second conversion, text.
        const Conversion a = gen.Next();
        const Conversion b = gen.Next();
        const std::string fmt =
            gen.Text() + a.text + gen.Text() + (gen.Chance(20) ? "%%" : "") + b.text + gen.Text();
        const size_t size = gen.Chance(70) ? 512 : static_cast<size_t>(gen.Uniform(1, 40));
        const Both r = WithArgs(a, [&](auto... aa) {
            return WithArgs(
                b, [&](auto... all) { return FormatBoth(fmt, size, all...); }, aa...);
        });
        ASSERT_EQ(r.engine, r.libc) << "format \"" << fmt << "\", size " << size << ", case " << i;
        ++compared;
    }
    EXPECT_EQ(compared, kFormats);
}

}  // namespace
