// The formatting engine against the C library's vsnprintf.
//
// Checked mode builds a format from conversions both define alike (d i u o x
// X c s and e f g with flags, width, precision and the standard length
// letters, %%, plain text) and requires the same text, cut at the declared
// size the way the engine's result says. It runs in the C locale or in
// C.UTF-8; in the latter wide text mixes ASCII with characters of two to
// four bytes and some without any form, but only where no width or
// precision is given, as the C library counts those in bytes and the engine
// in characters. Raw mode hands arbitrary bytes to
// the parser, with every argument a harmless pointer, and checks only what
// holds for any format: the result code, the NUL it promises and the guard
// bytes after the declared size. Both modes also run the wrappers.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>

#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "bounded.h"

// A va_list cannot be built at run time. On x86-64 every integer and pointer
// argument occupies one 8-byte slot whatever its type, and the first eight
// doubles travel in vector registers apart from them, so one fixed call
// carries any mix a format asks for.
#if !defined(__x86_64__)
#error "the fuzzer's argument passing relies on the x86-64 calling convention"
#endif

namespace {

constexpr int kSlots = 100;
constexpr int kDoubles = 8;
constexpr int kMaxConversions = 16;  // at most 3 slots each
constexpr size_t kGuard = 32;
constexpr unsigned char kGuardByte = 0xA5;
constexpr size_t kMaxRawFormat = 96;

struct Args {
    uint64_t g[kSlots];
    double d[kDoubles];
};

#define CAMSCHED_G10(a, i)                                                                                          \
    (a).g[(i) + 0], (a).g[(i) + 1], (a).g[(i) + 2], (a).g[(i) + 3], (a).g[(i) + 4], (a).g[(i) + 5], (a).g[(i) + 6], \
        (a).g[(i) + 7], (a).g[(i) + 8], (a).g[(i) + 9]
#define CAMSCHED_ARGS(a)                                                                                         \
    (a).d[0], (a).d[1], (a).d[2], (a).d[3], (a).d[4], (a).d[5], (a).d[6], (a).d[7], CAMSCHED_G10(a, 0),          \
        CAMSCHED_G10(a, 10), CAMSCHED_G10(a, 20), CAMSCHED_G10(a, 30), CAMSCHED_G10(a, 40), CAMSCHED_G10(a, 50), \
        CAMSCHED_G10(a, 60), CAMSCHED_G10(a, 70), CAMSCHED_G10(a, 80), CAMSCHED_G10(a, 90)

int Engine(char* dest, size_t destSize, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = SecVsnprintfImpl(dest, destSize, format, ap);
    va_end(ap);
    return r;
}

int Truncated(char* dest, size_t destSize, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = vsnprintf_truncated_s(dest, destSize, format, ap);
    va_end(ap);
    return r;
}

int Counted(char* dest, size_t destSize, size_t count, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = vsnprintf_s(dest, destSize, count, format, ap);
    va_end(ap);
    return r;
}

int Oracle(char* out, size_t outSize, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = std::vsnprintf(out, outSize, format, ap);
    va_end(ap);
    return r;
}

[[noreturn]] void Fail(const char* what, const std::string& format, size_t destSize, long long got = 0,
                       long long want = 0) {
    std::string shown;
    for (unsigned char c : format) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "\\x%02x", c);
        shown += (c >= 0x20 && c < 0x7F && c != '\\') ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    std::fprintf(stderr, "format fuzzer: %s (format \"%s\", destSize %zu): result %lld, expected %lld\n", what,
                 shown.c_str(), destSize, got, want);
    std::abort();
}

// destSize bytes for the engine, then guard bytes it must never touch; the
// heap block ends right after the guard so AddressSanitizer sees the rest.
class Destination {
public:
    explicit Destination(size_t size) : m_size(size), m_block(static_cast<char*>(std::malloc(size + kGuard))) {}
    ~Destination() { std::free(m_block); }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    char* Reset() {
        std::memset(m_block, 0x5A, m_size);
        std::memset(m_block + m_size, kGuardByte, kGuard);
        return m_block;
    }
    bool GuardIntact() const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (static_cast<unsigned char>(m_block[m_size + i]) != kGuardByte) return false;
        }
        return true;
    }
    const char* Data() const { return m_block; }

private:
    size_t m_size;
    char* m_block;
};

// ---------------------------------------------------------------- checked mode

struct Built {
    std::string format;
    Args args{};
    std::deque<std::string> strings;
    std::deque<std::wstring> wides;
};

const char kConversions[] = "diouxXcsfeEgG";

bool g_utf8 = false;  // the locale of the current input

