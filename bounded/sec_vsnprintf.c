/* SecVsnprintfImpl: the table-driven formatting engine behind the
 * snprintf_s family. Integers, characters and strings are formatted here;
 * floating point goes to the platform's vsnprintf through SecFormatFloat. */
#define _POSIX_C_SOURCE 200809L

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bounded.h"
#include "sec_digit_pairs.h"
#include "sec_format_internal.h"

/* Narrow text of this length or more goes out with one block copy; shorter
 * text with at most four moves. */
#define SEC_BLOCK_COPY_MIN 33

/* Flags that make an integer argument 64 bits wide. */
#define SEC_FLAGS_WIDE_INT                                                                 \
    (SEC_FLAG_LONG | SEC_FLAG_LONGLONG | SEC_FLAG_I64 | SEC_FLAG_PTRDIFF | SEC_FLAG_SIZE | \
     SEC_FLAG_INTMAX)

static const char secLowerDigits[] = "0123456789abcdefx";
static const char secUpperDigits[] = "0123456789ABCDEFX";

/* The bit of each flag character, indexed from ' ': a lookup rather than a
 * chain of tests, whose branches the compiler lays out of the loop. Only
 * these five bytes lead to the flag state. */
static const unsigned char secFlagBits['0' - ' ' + 1] = {
    [' ' - ' '] = SEC_FLAG_SPACE, ['#' - ' '] = SEC_FLAG_ALT,  ['+' - ' '] = SEC_FLAG_SIGN,
    ['-' - ' '] = SEC_FLAG_LEFT,  ['0' - ' '] = SEC_FLAG_ZERO,
};

static const char secNullText[] = "(null)";
static const wchar_t secNullWideText[] = L"(null)";
static const char secNilText[] = "(nil)";

/* The bounded writer: output goes to [pos, end). A write that does not fit
 * stores what fits and marks the output truncated; a wide character that
 * cannot be converted marks it failed. Either ends the output. The count of
 * characters written is pos - dest while the status is SEC_WRITE_OK. */
enum { SEC_WRITE_OK = 0, SEC_WRITE_TRUNCATED = 1, SEC_WRITE_FAILED = 2 };

typedef struct {
    char *pos;
    char *end;
    int status;
} SecWriter;

/* Text of fewer than SEC_BLOCK_COPY_MIN bytes: two overlapping moves of
 * the widest size that fits, so the digit count of a number costs no loop.
 * Everything is loaded before anything is stored. */