// A wide character for an input byte: ASCII as it stands (NUL excepted),
// the rest spread over the planes in UTF-8 mode, surrogates included.
wchar_t WideFromByte(unsigned char u, bool anyCharacter) {
    if (u == 0) return L'w';
    if (!g_utf8) return static_cast<wchar_t>(u);  // above 0x7F the C locale fails
    if (u < 0x80 || !anyCharacter) return static_cast<wchar_t>(u & 0x7F ? u & 0x7F : 'w');
    return static_cast<wchar_t>(u == 0xFF ? 0x1F600 : 0x80 + (u - 0x80) * 0x1B1);
}
const char* const kIntLengths[] = {"", "h", "hh", "l", "ll", "z", "j", "t"};

void AppendInt(std::string* s, int value, FuzzedDataProvider* fdp) {
    if (fdp->ConsumeBool()) s->push_back('0');  // leading zeros in a precision
    *s += std::to_string(value);
}

void Build(FuzzedDataProvider* fdp, Built* b) {
    int slot = 0;
    int dbl = 0;
    int conversions = 0;
    while (fdp->remaining_bytes() > 0 && conversions < kMaxConversions) {
        const uint8_t kind = fdp->ConsumeIntegral<uint8_t>() % 8;
        if (kind == 0) {
            const std::string text = fdp->ConsumeBytesAsString(fdp->ConsumeIntegralInRange<size_t>(1, 8));
            for (char c : text) b->format.push_back(c == '%' || c == '\0' ? '.' : c);
            continue;
        }
        if (kind == 1) {
            b->format += "%%";
            continue;
        }
        char conv = kConversions[fdp->ConsumeIntegral<uint8_t>() % (sizeof(kConversions) - 1)];
        const bool isFloat = std::strchr("eEfgG", conv) != nullptr;
        if (isFloat && dbl >= kDoubles) conv = 'd';
        const bool isInt = std::strchr("diouxX", conv) != nullptr;
        const bool floating = std::strchr("eEfgG", conv) != nullptr;
        ++conversions;

        std::string spec = "%";
        const uint8_t flags = fdp->ConsumeIntegral<uint8_t>();
        if (flags & 0x01) spec += '-';
        if (flags & 0x02) spec += '+';
        if (flags & 0x04) spec += ' ';
        if ((flags & 0x08) && (floating || std::strchr("oxX", conv))) spec += '#';
        if (flags & 0x10) spec += '0';
        if (flags & 0x20) spec += '-';  // repeated flags change nothing

        const uint8_t widthKind = fdp->ConsumeIntegral<uint8_t>() % 3;  // none, digits, '*'
        int width = widthKind == 1   ? fdp->ConsumeIntegralInRange<int>(1, 600)
                    : widthKind == 2 ? fdp->ConsumeIntegralInRange<int>(-600, 600)
                                     : 0;
        const int cap = isInt ? 512 : floating ? 400 : conv == 's' ? 100 : 20;
        const uint8_t precisionKind = fdp->ConsumeIntegral<uint8_t>() % 4;  // none, '.', digits, '*'
        const int precision = precisionKind == 2   ? fdp->ConsumeIntegralInRange<int>(0, cap)
                              : precisionKind == 3 ? fdp->ConsumeIntegralInRange<int>(-3, cap)
                                                   : 0;
        if (widthKind == 1) {
            spec += std::to_string(width);
        } else if (widthKind == 2) {
            spec += '*';
            b->args.g[slot++] = static_cast<uint64_t>(static_cast<int64_t>(width));
        }
        if (precisionKind == 1) {
            spec += '.';
        } else if (precisionKind == 2) {
            spec += '.';
            AppendInt(&spec, precision, fdp);
        } else if (precisionKind == 3) {
            spec += ".*";
            b->args.g[slot++] = static_cast<uint64_t>(static_cast<int64_t>(precision));
        }

        const uint8_t lengthPick = fdp->ConsumeIntegral<uint8_t>();
        bool wide = false;
        if (isInt) {
            spec += kIntLengths[lengthPick % 8];
        } else if (lengthPick & 1) {
            spec += 'l';
            wide = !floating;
        }
        spec += conv;

        if (isInt) {
            b->args.g[slot++] = fdp->ConsumeIntegral<uint64_t>();
        } else if (floating) {
            const uint64_t bits = fdp->ConsumeIntegral<uint64_t>();
            std::memcpy(&b->args.d[dbl++], &bits, sizeof(double));
        } else if (conv == 'c') {
            const uint64_t v = fdp->ConsumeIntegral<uint64_t>();
            const unsigned char u = v & 0xFF;  // 0: the NUL character, one byte
            b->args.g[slot++] = !wide ? v : u == 0 ? 0 : static_cast<uint64_t>(WideFromByte(u, widthKind == 0));
        } else if (wide) {
            std::wstring w;
            const bool counted = widthKind != 0 || precisionKind != 0;
            for (char c : fdp->ConsumeBytesAsString(fdp->ConsumeIntegralInRange<size_t>(0, 40))) {
                w.push_back(WideFromByte(static_cast<unsigned char>(c), !counted));
            }
            b->wides.push_back(w);
            b->args.g[slot++] = reinterpret_cast<uintptr_t>(b->wides.back().c_str());
        } else {
            std::string s = fdp->ConsumeBytesAsString(fdp->ConsumeIntegralInRange<size_t>(0, 64));
            for (char& c : s) {
                if (c == '\0') c = 'z';
            }
            b->strings.push_back(s);
            b->args.g[slot++] = reinterpret_cast<uintptr_t>(b->strings.back().c_str());
        }
        b->format += spec;
    }
}

void CheckedMode(FuzzedDataProvider* fdp, bool utf8) {
    const size_t destSize =
        fdp->ConsumeBool() ? fdp->ConsumeIntegralInRange<size_t>(1, 64) : fdp->ConsumeIntegralInRange<size_t>(1, 12000);
    const size_t count = fdp->ConsumeIntegralInRange<size_t>(0, destSize + 8);
    g_utf8 = utf8;
    struct Locale {
        explicit Locale(bool utf8) { std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C"); }
        ~Locale() { std::setlocale(LC_ALL, "C"); }
    } locale(g_utf8);
    Built b;
    Build(fdp, &b);
    const char* fmt = b.format.c_str();

    const int n = Oracle(nullptr, 0, fmt, CAMSCHED_ARGS(b.args));
    if (n < 0) {
        // A wide character the locale cannot convert. The engine fails
        // too, unless the output was cut before it got there.
        Destination dest(destSize);
        char* d = dest.Reset();
        const int r = Engine(d, destSize, fmt, CAMSCHED_ARGS(b.args));
        if (!dest.GuardIntact()) Fail("engine wrote past destSize", b.format, destSize);
        if (!(r == SEC_PRINTF_ERROR && d[0] == '\0') && !(r == SEC_PRINTF_TRUNCATED && d[destSize - 1] == '\0')) {
            Fail("engine did not fail on an unconvertible wide character", b.format, destSize, r, -1);
        }
        return;
    }
    std::vector<char> expect(static_cast<size_t>(n) + 1);
    Oracle(expect.data(), expect.size(), fmt, CAMSCHED_ARGS(b.args));
    const size_t len = static_cast<size_t>(n);

    Destination dest(destSize);
    char* d = dest.Reset();
    const int r = Engine(d, destSize, fmt, CAMSCHED_ARGS(b.args));
    if (!dest.GuardIntact()) Fail("engine wrote past destSize", b.format, destSize);
    if (len < destSize) {
        if (r != n) Fail("engine count differs from vsnprintf", b.format, destSize, r, n);
        if (std::memcmp(d, expect.data(), len + 1) != 0) Fail("engine text differs from vsnprintf", b.format, destSize);
    } else {
        if (r != SEC_PRINTF_TRUNCATED) Fail("engine did not report truncation", b.format, destSize, r, n);
        if (std::memcmp(d, expect.data(), destSize - 1) != 0 || d[destSize - 1] != '\0') {
            Fail("truncated text is not the output's first destSize - 1 characters", b.format, destSize);
        }
    }

    d = dest.Reset();
    const int t = Truncated(d, destSize, fmt, CAMSCHED_ARGS(b.args));
    if (!dest.GuardIntact()) Fail("vsnprintf_truncated_s wrote past destSize", b.format, destSize);
    const size_t kept = len < destSize ? len : destSize - 1;
    if (t != static_cast<int>(kept) || std::memcmp(d, expect.data(), kept) != 0 || d[kept] != '\0') {
        Fail("vsnprintf_truncated_s result or text", b.format, destSize, t, static_cast<long long>(kept));
    }

    d = dest.Reset();
    const int c = Counted(d, destSize, count, fmt, CAMSCHED_ARGS(b.args));
    if (!dest.GuardIntact()) Fail("vsnprintf_s wrote past destSize", b.format, destSize);
    const size_t limit = count < destSize ? count + 1 : destSize;
    if (len < limit) {
        if (c != n || std::memcmp(d, expect.data(), len + 1) != 0) {
            Fail("vsnprintf_s result or text", b.format, destSize, c, n);
        }
    } else if (c != -1) {
        Fail("vsnprintf_s did not fail on truncation", b.format, destSize, c, -1);
    } else if (count < destSize) {
        if (std::memcmp(d, expect.data(), count) != 0 || d[count] != '\0') {
            Fail("vsnprintf_s does not keep the first count characters", b.format, destSize);
        }
    } else if (d[0] != '\0') {
        Fail("vsnprintf_s left text after failing", b.format, destSize);
    }
}

// ---------------------------------------------------------------- raw mode

// Raw arguments point to one of two texts. The low 32 bits of their
// addresses are 64 and 232, so the same slot read as an int, a width or a
// precision stays small, and read as a character it is '@' or one that the
// C locale cannot convert. The bytes are the narrow string "x" and, read as
// 32-bit characters, the wide "xy" or "x" and U+00E9.
const char* RawText(bool convertible) {
    static char* page = [] {
        for (uintptr_t base = 0x200000000000u; base < 0x300000000000u; base += 0x10000000000u) {
            void* p = mmap(reinterpret_cast<void*>(base), 4096, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (p == MAP_FAILED) continue;
            if (p != reinterpret_cast<void*>(base)) {
                munmap(p, 4096);
                continue;
            }
            static const unsigned char kAscii[] = {'x', 0, 0, 0, 'y', 0, 0, 0, 0, 0, 0, 0};
            static const unsigned char kLatin[] = {'x', 0, 0, 0, 0xE9, 0, 0, 0, 0, 0, 0, 0};
            char* at = static_cast<char*>(p);
            std::memcpy(at + 64, kAscii, sizeof(kAscii));
            std::memcpy(at + 232, kLatin, sizeof(kLatin));
            mprotect(p, 4096, PROT_READ);
            return at;
        }
        return static_cast<char*>(nullptr);
    }();
    return page == nullptr ? nullptr : page + (convertible ? 64 : 232);
}

// Floating-point conversions take their width and precision into a buffer of
// that size; long digit runs there only make the fuzzer slow.
bool TooSlow(const std::string& format) {
    if (format.find_first_of("eEfFgG") == std::string::npos) return false;
    size_t run = 0;
    for (char c : format) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > 6) return true;
    }
    return false;
}