SEC_INLINE void SecCopyShort(char *d, const char *s, ptrdiff_t n)
{
    if (n >= 8) {
        if (n >= 16) {
            char a[16], b[16];
            memcpy(a, s, 16);
            memcpy(b, s + n - 16, 16);
            memcpy(d, a, 16);
            memcpy(d + n - 16, b, 16);
            return;
        }
        uint64_t a, b;
        memcpy(&a, s, 8);
        memcpy(&b, s + n - 8, 8);
        memcpy(d, &a, 8);
        memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, s, 4);
        memcpy(&b, s + n - 4, 4);
        memcpy(d, &a, 4);
        memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        memcpy(&a, s, 2);
        memcpy(&b, s + n - 2, 2);
        memcpy(d, &a, 2);
        memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

SEC_INLINE void SecFillShort(char *d, char ch, ptrdiff_t n)
{
    const uint64_t pattern = 0x0101010101010101ULL * (unsigned char)ch;
    if (n >= 8) {
        memcpy(d, &pattern, 8);
        memcpy(d + n - 8, &pattern, 8);
    } else if (n >= 4) {
        memcpy(d, &pattern, 4);
        memcpy(d + n - 4, &pattern, 4);
    } else if (n >= 2) {
        memcpy(d, &pattern, 2);
        memcpy(d + n - 2, &pattern, 2);
    } else if (n == 1) {
        *d = ch;
    }
}

/* A caller may format part of dest into dest itself ("X%s" of dest): text
 * moves as memmove would, and the short copies load before they store. */
SEC_INLINE void SecPutBytes(SecWriter *w, const char *src, ptrdiff_t n)
{
    if (SEC_LIKELY(w->end - w->pos >= n)) {
        if (n >= SEC_BLOCK_COPY_MIN) {
            memmove(w->pos, src, (size_t)n);
        } else {
            SecCopyShort(w->pos, src, n);
        }
        w->pos += n;
        return;
    }
    memmove(w->pos, src, (size_t)(w->end - w->pos));
    w->pos = w->end;
    w->status = SEC_WRITE_TRUNCATED;
}

SEC_INLINE void SecPutFill(SecWriter *w, char ch, long long n)
{
    if (SEC_LIKELY(w->end - w->pos >= n)) {
        if (n > 16) {
            memset(w->pos, ch, (size_t)n);
        } else {
            SecFillShort(w->pos, ch, (ptrdiff_t)n);
        }
        w->pos += n;
        return;
    }
    memset(w->pos, ch, (size_t)(w->end - w->pos));
    w->pos = w->end;
    w->status = SEC_WRITE_TRUNCATED;
}

/* The one or two characters of a sign or "0x" prefix. */
SEC_INLINE void SecPutPrefix(SecWriter *w, const char prefix[2], int n)
{
    if (SEC_LIKELY(w->end - w->pos >= n)) {
        w->pos[0] = prefix[0];
        if (n > 1) {
            w->pos[1] = prefix[1];
        }
        w->pos += n;
        return;
    }
    if (w->pos < w->end) {
        *w->pos++ = prefix[0];
    }
    w->status = SEC_WRITE_TRUNCATED;
}

/* Wide text: widths and precision have counted characters, the output is
 * their multibyte form in the calling thread's locale. */
static SEC_NOINLINE void SecPutWideText(SecWriter *w, const void *text, int len)
{
    const unsigned char *p = (const unsigned char *)text;
    char mbScratch[SEC_MB_SCRATCH_SIZE + 1];
    for (int i = 0; i < len && w->status == SEC_WRITE_OK; ++i) {
        wchar_t wc;
        memcpy(&wc, p + (size_t)i * sizeof(wchar_t), sizeof wc);
        if ((uint32_t)wc < 0x80) {
            /* Below 0x80 a character is its own byte in every locale the
             * library runs in: a run of them goes out without wctomb. */
            char *out = w->pos;
            char *const end = w->end;
            for (;;) {
                if (out == end) {
                    w->pos = out;
                    w->status = SEC_WRITE_TRUNCATED;
                    return;
                }
                *out++ = (char)wc;
                if (++i == len) {
                    w->pos = out;
                    return;
                }
                memcpy(&wc, p + (size_t)i * sizeof(wchar_t), sizeof wc);
                if ((uint32_t)wc >= 0x80) {
                    break;
                }
            }
            w->pos = out;
        }
        memset(mbScratch, 0, sizeof mbScratch);
        int n = SecWcToMb(mbScratch, wc);
        if (n < 1 || n > SEC_MB_SCRATCH_SIZE) { /* above: never, MB_LEN_MAX is 16 */
            w->status = SEC_WRITE_FAILED;
            return;
        }
        SecPutBytes(w, mbScratch, n);
    }
}

/* Digits stored backward ending at end; returns the first digit. */
SEC_INLINE char *SecStoreDecimal32(char *end, uint32_t v)
{
    char *p = end;
    while (v >= 100) {
        uint32_t r = v % 100;
        v /= 100;
        p -= 2;
        memcpy(p, secDigitPairs + 2 * (size_t)r, 2);
    }
    if (v >= 10) {
        p -= 2;
        memcpy(p, secDigitPairs + 2 * (size_t)v, 2);
    } else if (v != 0) {
        *--p = (char)('0' + v);
    }
    return p;
}

/* Exactly eight digits, leading zeros included. */
SEC_INLINE char *SecStoreEightDigits(char *end, uint32_t v)
{
    char *p = end;
    for (int k = 0; k < 4; ++k) {
        uint32_t r = v % 100;
        v /= 100;
        p -= 2;
        memcpy(p, secDigitPairs + 2 * (size_t)r, 2);
    }
    return p;
}

/* Eight digits at a time by one 64-bit division (a multiply, the divisor
 * being a constant), the rest in 32 bits: at most two such steps. */
SEC_INLINE char *SecStoreDecimal64(char *end, uint64_t v)
{
    char *p = end;
    while (v > UINT32_MAX) {
        p = SecStoreEightDigits(p, (uint32_t)(v % 100000000u));
        v /= 100000000u;
    }
    return SecStoreDecimal32(p, (uint32_t)v);
}

SEC_INLINE char *SecStoreDecimal(char *end, uint64_t v)
{
    return v <= UINT32_MAX ? SecStoreDecimal32(end, (uint32_t)v) : SecStoreDecimal64(end, v);
}

/* Hexadecimal by shifts, two digits per step, then the odd one. */
SEC_INLINE char *SecStoreHex(char *end, uint64_t v, const char *digits)
{
    char *p = end;
    for (; v > 0xF; v >>= 8) {
        p -= 2;
        p[1] = digits[v & 0xF];
        p[0] = digits[(v >> 4) & 0xF];
    }
    if (v != 0) {
        *--p = digits[v];
    }
    return p;
}

SEC_INLINE char *SecStoreDigits(char *end, uint64_t v, int radix, const char *digits)
{
    if (radix == 10) {
        return SecStoreDecimal(end, v);
    }
    if (radix == 16) {
        return SecStoreHex(end, v, digits);
    }
    char *p = end;
    for (; v > 07; v >>= 6) {
        p -= 2;
        p[1] = secLowerDigits[v & 07];
        p[0] = secLowerDigits[(v >> 3) & 07];
    }
    if (v != 0) {
        *--p = secLowerDigits[v];
    }
    return p;
}

/* Any of these sends an integer argument past the plain int read. */
#define SEC_LENGTH_FLAGS (SEC_FLAGS_WIDE_INT | SEC_FLAG_CHAR | SEC_FLAG_SHORT | SEC_FLAG_POINTER)

/* Reads an integer argument as the length letters ask; d and i give the
 * two's-complement magnitude and set SEC_FLAG_NEGATIVE. */

#define SEC_READ_INTEGER(args, cv, out)                                                        \
    do {                                                                                       \
        unsigned int fl_ = (cv).flags;                                                         \
        int signed_ = (fl_ & SEC_FLAG_SIGNED) != 0;                                            \
        uint64_t v_;                                                                           \
        if (!(fl_ & SEC_LENGTH_FLAGS)) {                                                       \
            int t_ = va_arg(args, int);                                                        \
            v_ = signed_ ? (uint64_t)(long long)t_ : (uint64_t)(unsigned int)t_;               \
        } else if (fl_ & SEC_FLAG_POINTER) {                                                   \
            v_ = (uint64_t)(uintptr_t)va_arg(args, void *);                                    \
        } else if (fl_ & (SEC_FLAG_I64 | SEC_FLAG_LONGLONG)) {                                 \
            v_ = (uint64_t)va_arg(args, long long);                                            \
        } else if (fl_ & SEC_FLAG_LONG) {                                                      \
            v_ = (uint64_t)(long long)va_arg(args, long);                                      \
        } else if (fl_ & SEC_FLAG_CHAR) {                                                      \
            int t_ = va_arg(args, int);                                                        \
            v_ = signed_ ? (uint64_t)(long long)(signed char)t_ : (uint64_t)(unsigned char)t_; \
        } else if (fl_ & SEC_FLAG_SHORT) {                                                     \
            int t_ = va_arg(args, int);                                                        \
            v_ = signed_ ? (uint64_t)(long long)(short)t_ : (uint64_t)(unsigned short)t_;      \
        } else if (fl_ & SEC_FLAG_SIZE) {                                                      \
            v_ = (uint64_t)va_arg(args, size_t);                                               \
        } else if (fl_ & SEC_FLAG_PTRDIFF) {                                                   \
            v_ = (uint64_t)va_arg(args, ptrdiff_t);                                            \
        } else {                                                                               \
            v_ = (uint64_t)va_arg(args, intmax_t);                                             \
        }                                                                                      \
        if (signed_ && (int64_t)v_ < 0) {                                                      \
            (cv).flags |= SEC_FLAG_NEGATIVE;                                                   \
            v_ = 0 - v_;                                                                       \
        }                                                                                      \
        if (!(fl_ & SEC_FLAGS_WIDE_INT)) {                                                     \
            v_ &= UINT32_MAX;                                                                  \
        }                                                                                      \
        (out) = v_;                                                                            \
    } while (0)

/* Writes the conversion text for the platform formatter into out (when it
 * fits in outSize) and returns its length. The text is the one written in
 * the format, unless the platform would read it differently from the way
 * the engine parsed it: a '*' whose value was replaced by digits or by a
 * later width (no argument is passed for it), or "ll" without 'L' or 'q'
 * (glibc then reads a long double where a double is passed). Those are
 * rebuilt from the parsed fields. */
SEC_INLINE size_t SecBuildFloatConversionText(char *out, size_t outSize, const SecConversion *cv,
                                              const char *percent, const char *letter)
{
    size_t len = (size_t)(letter - percent) + 1;
    int rebuild = cv->starCount != cv->widthFromArg + cv->precisionFromArg ||
                  (cv->flags & (SEC_FLAG_LONGLONG | SEC_FLAG_LONG_DOUBLE)) == SEC_FLAG_LONGLONG;
    if (!rebuild) {
        if (len < outSize) {
            if (len < SEC_BLOCK_COPY_MIN) {
                SecCopyShort(out, percent, (ptrdiff_t)len);
            } else {
                memcpy(out, percent, len);
            }
            out[len] = '\0';
        }
        return len;
    }
    char text[40];
    char *p = text;
    unsigned int fl = cv->flags;
    *p++ = '%';
    if (fl & SEC_FLAG_LEFT) *p++ = '-';
    if (fl & SEC_FLAG_SIGN) *p++ = '+';
    if (fl & SEC_FLAG_SPACE) *p++ = ' ';
    if (fl & SEC_FLAG_ALT) *p++ = '#';
    if (fl & SEC_FLAG_ZERO) *p++ = '0';
    char num[12];
    char *const end = num + sizeof num;
    char *d;
    if (cv->widthFromArg) {
        *p++ = '*';
    } else if (cv->width > 0) {
        d = SecStoreDecimal32(end, (uint32_t)cv->width);
        memcpy(p, d, (size_t)(end - d));
        p += end - d;
    }
    *p++ = '.';
    if (cv->precisionFromArg) {
        *p++ = '*';
    } else {
        d = SecStoreDecimal32(end, (uint32_t)cv->precision);
        if (d == end) {
            *--d = '0';
        }
        memcpy(p, d, (size_t)(end - d));
        p += end - d;
    }
    if (fl & SEC_FLAG_LONG_DOUBLE) *p++ = 'L';
    *p++ = *letter;
    len = (size_t)(p - text);
    if (len < outSize) {
        memcpy(out, text, len);
        out[len] = '\0';
    }
    return len;
}

SEC_INLINE void SecFloatReleaseInline(SecFloatWork *work)
{
    if (work->floatHeap != NULL) {
        free(work->floatHeap);
        work->floatHeap = NULL;
    }
    if (work->textHeap != NULL) {
        free(work->textHeap);
        work->textHeap = NULL;
    }
    work->convText = NULL;
    work->floatBufferSize = 0;
}

SEC_INLINE int SecFloatPrepareInline(SecFloatWork *work, SecConversion *cv, const char *percent,
                                     const char *letter)
{
    /* textLocal is filled when it is used. */
    work->convText = NULL;
    work->textHeap = NULL;
    work->floatHeap = NULL;
    work->floatBufferSize = 0;
    int longDouble = (cv->flags & SEC_FLAG_LONG_DOUBLE) != 0;
    if ((*letter == 'g' || *letter == 'G') && cv->precision == 0) {
        cv->precision = 1;
    }
    /* Every negative precision, not only -1: digits after a negative '*' build on -1. */
    if (cv->precision < 0) {
        cv->precision = 6;
    }
    if (cv->precision > (longDouble ? SEC_LDOUBLE_PRECISION_MAX : SEC_FLOAT_PRECISION_MAX)) {
        return -1;
    }
    long long size = (long long)cv->precision + (longDouble ? SEC_LDOUBLE_EXTRA : SEC_FLOAT_EXTRA);
    /* A field exactly as wide as that size would leave no room for the NUL
     * and be dropped as if it did not fit. */
    if (cv->width >= size) {
        size = (long long)cv->width + 2;
    }
    /* A '*' width near INT_MAX: no buffer of that size can be described to
     * the platform formatter, so it is dropped like a failed allocation. */
    if (size > INT_MAX) {
        return -1;
    }
    work->floatBufferSize = (int)size;
    if (size > SEC_BUFFER_SIZE) {
        work->floatHeap = (char *)malloc((size_t)size);
        if (work->floatHeap == NULL) {
            work->floatBufferSize = 0;
            return -1;
        }
    }
    size_t len =
        SecBuildFloatConversionText(work->textLocal, sizeof work->textLocal, cv, percent, letter);
    if (len < SEC_TEXT_LOCAL_SIZE) {
        work->convText = work->textLocal;
        return 0;
    }
    work->textHeap = (char *)malloc(len + 1);
    if (work->textHeap == NULL) {
        SecFloatReleaseInline(work);
        return -1;
    }
    SecBuildFloatConversionText(work->textHeap, len + 1, cv, percent, letter);
    work->convText = work->textHeap;
    return 0;
}

int SecFloatPrepare(SecFloatWork *work, SecConversion *cv, const char *percent, const char *letter)
{
    return SecFloatPrepareInline(work, cv, percent, letter);
}

void SecFloatRelease(SecFloatWork *work)
{
    SecFloatReleaseInline(work);
}

int SecFormatFloat(char *out, size_t outSize, const char *convText, ...)
{
    va_list ap;
    va_start(ap, convText);
    int ret = vsnprintf(out, outSize, convText, ap);
    va_end(ap);
    return ret;
}

/* Formats the value with the '*' arguments the conversion text asks for. */
#define SEC_CALL_FORMAT_FLOAT(ret, out, size, convText, cv, value)                          \
    do {                                                                                    \
        int w_ = ((cv).flags & SEC_FLAG_LEFT) ? -(cv).width : (cv).width;                   \
        if ((cv).widthFromArg && (cv).precisionFromArg)                                     \
            (ret) = SecFormatFloat((out), (size), (convText), w_, (cv).precision, (value)); \
        else if ((cv).widthFromArg)                                                         \
            (ret) = SecFormatFloat((out), (size), (convText), w_, (value));                 \
        else if ((cv).precisionFromArg)                                                     \
            (ret) = SecFormatFloat((out), (size), (convText), (cv).precision, (value));     \
        else                                                                                \
            (ret) = SecFormatFloat((out), (size), (convText), (value));                     \
    } while (0)

/* The common floating-point case: a double, no '*', a conversion text
 * shorter than SEC_TEXT_LOCAL_SIZE and a result the conversion buffer would
 * hold. The rules are those of SecConvertFloat, but the platform reads the
 * value from a copy of the engine's own arguments and writes straight into
 * dest, limited to the room left: what it keeps is what the bounded writer
 * would keep of the result, and the byte it gives to its NUL the engine's
 * finish overwrites. Returns 0, having read nothing, when the case is not
 * the common one; the caller then skips the value itself. */
static SEC_NOINLINE int SecConvertFloatInPlace(SecWriter *w, const SecConversion *cv,
                                               const char *percent, const char *letter,
                                               va_list args)
{
    const size_t len = (size_t)(letter - percent) + 1;
    if ((cv->flags & (SEC_FLAG_LONG_DOUBLE | SEC_FLAG_LONGLONG)) != 0 || cv->starCount != 0 ||
        len >= SEC_TEXT_LOCAL_SIZE || cv->width > SEC_BUFFER_SIZE - 2 ||
        cv->precision > SEC_BUFFER_SIZE - SEC_FLOAT_EXTRA) {
        return 0;
    }
    int precision = cv->precision;
    if (precision < 0) {
        precision = 6;
    } else if (precision == 0 && (*letter == 'g' || *letter == 'G')) {
        precision = 1;
    }
    int size = precision + SEC_FLOAT_EXTRA;
    if (cv->width >= size) {
        size = cv->width + 2;
    }
    char convText[SEC_TEXT_LOCAL_SIZE];
    SecCopyShort(convText, percent, (ptrdiff_t)len);
    convText[len] = '\0';
    const ptrdiff_t room = w->end - w->pos;
    va_list value;
    va_copy(value, args);
    const int ret = vsnprintf(w->pos, room < size ? (size_t)room : (size_t)size, convText, value);
    va_end(value);
    /* A result of size or more would be dropped; size bounds every double's
     * text, so nothing that was written here is ever left to stand. */
    if (ret <= 0 || ret >= size) {
        return 1;
    }
    if (ret <= room) {
        w->pos += ret;
    } else {
        w->pos = w->end;
        w->status = SEC_WRITE_TRUNCATED;
    }
    return 1;
}

/* One floating-point conversion of value (a double) or longValue (with
 * SEC_FLAG_LONG_DOUBLE), outside the common case. Out of line: it is rare
 * beside the other conversions, and its set-up would otherwise crowd their
 * paths. The caller has read the value even if the conversion is dropped,
 * so that the conversions after it meet their own arguments. */
static SEC_NOINLINE void SecConvertFloat(SecWriter *w, SecConversion *cv, char *buffer,
                                         const char *percent, const char *letter, double value,
                                         long double longValue)
{
    SecFloatWork work;
    if (SecFloatPrepareInline(&work, cv, percent, letter) != 0) {
        return;
    }
    char *out = work.floatHeap != NULL ? work.floatHeap : buffer;
    size_t size = (size_t)work.floatBufferSize;
    int ret;
    if (cv->flags & SEC_FLAG_LONG_DOUBLE) {
        SEC_CALL_FORMAT_FLOAT(ret, out, size, work.convText, *cv, longValue);
    } else {
        SEC_CALL_FORMAT_FLOAT(ret, out, size, work.convText, *cv, value);
    }
    /* The platform has applied width, flags and precision already. */
    if (ret > 0 && ret < work.floatBufferSize) {
        SecPutBytes(w, out, ret);
    }
    SecFloatReleaseInline(&work);
}

/* Next state of the byte at f, from the state st the parser is in. */
#define SEC_NEXT_STATE(f, st) \
    secFormatTable[SEC_TRANSITION_BASE + secFormatTable[*(f)] * SEC_STATE_COUNT + (st)]

/* Jumps to the action of state next. */
/* NOLINTNEXTLINE(bugprone-macro-parentheses): a statement, not an expression */
#define SEC_ENTER_ANY(next) goto *secStateLabels[(next)]

/* The same, testing first for the two states that most often follow the
 * current one. */
#define SEC_ENTER(next, s1, l1, s2, l2) \
    do {                                \
        if ((next) == (s1)) {           \
            goto l1;                    \
        }                               \
        if ((next) == (s2)) {           \
            goto l2;                    \
        }                               \
        SEC_ENTER_ANY(next);            \
    } while (0)

/* Ends an action: the parser is in state st and f at the next format byte.
 * Every action has its own copy of the dispatch, so each jump is predicted
 * from the state it leaves rather than from one shared site. Only text and
 * conversions write, so only after them can the output have ended; inside a
 * conversion a NUL needs no test of its own, since its class leads to
 * SEC_STATE_INVALID there, the same error as a format that ends too soon. */
#define SEC_LEAVE_STATE_FOR(st, s1, l1, s2, l2)                         \
    do {                                                                \
        state = (st);                                                   \
        if (((st) == SEC_STATE_TEXT || (st) == SEC_STATE_CONVERSION) && \
            (*f == '\0' || w.status != SEC_WRITE_OK)) {                 \
            goto end_of_format;                                         \
        }                                                               \
        unsigned int next_ = SEC_NEXT_STATE(f, st);                     \
        SEC_ENTER(next_, s1, l1, s2, l2);                               \
    } while (0)

/* The second argument, one of the lists below, names the likely states. */
#define SEC_LEAVE_STATE(...) SEC_LEAVE_STATE_FOR(__VA_ARGS__)
#define SEC_ENTER_LIKELY(next, ...) SEC_ENTER(next, __VA_ARGS__)

#define SEC_AFTER_TEXT SEC_STATE_TEXT, on_text, SEC_STATE_PERCENT, on_percent
#define SEC_AFTER_CONVERSION SEC_STATE_TEXT, on_text, SEC_STATE_PERCENT, on_percent
#define SEC_AFTER_PERCENT SEC_STATE_CONVERSION, on_conversion, SEC_STATE_FLAG, on_flag
#define SEC_AFTER_FLAG SEC_STATE_WIDTH, on_width, SEC_STATE_CONVERSION, on_conversion
#define SEC_AFTER_WIDTH SEC_STATE_CONVERSION, on_conversion, SEC_STATE_DOT, on_dot
#define SEC_AFTER_DOT SEC_STATE_PRECISION, on_precision, SEC_STATE_CONVERSION, on_conversion
#define SEC_AFTER_PRECISION SEC_STATE_CONVERSION, on_conversion, SEC_STATE_LENGTH, on_length
#define SEC_AFTER_LENGTH SEC_STATE_CONVERSION, on_conversion, SEC_STATE_LENGTH, on_length

int SecVsnprintfImpl(char *dest, size_t destSize, const char *format, va_list args)
{
    /* Exported, so it refuses what the wrappers refuse, a destSize above SEC_MAX_LEN included. */
    if (SEC_UNLIKELY(dest == NULL || destSize == 0 || destSize > SEC_MAX_LEN)) {
        return SEC_PRINTF_ERROR;
    }
    if (SEC_UNLIKELY(format == NULL)) {
        dest[0] = '\0';
        return SEC_PRINTF_ERROR;
    }
    return SecFormatChecked(dest, destSize, format, args);
}

int SecFormatChecked(char *dest, size_t destSize, const char *format, va_list args)
{
    SecConversion cv;
    memset(&cv, 0, sizeof cv);
    /* Not cleared: every byte of it is written before it is read. */
    char buffer[SEC_BUFFER_SIZE];
    char prefix[2] = {0, 0};
    cv.radix = 10;
    cv.digits = secLowerDigits;

    SecWriter w = {dest, dest + destSize, SEC_WRITE_OK};

    const unsigned char *f = (const unsigned char *)format;
    const unsigned char *percent = f;
    unsigned int state;
    char *const bufEnd = buffer + SEC_BUFFER_SIZE;

    /* Indexed by state: every transition of the table is one of these, so
     * leaving a state is one indirect jump rather than a chain of tests. */
    static const void *const secStateLabels[SEC_STATE_COUNT] = {
        [SEC_STATE_TEXT] = &&on_text,         [SEC_STATE_PERCENT] = &&on_percent,
        [SEC_STATE_FLAG] = &&on_flag,         [SEC_STATE_WIDTH] = &&on_width,
        [SEC_STATE_DOT] = &&on_dot,           [SEC_STATE_PRECISION] = &&on_precision,
        [SEC_STATE_LENGTH] = &&on_length,     [SEC_STATE_CONVERSION] = &&on_conversion,
        [SEC_STATE_INVALID] = &&format_error,
    };

    /* A format that opens with a conversion, as most do. */
    if (*f == '%') {
        goto on_percent;
    }
    SEC_LEAVE_STATE(SEC_STATE_TEXT, SEC_AFTER_TEXT);

on_text : {
    /* A run of text goes out in one piece; each byte still takes its two
     * lookups, and the byte that ends the run is dispatched on them. */
    const unsigned char *run = f;
    unsigned int next = SEC_STATE_TEXT;
    do {
        ++f;
        if (*f == '\0') {
            break;
        }
        next = SEC_NEXT_STATE(f, SEC_STATE_TEXT);
    } while (next == SEC_STATE_TEXT);
    SecPutBytes(&w, (const char *)run, f - run);
    state = SEC_STATE_TEXT;
    if (*f == '\0' || w.status != SEC_WRITE_OK) {
        goto end_of_format;
    }
    SEC_ENTER_LIKELY(next, SEC_STATE_PERCENT, on_percent, SEC_STATE_TEXT, on_text);
}

on_percent : {
    percent = f;
    ++f;
    state = SEC_STATE_PERCENT;
    unsigned int next = SEC_NEXT_STATE(f, SEC_STATE_PERCENT);
    if (next == SEC_STATE_CONVERSION) {
        /* Straight after the '%': no flag, width, precision or length, so
         * the common conversions need neither the reset below nor padding
         * or a prefix. */
        const unsigned char letter = *f;
        if (letter == 'd' || letter == 'i' || letter == 'u') {
            int v = va_arg(args, int);
            int negative = letter != 'u' && v < 0;
            uint32_t m = negative ? 0u - (uint32_t)v : (uint32_t)v;
            char *p = SecStoreDecimal32(bufEnd, m);
            if (m == 0) {
                *--p = '0';
            }
            if (negative) {
                *--p = '-';
            }
            SecPutBytes(&w, p, bufEnd - p);
            ++f;
            SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
        }
        if (letter == 's') {
            const char *str = va_arg(args, const char *);
            if (str == NULL) {
                str = secNullText;
            }
            SecPutBytes(&w, str, (ptrdiff_t)strlen(str));
            ++f;
            SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
        }
        if (letter == 'x' || letter == 'X' || letter == 'p') {
            char *p = bufEnd;
            if (letter == 'p') {
                const uint64_t v = (uint64_t)(uintptr_t)va_arg(args, void *);
                if (v == 0) {
                    SecPutBytes(&w, secNilText, (ptrdiff_t)(sizeof secNilText - 1));
                    ++f;
                    SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
                }
                p = SecStoreHex(p, v, secLowerDigits);
                *--p = 'x';
                *--p = '0';
            } else {
                const unsigned int v = va_arg(args, unsigned int);
                p = SecStoreHex(p, v, letter == 'x' ? secLowerDigits : secUpperDigits);
                if (v == 0) {
                    *--p = '0';
                }
            }
            SecPutBytes(&w, p, bufEnd - p);
            ++f;
            SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
        }
    } else if (next == SEC_STATE_LENGTH && *f == 'l') {
        /* "%ld" and "%lld" with i and u alike: the same, 64 bits wide. */
        const unsigned char *c = f[1] == 'l' ? f + 2 : f + 1;
        const unsigned char letter = *c;
        if (letter == 'd' || letter == 'i' || letter == 'u') {
            const uint64_t v = c == f + 2 ? (uint64_t)va_arg(args, long long)
                                          : (uint64_t)(long long)va_arg(args, long);
            const int negative = letter != 'u' && (int64_t)v < 0;
            const uint64_t m = negative ? 0 - v : v;
            char *p = SecStoreDecimal(bufEnd, m);
            if (m == 0) {
                *--p = '0';
            }
            if (negative) {
                *--p = '-';
            }
            SecPutBytes(&w, p, bufEnd - p);
            f = c + 1;
            SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
        }
    }
    cv.flags = 0;
    cv.width = 0;
    cv.precision = -1;
    cv.widthFromArg = 0;
    cv.precisionFromArg = 0;
    cv.textLen = 0;
    cv.textIsWide = 0;
    cv.prefixLen = 0;
    cv.starCount = 0;
    SEC_ENTER_LIKELY(next, SEC_AFTER_PERCENT);
}

on_flag : {
    /* A run of flags, each byte with its own lookups. */
    unsigned int next;
    do {
        cv.flags |= secFlagBits[*f - ' '];
        ++f;
        next = SEC_NEXT_STATE(f, SEC_STATE_FLAG);
    } while (next == SEC_STATE_FLAG);
    state = SEC_STATE_FLAG;
    SEC_ENTER_LIKELY(next, SEC_AFTER_FLAG);
}

on_width : {
    unsigned int next;
    cv.widthFromArg = 0;
    if (*f == '*') {
        int v = va_arg(args, int);
        if (v < SEC_WIDTH_ARG_MIN) {
            goto format_error;
        }
        if (v < 0) {
            cv.flags |= SEC_FLAG_LEFT;
            v = -v;
        }
        cv.width = v;
        cv.widthFromArg = 1;
        ++cv.starCount;
        ++f;
        next = SEC_NEXT_STATE(f, SEC_STATE_WIDTH);
    } else {
        /* Digits after a flag start a new width; digits after a '*' build on
         * its value. */
        if (state != SEC_STATE_WIDTH) {
            cv.width = 0;
        }
        do {
            if (cv.width > SEC_ACCUMULATE_MAX) {
                goto format_error;
            }
            cv.width = cv.width * 10 + (*f - '0');
            ++f;
            next = SEC_NEXT_STATE(f, SEC_STATE_WIDTH);
        } while (next == SEC_STATE_WIDTH && *f != '*');
    }
    state = SEC_STATE_WIDTH;
    SEC_ENTER_LIKELY(next, SEC_AFTER_WIDTH);
}

on_dot:
    cv.precision = 0;
    ++f;
    SEC_LEAVE_STATE(SEC_STATE_DOT, SEC_AFTER_DOT);

on_precision : {
    unsigned int next;
    cv.precisionFromArg = 0;
    if (*f == '*') {
        int v = va_arg(args, int);
        if (v > SEC_PRECISION_ARG_MAX) {
            goto format_error;
        }
        cv.precision = v < 0 ? -1 : v;
        cv.precisionFromArg = 1;
        ++cv.starCount;
        ++f;
        next = SEC_NEXT_STATE(f, SEC_STATE_PRECISION);
    } else {
        do {
            /* Digits after a negative '*' precision build on -1; that side is
             * bounded too, so the sum cannot overflow. */
            if (cv.precision > SEC_ACCUMULATE_MAX || cv.precision < -SEC_ACCUMULATE_MAX) {
                goto format_error;
            }
            cv.precision = cv.precision * 10 + (*f - '0');
            ++f;
            next = SEC_NEXT_STATE(f, SEC_STATE_PRECISION);
        } while (next == SEC_STATE_PRECISION && *f != '*');
    }
    state = SEC_STATE_PRECISION;
    SEC_ENTER_LIKELY(next, SEC_AFTER_PRECISION);
}

on_length:
    switch (*f) {
        case 'h':
            cv.flags |= SEC_FLAG_CHAR_WIDTH_GIVEN;
            if (f[1] == 'h') {
                cv.flags |= SEC_FLAG_CHAR;
                ++f;
            } else {
                cv.flags |= SEC_FLAG_SHORT;
            }
            break;
        case 'l':
            cv.flags |= SEC_FLAG_CHAR_WIDTH_GIVEN;
            if (f[1] == 'l') {
                cv.flags |= SEC_FLAG_LONGLONG;
                ++f;
            } else {
                cv.flags |= SEC_FLAG_LONG;
            }
            break;
        case 'L':
        case 'q':
            cv.flags |= SEC_FLAG_LONGLONG | SEC_FLAG_LONG_DOUBLE;
            break;
        case 'j':
            cv.flags |= SEC_FLAG_INTMAX;
            break;
        case 'z':
        case 'Z':
            cv.flags |= SEC_FLAG_SIZE;
            break;
        case 't':
            cv.flags |= SEC_FLAG_PTRDIFF;
            break;
        case 'w':
            cv.flags |= SEC_FLAG_WIDE | SEC_FLAG_CHAR_WIDTH_GIVEN;
            break;
        case 'I':
            cv.flags |= SEC_FLAG_I64;
            if (f[1] == '6' && f[2] == '4') {
                f += 2;
            } else if (f[1] == '3' && f[2] == '2') {
                cv.flags &= ~SEC_FLAG_I64;
                f += 2;
            } else if (f[1] != 'X' && f[1] != 'd' && f[1] != 'i' && f[1] != 'o' && f[1] != 'u' &&
                       f[1] != 'x') {
                /* Not a length after all: the conversion so far produces
                 * nothing and the 'I' starts plain text. */
                SecPutBytes(&w, "I", 1);
                ++f;
                SEC_LEAVE_STATE(SEC_STATE_TEXT, SEC_AFTER_TEXT);
            }
            break;
        default: /* 'N' */
            break;
    }
    ++f;
    SEC_LEAVE_STATE(SEC_STATE_LENGTH, SEC_AFTER_LENGTH);

on_conversion : {
    unsigned char letter = *f;
    uint64_t value;
    /* The usual letters by tests, which predict better than one jump. */
    if (letter == 'd' || letter == 'i') {
        cv.flags |= SEC_FLAG_SIGNED;
        cv.radix = 10;
        goto integer;
    }
    if (letter == 'x' || letter == 'X') {
        cv.radix = 16;
        cv.digits = letter == 'x' ? secLowerDigits : secUpperDigits;
        if (cv.flags & SEC_FLAG_ALT) {
            prefix[0] = '0';
            prefix[1] = cv.digits[16];
            cv.prefixLen = 2;
        }
        goto integer;
    }
    if (letter == 's') {
        goto string;
    }
    switch (letter) {
        case 'u':
            cv.radix = 10;
            goto integer;
        case 'o':
            cv.radix = 8;
            if (cv.flags & SEC_FLAG_ALT) {
                cv.flags |= SEC_FLAG_OCTAL_ALT;
            }
            goto integer;
        case 'p':
            cv.radix = 16;
            cv.digits = secLowerDigits;
            cv.flags |= SEC_FLAG_POINTER | SEC_FLAG_I64 | SEC_FLAG_ALT;
            cv.precision = 0;
            prefix[0] = '0';
            prefix[1] = 'x';
            cv.prefixLen = 2;
            goto integer;
        case 'C':
            if (!(cv.flags & SEC_FLAG_CHAR_WIDTH_GIVEN)) {
                cv.flags |= SEC_FLAG_WIDE;
            }
            /* fall through */
        case 'c': {
            cv.flags &= ~SEC_FLAG_ZERO;
            int ch = va_arg(args, int);
            if (cv.flags & (SEC_FLAG_WIDE | SEC_FLAG_LONG)) {
                wchar_t wc = (wchar_t)ch;
                memcpy(buffer, &wc, sizeof wc);
                cv.textIsWide = 1;
            } else {
                buffer[0] = (char)ch;
            }
            cv.text = buffer;
            cv.textLen = 1;
            goto write_conversion;
        }
        case 'S':
            if (!(cv.flags & SEC_FLAG_CHAR_WIDTH_GIVEN)) {
                cv.flags |= SEC_FLAG_WIDE;
            }
            /* fall through */
        case 's':
        string : {
            cv.flags &= ~SEC_FLAG_ZERO;
            const void *str = va_arg(args, const void *);
            size_t len;
            if (cv.flags & (SEC_FLAG_WIDE | SEC_FLAG_LONG)) {
                const wchar_t *ws = str != NULL ? (const wchar_t *)str : secNullWideText;
                len = cv.precision == 0 ? 0 : wcsnlen(ws, (size_t)(unsigned int)cv.precision);
                cv.text = ws;
                cv.textIsWide = 1;
            } else {
                const char *ns = str != NULL ? (const char *)str : secNullText;
                if (cv.precision == -1) {
                    len = strlen(ns);
                } else if (cv.precision <= 0) {
                    len = 0;
                } else {
                    len = strnlen(ns, (size_t)cv.precision);
                }
                cv.text = ns;
            }
            /* Longer than any destination: the bounded writer cuts it. */
            cv.textLen = len > INT_MAX ? INT_MAX : (int)len;
            goto write_conversion;
        }
        default: { /* e E f F g G */
            if (SecConvertFloatInPlace(&w, &cv, (const char *)percent, (const char *)f, args)) {
                (void)va_arg(args, double);
            } else if (cv.flags & SEC_FLAG_LONG_DOUBLE) {
                long double v = va_arg(args, long double);
                SecConvertFloat(&w, &cv, buffer, (const char *)percent, (const char *)f, 0.0, v);
            } else {
                double v = va_arg(args, double);
                SecConvertFloat(&w, &cv, buffer, (const char *)percent, (const char *)f, v, 0.0L);
            }
            ++f;
            SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
        }
    }

integer : {
    /* NOLINTNEXTLINE(bugprone-branch-clone): length types that coincide on LP64 */
    SEC_READ_INTEGER(args, cv, value);
    char *p = bufEnd;
    if (value == 0) {
        cv.prefixLen = 0;
    } else {
        p = SecStoreDigits(p, value, cv.radix, cv.digits);
    }
    int minDigits = 1;
    if (cv.precision != -1) {
        if (!(cv.flags & SEC_FLAG_POINTER)) {
            cv.flags &= ~SEC_FLAG_ZERO;
        }
        minDigits = cv.precision > SEC_INT_PRECISION_MAX ? SEC_INT_PRECISION_MAX : cv.precision;
    }
    while (bufEnd - p < minDigits) {
        *--p = '0';
    }
    if ((cv.flags & SEC_FLAG_OCTAL_ALT) && (p == bufEnd || *p != '0')) {
        /* A full buffer starts with a padding '0' (64 bits need only 22
         * octal digits), so this never steps before it. */
        *--p = '0';
    }
    if (cv.flags & SEC_FLAG_SIGNED) {
        if (cv.flags & SEC_FLAG_NEGATIVE) {
            prefix[0] = '-';
            cv.prefixLen = 1;
        } else if (cv.flags & SEC_FLAG_SIGN) {
            prefix[0] = '+';
            cv.prefixLen = 1;
        } else if (cv.flags & SEC_FLAG_SPACE) {
            prefix[0] = ' ';
            cv.prefixLen = 1;
        }
    }
    cv.text = p;
    cv.textLen = (int)(bufEnd - p);
    if ((cv.flags & SEC_FLAG_POINTER) && value == 0) {
        cv.text = secNilText;
        cv.textLen = (int)(sizeof secNilText - 1);
        cv.flags &= ~SEC_FLAG_ZERO;
    }
}

write_conversion : {
    /* padCount in 64 bits: textLen + prefixLen overflows an int for a string near INT_MAX long. */
    long long padCount = (long long)cv.width - ((long long)cv.textLen + cv.prefixLen);
    unsigned int fl = cv.flags;
    if (padCount > 0 && !(fl & (SEC_FLAG_LEFT | SEC_FLAG_ZERO))) {
        SecPutFill(&w, ' ', padCount);
    }
    if (cv.prefixLen > 0) {
        SecPutPrefix(&w, prefix, cv.prefixLen);
    }
    if (padCount > 0 && (fl & (SEC_FLAG_LEFT | SEC_FLAG_ZERO)) == SEC_FLAG_ZERO) {
        SecPutFill(&w, '0', padCount);
    }
    if (cv.textIsWide) {
        SecPutWideText(&w, cv.text, cv.textLen);
    } else {
        SecPutBytes(&w, (const char *)cv.text, cv.textLen);
    }
    if (padCount > 0 && (fl & SEC_FLAG_LEFT) && w.status == SEC_WRITE_OK) {
        SecPutFill(&w, ' ', padCount);
    }
    ++f;
    SEC_LEAVE_STATE(SEC_STATE_CONVERSION, SEC_AFTER_CONVERSION);
}
}

format_error:
    w.status = SEC_WRITE_FAILED;
/* The format ends here after text or a finished conversion; one that ends
 * inside a conversion meets SEC_STATE_INVALID on its NUL and errs above. */
end_of_format : {
    int ret;
    /* Marked likely so the usual finish falls through rather than taking
     * three jumps to store its NUL. */
    if (SEC_LIKELY(w.status == SEC_WRITE_OK && w.pos < w.end)) {
        *w.pos = '\0';
        ret = (int)(w.pos - dest);
    } else if (w.status != SEC_WRITE_FAILED) {
        /* Truncated, or filled to the last byte with no place for the NUL:
         * the first destSize - 1 characters stay. */
        dest[destSize - 1] = '\0';
        ret = SEC_PRINTF_TRUNCATED;
    } else {
        /* An error discards whatever had been written. */
        dest[0] = '\0';
        ret = SEC_PRINTF_ERROR;
    }
    return ret;
}
}