void RawMode(FuzzedDataProvider* fdp) {
    const size_t destSize =
        fdp->ConsumeBool() ? fdp->ConsumeIntegralInRange<size_t>(1, 32) : fdp->ConsumeIntegralInRange<size_t>(1, 4096);
    const char* text = RawText((fdp->ConsumeIntegral<uint8_t>() & 1) == 0);
    if (text == nullptr) return;
    Args args{};
    for (int i = 0; i < kSlots; ++i) args.g[i] = reinterpret_cast<uintptr_t>(text);
    for (int i = 0; i < kDoubles; ++i) {
        const uint64_t bits = fdp->ConsumeIntegral<uint64_t>();
        std::memcpy(&args.d[i], &bits, sizeof(double));
    }
    // A conversion takes fewer argument slots than it has bytes, so the
    // format cannot read past the slots passed.
    const std::string format = fdp->ConsumeBytesAsString(std::min(kMaxRawFormat, fdp->remaining_bytes())).c_str();
    if (TooSlow(format)) return;
    const char* fmt = format.c_str();

    Destination dest(destSize);
    char* d = dest.Reset();
    const int r = Engine(d, destSize, fmt, CAMSCHED_ARGS(args));
    if (!dest.GuardIntact()) Fail("engine wrote past destSize", format, destSize);
    if (r >= 0) {
        if (static_cast<size_t>(r) >= destSize || d[r] != '\0') Fail("count without its NUL", format, destSize);
    } else if (r == SEC_PRINTF_TRUNCATED) {
        if (d[destSize - 1] != '\0') Fail("truncation without the closing NUL", format, destSize);
    } else if (r == SEC_PRINTF_ERROR) {
        if (d[0] != '\0') Fail("error with text left in dest", format, destSize);
    } else {
        Fail("result outside the engine's codes", format, destSize);
    }
    const std::vector<char> engineOut(d, d + destSize);

    d = dest.Reset();
    const int t = Truncated(d, destSize, fmt, CAMSCHED_ARGS(args));
    if (!dest.GuardIntact()) Fail("vsnprintf_truncated_s wrote past destSize", format, destSize);
    const int want = r == SEC_PRINTF_TRUNCATED ? static_cast<int>(destSize) - 1 : r;
    if (t != want) Fail("vsnprintf_truncated_s disagrees with the engine", format, destSize, t, want);
    const size_t same = r == SEC_PRINTF_ERROR ? 1 : static_cast<size_t>(want) + 1;
    if (std::memcmp(d, engineOut.data(), same) != 0) Fail("vsnprintf_truncated_s text differs", format, destSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    // One byte picks the mode and, for checked mode, the locale: its low bit
    // is the mode bit older inputs were written with, so they decode as before.
    const uint8_t mode = fdp.ConsumeIntegral<uint8_t>();
    if (mode & 1) {
        RawMode(&fdp);
    } else {
        CheckedMode(&fdp, (mode & 2) != 0);
    }
    return 0;
}
