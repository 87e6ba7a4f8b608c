/* SecVsnprintfImpl: the formatting engine behind the snprintf_s family.
 *
 * The parser is the state machine of secFormatTable (sec_format_table.c):
 * for each format byte it gives the state the byte leads to from the state
 * before, one of TEXT, PERCENT, FLAG, WIDTH, DOT, PRECISION, LENGTH,
 * CONVERSION or INVALID. The format is text and conversions in turn:
 * SecParse writes each run of text (TEXT) and takes the conversion at its
 * '%' (PERCENT), either by the fast pre-pass or by SecParseConversion,
 * whose one switch walks the states inside the conversion, filling in a
 * SecConversion, up to its letter (CONVERSION), which SecConvert writes.
 * From the top:
 *
 *   the bounded writer (SecWriter, SecPut..., SecFinish), through which all
 *     output goes but a short floating-point result (SecFormatFloating);
 *   digits (SecStore...) and the integer argument (SecReadInteger);
 *   integers, characters and strings (SecFormatInteger, SecFormatChar,
 *     SecFormatString), laid out with padding and prefix by SecWriteField;
 *   floating point (SecFormatFloating, SecFormatFloatBuffered): the
 *     platform's vsnprintf formats the value by the conversion's own text,
 *     in place or through the conversion buffer;
 *   the fast pre-pass (SecPlainConversion) and SecConvert, by letter;
 *   the parser (SecReadLength, SecParseConversion, SecParse) and the entries.
 */
#define _POSIX_C_SOURCE 200809L

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bounded.h"
#include "sec_digit_pairs.h"
#include "sec_fastpath.h"
#include "sec_format_internal.h"

/* The flag bits of SecConversion.flags: the flag characters, the length
 * letters and what the conversions note. */
#define SEC_FLAG_SIGN 0x1u
#define SEC_FLAG_SPACE 0x2u
#define SEC_FLAG_LEFT 0x4u
#define SEC_FLAG_ZERO 0x8u
#define SEC_FLAG_LONG 0x10u
#define SEC_FLAG_SHORT 0x20u
#define SEC_FLAG_SIGNED 0x40u
#define SEC_FLAG_ALT 0x80u
#define SEC_FLAG_NEGATIVE 0x100u
#define SEC_FLAG_OCTAL_ALT 0x200u
#define SEC_FLAG_LONG_DOUBLE 0x400u
#define SEC_FLAG_WIDE 0x800u
#define SEC_FLAG_LONGLONG 0x1000u
#define SEC_FLAG_CHAR 0x2000u
#define SEC_FLAG_POINTER 0x4000u
#define SEC_FLAG_I64 0x8000u
#define SEC_FLAG_PTRDIFF 0x10000u
#define SEC_FLAG_SIZE 0x20000u
#define SEC_FLAG_INTMAX 0x40000u
/* 'h', 'l' or 'w' was given ("hh" and "ll" included): C and S then keep the
 * width those letters ask for instead of turning wide. */
#define SEC_FLAG_CHAR_WIDTH_GIVEN 0x80000u

/* Any of these makes an integer argument 64 bits wide. */
#define SEC_FLAGS_WIDE_INT                                                                 \
    (SEC_FLAG_LONG | SEC_FLAG_LONGLONG | SEC_FLAG_I64 | SEC_FLAG_PTRDIFF | SEC_FLAG_SIZE | \
     SEC_FLAG_INTMAX)
/* Any of these sends an integer argument past the plain int read. */
#define SEC_LENGTH_FLAGS (SEC_FLAGS_WIDE_INT | SEC_FLAG_CHAR | SEC_FLAG_SHORT | SEC_FLAG_POINTER)

#define SEC_BUFFER_SIZE 512
#define SEC_TEXT_LOCAL_SIZE 16
#define SEC_MB_SCRATCH_SIZE 16

/* Width and precision limits of the parser. */
#define SEC_ACCUMULATE_MAX 21474836 /* largest width or precision that may take another digit */
#define SEC_WIDTH_ARG_MIN (-214748360)
#define SEC_PRECISION_ARG_MAX 214748360
#define SEC_INT_PRECISION_MAX SEC_BUFFER_SIZE

/* Floating point: the largest precision handed on, and the room added for
 * the integer digits, sign and point of the largest double / long double. */
#define SEC_FLOAT_PRECISION_MAX 214748011
#define SEC_LDOUBLE_PRECISION_MAX 214743388
#define SEC_FLOAT_EXTRA 351
#define SEC_LDOUBLE_EXTRA 4974

/* Narrow text up to this length goes out in straight-line moves
 * (SecMoveShort), longer text with one block copy. */
#define SEC_SHORT_TEXT_MAX 32

/* The conversion being parsed and written; one per call. */
typedef struct {
    const char *digits; /* hexadecimal digits; [16] is the letter of "0x" or "0X" */
    const void *text;   /* what the conversion writes: in the buffer, or the caller's string */
    int textLen;        /* in characters; wide ones when textIsWide */
    int textIsWide;
    unsigned int flags;
    int width;
    int precision; /* -1 when absent */
    int widthFromArg;
    int precisionFromArg;
    int starCount; /* '*' arguments read by this conversion */
    int prefixLen;
    char prefix[2]; /* a sign, or '0' and the prefix letter */
} SecConversion;

static const char secLowerDigits[] = "0123456789abcdefx";
static const char secUpperDigits[] = "0123456789ABCDEFX";

/* The bit of each flag character, indexed by the byte: a lookup rather than
 * a chain of tests, whose branches the compiler lays out of the loop. Only
 * these five bytes lead to the flag state. */
static const unsigned char secFlagBits[256] = {
    [' '] = SEC_FLAG_SPACE, ['#'] = SEC_FLAG_ALT,  ['+'] = SEC_FLAG_SIGN,
    ['-'] = SEC_FLAG_LEFT,  ['0'] = SEC_FLAG_ZERO,
};

static const char secNullText[] = "(null)";
static const wchar_t secNullWideText[] = L"(null)";
static const char secNilText[] = "(nil)";

/* ---- The bounded writer ----
 * Output goes to [pos, end). A write that does not fit stores what fits and
 * marks the output truncated; a wide character that cannot be converted
 * marks it failed. Either ends the output. The count of characters written
 * is pos - dest while the status is SEC_WRITE_OK. */
enum { SEC_WRITE_OK = 0, SEC_WRITE_TRUNCATED = 1, SEC_WRITE_FAILED = 2 };

typedef struct {
    char *pos;
    char *end;
    int status;
} SecWriter;

/* A caller may format part of dest into dest itself ("X%s" of dest): text
 * moves as memmove would, and the short moves load before they store. */
SEC_INLINE void SecPutBytes(SecWriter *w, const char *src, ptrdiff_t n)
{
    if (SEC_LIKELY(w->end - w->pos >= n)) {
        if (n > SEC_SHORT_TEXT_MAX) {
            memmove(w->pos, src, (size_t)n);
        } else {
            SecMoveShort(w->pos, src, (size_t)n);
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
        if (n > SEC_SHORT_TEXT_MAX) {
            memset(w->pos, ch, (size_t)n);
        } else {
            SecFillShort(w->pos, SEC_FILL_WORD(ch), (size_t)n);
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

/* The finish: a NUL after the output, or the result of output that did not
 * fit or failed. */
SEC_INLINE int SecFinish(const SecWriter *w, char *dest, size_t destSize)
{
    /* Marked likely so the usual finish falls through. */
    if (SEC_LIKELY(w->status == SEC_WRITE_OK && w->pos < w->end)) {
        *w->pos = '\0';
        return (int)(w->pos - dest);
    }
    if (w->status != SEC_WRITE_FAILED) {
        /* Truncated, or filled to the last byte with no place for the NUL:
         * the first destSize - 1 characters stay. */
        dest[destSize - 1] = '\0';
        return SEC_PRINTF_TRUNCATED;
    }
    /* An error discards whatever had been written. */
    dest[0] = '\0';
    return SEC_PRINTF_ERROR;
}

/* ---- Digits, stored backward so that they end at end; each returns the first ---- */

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
SEC_INLINE char *SecStoreDecimal(char *end, uint64_t v)
{
    char *p = end;
    while (v > UINT32_MAX) {
        p = SecStoreEightDigits(p, (uint32_t)(v % 100000000u));
        v /= 100000000u;
    }
    return SecStoreDecimal32(p, (uint32_t)v);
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

SEC_INLINE char *SecStoreOctal(char *end, uint64_t v)
{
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

/* An integer argument as the length letters ask; for d and i the
 * two's-complement magnitude, with SEC_FLAG_NEGATIVE set for a negative
 * value. */
SEC_INLINE uint64_t SecReadInteger(va_list *ap, SecConversion *cv)
{
    const unsigned int flags = cv->flags;
    const int isSigned = (flags & SEC_FLAG_SIGNED) != 0;
    uint64_t v;
    if (!(flags & SEC_LENGTH_FLAGS)) {
        const int t = va_arg(*ap, int);
        v = isSigned ? (uint64_t)(long long)t : (uint64_t)(unsigned int)t;
    } else if (flags & SEC_FLAG_POINTER) {
        v = (uint64_t)(uintptr_t)va_arg(*ap, void *);
        /* NOLINTNEXTLINE(bugprone-branch-clone): length types that coincide on LP64 */
    } else if (flags & (SEC_FLAG_I64 | SEC_FLAG_LONGLONG)) {
        v = (uint64_t)va_arg(*ap, long long);
    } else if (flags & SEC_FLAG_LONG) {
        v = (uint64_t)(long long)va_arg(*ap, long);
    } else if (flags & SEC_FLAG_CHAR) {
        const int t = va_arg(*ap, int);
        v = isSigned ? (uint64_t)(long long)(signed char)t : (uint64_t)(unsigned char)t;
    } else if (flags & SEC_FLAG_SHORT) {
        const int t = va_arg(*ap, int);
        v = isSigned ? (uint64_t)(long long)(short)t : (uint64_t)(unsigned short)t;
    } else if (flags & SEC_FLAG_SIZE) {
        v = (uint64_t)va_arg(*ap, size_t);
    } else if (flags & SEC_FLAG_PTRDIFF) {
        v = (uint64_t)va_arg(*ap, ptrdiff_t);
    } else {
        v = (uint64_t)va_arg(*ap, intmax_t);
    }
    if (isSigned && (int64_t)v < 0) {
        cv->flags |= SEC_FLAG_NEGATIVE;
        v = 0 - v;
    }
    if (!(flags & SEC_FLAGS_WIDE_INT)) {
        v &= UINT32_MAX;
    }
    return v;
}

/* ---- Integers, characters and strings ---- */

/* d i u o x X p in radix 10, 8 or 16: the digits in the conversion buffer
 * that ends at bufEnd, the precision's zeros, and the sign or prefix. */
SEC_INLINE void SecFormatInteger(SecConversion *cv, int radix, char *bufEnd, va_list *ap)
{
    const uint64_t value = SecReadInteger(ap, cv);
    char *p = bufEnd;
    if (value == 0) {
        cv->prefixLen = 0;
    } else if (radix == 10) {
        p = SecStoreDecimal(p, value);
    } else if (radix == 16) {
        p = SecStoreHex(p, value, cv->digits);
    } else {
        p = SecStoreOctal(p, value);
    }
    int minDigits = 1;
    if (cv->precision != -1) {
        if (!(cv->flags & SEC_FLAG_POINTER)) {
            cv->flags &= ~SEC_FLAG_ZERO;
        }
        minDigits = cv->precision > SEC_INT_PRECISION_MAX ? SEC_INT_PRECISION_MAX : cv->precision;
    }
    while (bufEnd - p < minDigits) {
        *--p = '0';
    }
    if ((cv->flags & SEC_FLAG_OCTAL_ALT) && (p == bufEnd || *p != '0')) {
        /* A full buffer starts with a padding '0' (64 bits need only 22
         * octal digits), so this never steps before it. */
        *--p = '0';
    }
    if (cv->flags & SEC_FLAG_SIGNED) {
        if (cv->flags & SEC_FLAG_NEGATIVE) {
            cv->prefix[0] = '-';
            cv->prefixLen = 1;
        } else if (cv->flags & SEC_FLAG_SIGN) {
            cv->prefix[0] = '+';
            cv->prefixLen = 1;
        } else if (cv->flags & SEC_FLAG_SPACE) {
            cv->prefix[0] = ' ';
            cv->prefixLen = 1;
        }
    }
    cv->text = p;
    cv->textLen = (int)(bufEnd - p);
    if ((cv->flags & SEC_FLAG_POINTER) && value == 0) {
        cv->text = secNilText;
        cv->textLen = (int)(sizeof secNilText - 1);
        cv->flags &= ~SEC_FLAG_ZERO;
    }
}

/* c and C: one character at the start of the buffer, a byte or a 32-bit
 * wide character. */
SEC_INLINE void SecFormatChar(SecConversion *cv, char *buffer, va_list *ap)
{
    cv->flags &= ~SEC_FLAG_ZERO;
    const int ch = va_arg(*ap, int);
    if (cv->flags & (SEC_FLAG_WIDE | SEC_FLAG_LONG)) {
        const wchar_t wc = (wchar_t)ch;
        memcpy(buffer, &wc, sizeof wc);
        cv->textIsWide = 1;
    } else {
        buffer[0] = (char)ch;
    }
    cv->text = buffer;
    cv->textLen = 1;
}

/* s and S: the caller's string, cut at the precision. */
SEC_INLINE void SecFormatString(SecConversion *cv, va_list *ap)
{
    cv->flags &= ~SEC_FLAG_ZERO;
    const void *str = va_arg(*ap, const void *);
    size_t len;
    if (cv->flags & (SEC_FLAG_WIDE | SEC_FLAG_LONG)) {
        const wchar_t *ws = str != NULL ? (const wchar_t *)str : secNullWideText;
        len = cv->precision == 0 ? 0 : wcsnlen(ws, (size_t)(unsigned int)cv->precision);
        cv->text = ws;
        cv->textIsWide = 1;
    } else {
        const char *ns = str != NULL ? (const char *)str : secNullText;
        if (cv->precision == -1) {
            len = strlen(ns);
        } else if (cv->precision <= 0) {
            len = 0;
        } else {
            len = strnlen(ns, (size_t)cv->precision);
        }
        cv->text = ns;
    }
    /* Longer than any destination: the bounded writer cuts it. */
    cv->textLen = len > INT_MAX ? INT_MAX : (int)len;
}

/* Spaces or zeros to the width, the prefix, the text, and spaces after it
 * when it is left-justified. */
SEC_INLINE void SecWriteField(SecWriter *w, const SecConversion *cv)
{
    /* In 64 bits: textLen + prefixLen overflows an int for a string near INT_MAX long. */
    const long long padCount = (long long)cv->width - ((long long)cv->textLen + cv->prefixLen);
    const unsigned int flags = cv->flags;
    if (padCount > 0 && !(flags & (SEC_FLAG_LEFT | SEC_FLAG_ZERO))) {
        SecPutFill(w, ' ', padCount);
    }
    if (cv->prefixLen > 0) {
        SecPutPrefix(w, cv->prefix, cv->prefixLen);
    }
    if (padCount > 0 && (flags & (SEC_FLAG_LEFT | SEC_FLAG_ZERO)) == SEC_FLAG_ZERO) {
        SecPutFill(w, '0', padCount);
    }
    if (cv->textIsWide) {
        SecPutWideText(w, cv->text, cv->textLen);
    } else {
        SecPutBytes(w, (const char *)cv->text, cv->textLen);
    }
    if (padCount > 0 && (flags & SEC_FLAG_LEFT) && w->status == SEC_WRITE_OK) {
        SecPutFill(w, ' ', padCount);
    }
}

/* ---- Floating point ---- */

/* The precision's defaults, applied to cv once for every path: absent (or
 * negative: digits after a negative '*' build on -1) is 6, and 0 for g and
 * G is 1. Returns the size of the buffer for the result, which holds any
 * value's text at that precision and width, or -1 to drop the conversion: a
 * precision over the limit, or a '*' width near INT_MAX that no size the
 * platform takes can describe. */
SEC_INLINE int SecFloatBufferSize(SecConversion *cv, unsigned char letter)
{
    int precision = cv->precision;
    if (precision < 0) {
        precision = 6;
    } else if (precision == 0 && (letter == 'g' || letter == 'G')) {
        precision = 1;
    }
    cv->precision = precision;
    const int longDouble = (cv->flags & SEC_FLAG_LONG_DOUBLE) != 0;
    if (precision > (longDouble ? SEC_LDOUBLE_PRECISION_MAX : SEC_FLOAT_PRECISION_MAX)) {
        return -1;
    }
    long long size = (long long)precision + (longDouble ? SEC_LDOUBLE_EXTRA : SEC_FLOAT_EXTRA);
    /* A field exactly as wide as that size would leave no room for the NUL
     * and be dropped as if it did not fit. */
    if (cv->width >= size) {
        size = (long long)cv->width + 2;
    }
    return size > INT_MAX ? -1 : (int)size;
}

/* Writes the conversion text for the platform into out (when it fits in
 * outSize) and returns its length. It is the text written in the format,
 * unless the platform would read that differently from the engine: a '*'
 * whose value digits or a later width replaced (no argument is passed for
 * it), or "ll" without 'L' or 'q' (glibc then reads a long double where a
 * double is passed). Those are rebuilt from the parsed fields. */
static size_t SecFloatText(char *out, size_t outSize, const SecConversion *cv,
                           const unsigned char *percent, const unsigned char *letter)
{
    size_t len = (size_t)(letter - percent) + 1;
    const int rebuild =
        cv->starCount != cv->widthFromArg + cv->precisionFromArg ||
        (cv->flags & (SEC_FLAG_LONGLONG | SEC_FLAG_LONG_DOUBLE)) == SEC_FLAG_LONGLONG;
    if (!rebuild) {
        if (len < outSize) {
            memcpy(out, percent, len);
            out[len] = '\0';
        }
        return len;
    }
    char text[40];
    char *p = text;
    const unsigned int flags = cv->flags;
    *p++ = '%';
    if (flags & SEC_FLAG_LEFT) *p++ = '-';
    if (flags & SEC_FLAG_SIGN) *p++ = '+';
    if (flags & SEC_FLAG_SPACE) *p++ = ' ';
    if (flags & SEC_FLAG_ALT) *p++ = '#';
    if (flags & SEC_FLAG_ZERO) *p++ = '0';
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
    if (flags & SEC_FLAG_LONG_DOUBLE) *p++ = 'L';
    *p++ = (char)*letter;
    len = (size_t)(p - text);
    if (len < outSize) {
        memcpy(out, text, len);
        out[len] = '\0';
    }
    return len;
}

/* The platform's vsnprintf over the variable arguments. */
static int SecFormatFloat(char *out, size_t outSize, const char *convText, ...)
{
    va_list ap;
    va_start(ap, convText);
    int ret = vsnprintf(out, outSize, convText, ap);
    va_end(ap);
    return ret;
}

/* The platform's call, with the '*' values the text still asks for, in
 * order: the width (negated when left-justified), then the precision. */
static int SecCallFloat(char *out, size_t size, const char *text, const SecConversion *cv,
                        double value, long double longValue)
{
    const int width = (cv->flags & SEC_FLAG_LEFT) ? -cv->width : cv->width;
    const int precision = cv->precision;
    const int stars = cv->widthFromArg * 2 + cv->precisionFromArg;
    if (cv->flags & SEC_FLAG_LONG_DOUBLE) {
        switch (stars) {
            case 3:
                return SecFormatFloat(out, size, text, width, precision, longValue);
            case 2:
                return SecFormatFloat(out, size, text, width, longValue);
            case 1:
                return SecFormatFloat(out, size, text, precision, longValue);
            default:
                return SecFormatFloat(out, size, text, longValue);
        }
    }
    switch (stars) {
        case 3:
            return SecFormatFloat(out, size, text, width, precision, value);
        case 2:
            return SecFormatFloat(out, size, text, width, value);
        case 1:
            return SecFormatFloat(out, size, text, precision, value);
        default:
            return SecFormatFloat(out, size, text, value);
    }
}

/* A floating-point conversion outside the usual case of SecFormatFloating:
 * SecFormatFloat formats into the conversion buffer, or a heap block for a
 * result above SEC_BUFFER_SIZE, by the conversion text in a local buffer or
 * a heap copy, and the result goes through the bounded writer. Out of line:
 * rare, and its set-up would crowd the usual case. */
static SEC_NOINLINE void SecFormatFloatBuffered(SecWriter *w, const SecConversion *cv, char *buffer,
                                                int size, const unsigned char *percent,
                                                const unsigned char *letter, va_list *ap)
{
    double value = 0.0;
    long double longValue = 0.0L;
    if (cv->flags & SEC_FLAG_LONG_DOUBLE) {
        longValue = va_arg(*ap, long double);
    } else {
        value = va_arg(*ap, double);
    }
    if (size <= 0) {
        return;
    }
    char *floatHeap = NULL;
    char *out = buffer;
    if (size > SEC_BUFFER_SIZE) {
        floatHeap = (char *)malloc((size_t)size);
        if (floatHeap == NULL) {
            return;
        }
        out = floatHeap;
    }
    char textLocal[SEC_TEXT_LOCAL_SIZE];
    char *textHeap = NULL;
    const char *text = textLocal;
    const size_t len = SecFloatText(textLocal, sizeof textLocal, cv, percent, letter);
    if (len >= SEC_TEXT_LOCAL_SIZE) {
        textHeap = (char *)malloc(len + 1);
        if (textHeap == NULL) {
            free(floatHeap);
            return;
        }
        (void)SecFloatText(textHeap, len + 1, cv, percent, letter);
        text = textHeap;
    }
    const int ret = SecCallFloat(out, (size_t)size, text, cv, value, longValue);
    if (ret > 0 && ret < size) {
        SecPutBytes(w, out, ret);
    }
    free(floatHeap);
    free(textHeap);
}

/* The platform's vsnprintf of the next argument, read from a copy of the
 * engine's own list. Out of line, as no function with a va_copy inlines. */
static SEC_NOINLINE int SecFormatInPlace(char *out, size_t size, const char *text, va_list *ap)
{
    va_list value;
    va_copy(value, *ap);
    const int ret = vsnprintf(out, size, text, value);
    va_end(value);
    return ret;
}

/* e E f F g G. The platform applies width, flags and precision from the
 * conversion's text, and its result goes out as it stands. The argument is
 * consumed whatever happens, so later conversions meet their own.
 *
 * The usual case, a double by the text as written (no '*', no "ll"),
 * shorter than SEC_TEXT_LOCAL_SIZE, with a result that fits the conversion
 * buffer, is formatted straight into dest: the platform reads the value
 * from a copy of the engine's arguments and writes at most the room left,
 * which is what the bounded writer would keep. Its NUL then lands after the
 * text, inside destSize, where the bounded writer writes nothing: output
 * after the conversion or the finish overwrites it, so it shows only in the
 * bytes after the result's NUL of a call that then fails. */
SEC_INLINE void SecFormatFloating(SecWriter *w, SecConversion *cv, char *buffer,
                                  const unsigned char *percent, const unsigned char *letter,
                                  va_list *ap)
{
    const int size = SecFloatBufferSize(cv, *letter);
    const size_t len = (size_t)(letter - percent) + 1;
    if ((cv->flags & (SEC_FLAG_LONG_DOUBLE | SEC_FLAG_LONGLONG)) != 0 || cv->starCount != 0 ||
        len >= SEC_TEXT_LOCAL_SIZE || size <= 0 || size > SEC_BUFFER_SIZE) {
        SecFormatFloatBuffered(w, cv, buffer, size, percent, letter, ap);
        return;
    }
    /* A conversion that ends the format ends with the format's own NUL. */
    const char *text = (const char *)percent;
    char textLocal[SEC_TEXT_LOCAL_SIZE];
    if (letter[1] != '\0') {
        SecMoveShort(textLocal, percent, len);
        textLocal[len] = '\0';
        text = textLocal;
    }
    const ptrdiff_t room = w->end - w->pos;
    const int ret = SecFormatInPlace(w->pos, room < size ? (size_t)room : (size_t)size, text, ap);
    (void)va_arg(*ap, double);
    /* A result of size or more is dropped, as in SecFormatFloatBuffered;
     * size bounds every double's text, so nothing written here is ever
     * left to stand. */
    if (ret > 0 && ret < size) {
        if (ret <= room) {
            w->pos += ret;
        } else {
            w->pos = w->end;
            w->status = SEC_WRITE_TRUNCATED;
        }
    }
}

/* ---- Conversions ---- */

/* The fast pre-pass, in front of the general path: a letter straight after
 * the '%' (or after an 'l' or "ll" before d, i and u) leaves the record as
 * it is, with no padding and no prefix to write. Each format it takes, and
 * what it saves on its benchmark case (instructions per call under
 * scripts/perf-gate.sh, without it and with it):
 *   %d %i %u                        Int: 240 -> 179
 *   %ld %li %lu %lld %lli %llu      LongLong: 304 -> 230
 *   %s                              String40: 223 -> 182
 *   %p                              Pointer: 318 -> 225
 * f is the byte after the '%', next its state. Returns the number of
 * format bytes the conversion took after the '%', or 0, having read
 * nothing, when the general path is to take it. */
SEC_INLINE int SecPlainConversion(SecWriter *w, const unsigned char *f, unsigned int next,
                                  char *bufEnd, va_list *ap)
{
    const unsigned char *letter = f;
    int longArg = 0;
    if (next != SEC_STATE_CONVERSION) {
        if (next != SEC_STATE_LENGTH || *f != 'l') {
            return 0;
        }
        letter += f[1] == 'l' ? 2 : 1;
        longArg = (int)(letter - f); /* 1 for "l", 2 for "ll" */
        if (*letter != 'd' && *letter != 'i' && *letter != 'u') {
            return 0;
        }
    }
    /* By tests rather than a switch: one jump through a table predicts
     * worse on the usual letters. */
    const unsigned char c = *letter;
    const char *text;
    ptrdiff_t len;
    if (c == 'd' || c == 'i' || c == 'u') {
        uint64_t magnitude;
        int negative;
        if (longArg == 0) {
            const int v = va_arg(*ap, int);
            negative = c != 'u' && v < 0;
            magnitude = negative ? 0u - (uint32_t)v : (uint32_t)v;
        } else {
            const uint64_t v = longArg == 2 ? (uint64_t)va_arg(*ap, long long)
                                            : (uint64_t)(long long)va_arg(*ap, long);
            negative = c != 'u' && (int64_t)v < 0;
            magnitude = negative ? 0 - v : v;
        }
        char *p = SecStoreDecimal(bufEnd, magnitude);
        if (magnitude == 0) {
            *--p = '0';
        }
        if (negative) {
            *--p = '-';
        }
        text = p;
        len = bufEnd - p;
    } else if (c == 's') {
        text = va_arg(*ap, const char *);
        if (text == NULL) {
            text = secNullText;
        }
        len = (ptrdiff_t)strlen(text);
    } else if (c == 'p') {
        const uint64_t v = (uint64_t)(uintptr_t)va_arg(*ap, void *);
        if (v == 0) {
            text = secNilText;
            len = (ptrdiff_t)(sizeof secNilText - 1);
        } else {
            char *p = SecStoreHex(bufEnd, v, secLowerDigits);
            *--p = 'x';
            *--p = '0';
            text = p;
            len = bufEnd - p;
        }
    } else {
        return 0;
    }
    SecPutBytes(w, text, len);
    return longArg + 1;
}

/* The conversion whose letter is at f, with the record the states after
 * its '%' filled in. */
SEC_INLINE void SecConvert(SecWriter *w, SecConversion *cv, char *buffer,
                           const unsigned char *percent, const unsigned char *f, va_list *ap)
{
    char *const bufEnd = buffer + SEC_BUFFER_SIZE;
    switch (*f) {
        case 'd':
        case 'i':
            cv->flags |= SEC_FLAG_SIGNED;
            SEC_FALLTHROUGH;
        case 'u':
            SecFormatInteger(cv, 10, bufEnd, ap);
            break;
        case 'o':
            if (cv->flags & SEC_FLAG_ALT) {
                cv->flags |= SEC_FLAG_OCTAL_ALT;
            }
            SecFormatInteger(cv, 8, bufEnd, ap);
            break;
        case 'p':
            cv->flags |= SEC_FLAG_POINTER | SEC_FLAG_I64 | SEC_FLAG_ALT;
            cv->precision = 0;
            SEC_FALLTHROUGH;
        case 'x':
        case 'X':
            cv->digits = *f == 'X' ? secUpperDigits : secLowerDigits;
            if (cv->flags & SEC_FLAG_ALT) {
                cv->prefix[0] = '0';
                cv->prefix[1] = cv->digits[16];
                cv->prefixLen = 2;
            }
            SecFormatInteger(cv, 16, bufEnd, ap);
            break;
        case 'C':
            if (!(cv->flags & SEC_FLAG_CHAR_WIDTH_GIVEN)) {
                cv->flags |= SEC_FLAG_WIDE;
            }
            SEC_FALLTHROUGH;
        case 'c':
            SecFormatChar(cv, buffer, ap);
            break;
        case 'S':
            if (!(cv->flags & SEC_FLAG_CHAR_WIDTH_GIVEN)) {
                cv->flags |= SEC_FLAG_WIDE;
            }
            SEC_FALLTHROUGH;
        case 's':
            SecFormatString(cv, ap);
            break;
        default: /* e E f F g G */
            SecFormatFloating(w, cv, buffer, percent, f, ap);
            return;
    }
    SecWriteField(w, cv);
}

/* The length letter at f. Returns the last byte it takes ("hh", "ll", "I64"
 * and "I32" take more than one), or NULL for an 'I' that is no length
 * after all. */
SEC_INLINE const unsigned char *SecReadLength(SecConversion *cv, const unsigned char *f)
{
    switch (*f) {
        case 'h':
            cv->flags |= SEC_FLAG_CHAR_WIDTH_GIVEN;
            if (f[1] == 'h') {
                cv->flags |= SEC_FLAG_CHAR;
                return f + 1;
            }
            cv->flags |= SEC_FLAG_SHORT;
            return f;
        case 'l':
            cv->flags |= SEC_FLAG_CHAR_WIDTH_GIVEN;
            if (f[1] == 'l') {
                cv->flags |= SEC_FLAG_LONGLONG;
                return f + 1;
            }
            cv->flags |= SEC_FLAG_LONG;
            return f;
        case 'L':
        case 'q':
            cv->flags |= SEC_FLAG_LONGLONG | SEC_FLAG_LONG_DOUBLE;
            return f;
        case 'j':
            cv->flags |= SEC_FLAG_INTMAX;
            return f;
        case 'z':
        case 'Z':
            cv->flags |= SEC_FLAG_SIZE;
            return f;
        case 't':
            cv->flags |= SEC_FLAG_PTRDIFF;
            return f;
        case 'w':
            cv->flags |= SEC_FLAG_WIDE | SEC_FLAG_CHAR_WIDTH_GIVEN;
            return f;
        case 'I':
            cv->flags |= SEC_FLAG_I64;
            if (f[1] == '6' && f[2] == '4') {
                return f + 2;
            }
            if (f[1] == '3' && f[2] == '2') {
                cv->flags &= ~SEC_FLAG_I64;
                return f + 2;
            }
            if (f[1] == 'X' || f[1] == 'd' || f[1] == 'i' || f[1] == 'o' || f[1] == 'u' ||
                f[1] == 'x') {
                return f;
            }
            return NULL;
        default: /* 'N' */
            return f;
    }
}

/* ---- The parser ---- */

/* The state the byte at f leads to from state st. */
#define SEC_NEXT_STATE(f, st) \
    secFormatTable[SEC_TRANSITION_BASE + secFormatTable[*(f)] * SEC_STATE_COUNT + (st)]

/* Width or precision digits from *at onto *value, for as long as the bytes
 * stay in state st. Returns the state of the byte after them, or INVALID
 * for a value over the limit. Digits after a negative '*' precision build
 * on -1, so the limit binds on that side too and no sum can overflow. */
SEC_INLINE unsigned int SecReadDigits(const unsigned char **at, int *value, unsigned int st)
{
    const unsigned char *f = *at;
    int v = *value;
    unsigned int next;
    do {
        if (v > SEC_ACCUMULATE_MAX || v < -SEC_ACCUMULATE_MAX) {
            return SEC_STATE_INVALID;
        }
        v = v * 10 + (*f - '0');
        ++f;
        next = SEC_NEXT_STATE(f, st);
    } while (next == st);
    *at = f;
    *value = v;
    return next;
}

/* The states inside a conversion, from the byte after its '%' (*at, whose
 * state is next), up to the state that ends it: CONVERSION with *at at the
 * letter; TEXT with *at at a byte that is text after all (the second '%'
 * of "%%", or an 'I' that is no length); or INVALID for a format error,
 * also a width or precision over its limit. Each case acts on the byte at
 * f and looks up the state of the byte after what it took. The cases stand
 * in the order of a conversion's parts, flags, width, precision, length,
 * and each falls into the next when that is where the byte leads. A NUL
 * needs no test of its own: its class leads to INVALID here. */
SEC_INLINE unsigned int SecParseConversion(SecConversion *cv, const unsigned char **at,
                                           unsigned int next, va_list *ap)
{
    const unsigned char *f = *at;
    while (next != SEC_STATE_CONVERSION) {
        switch (next) {
            case SEC_STATE_FLAG:
                do {
                    cv->flags |= secFlagBits[*f];
                    ++f;
                    next = SEC_NEXT_STATE(f, SEC_STATE_FLAG);
                } while (next == SEC_STATE_FLAG);
                if (next != SEC_STATE_WIDTH) {
                    break;
                }
                SEC_FALLTHROUGH;
            case SEC_STATE_WIDTH:
                cv->widthFromArg = 0;
                if (*f == '*') {
                    int v = va_arg(*ap, int);
                    if (v < SEC_WIDTH_ARG_MIN) {
                        return SEC_STATE_INVALID;
                    }
                    if (v < 0) {
                        cv->flags |= SEC_FLAG_LEFT;
                        v = -v;
                    }
                    cv->width = v;
                    cv->widthFromArg = 1;
                    ++cv->starCount;
                    ++f;
                    next = SEC_NEXT_STATE(f, SEC_STATE_WIDTH);
                } else {
                    /* Digits after a flag start a new width. */
                    cv->width = 0;
                    next = SEC_STATE_WIDTH;
                }
                if (next == SEC_STATE_WIDTH) {
                    /* Digits after a '*' build on its value. */
                    next = SecReadDigits(&f, &cv->width, SEC_STATE_WIDTH);
                    cv->widthFromArg = 0;
                }
                if (next != SEC_STATE_DOT) {
                    break;
                }
                SEC_FALLTHROUGH;
            case SEC_STATE_DOT:
                cv->precision = 0;
                ++f;
                next = SEC_NEXT_STATE(f, SEC_STATE_DOT);
                if (next != SEC_STATE_PRECISION) {
                    break;
                }
                SEC_FALLTHROUGH;
            case SEC_STATE_PRECISION:
                cv->precisionFromArg = 0;
                if (*f == '*') {
                    const int v = va_arg(*ap, int);
                    if (v > SEC_PRECISION_ARG_MAX) {
                        return SEC_STATE_INVALID;
                    }
                    cv->precision = v < 0 ? -1 : v;
                    cv->precisionFromArg = 1;
                    ++cv->starCount;
                    ++f;
                    next = SEC_NEXT_STATE(f, SEC_STATE_PRECISION);
                } else {
                    next = SEC_STATE_PRECISION;
                }
                if (next == SEC_STATE_PRECISION) {
                    next = SecReadDigits(&f, &cv->precision, SEC_STATE_PRECISION);
                    cv->precisionFromArg = 0;
                }
                if (next != SEC_STATE_LENGTH) {
                    break;
                }
                SEC_FALLTHROUGH;
            case SEC_STATE_LENGTH: {
                const unsigned char *last = SecReadLength(cv, f);
                if (last == NULL) {
                    *at = f;
                    return SEC_STATE_TEXT;
                }
                f = last + 1;
                next = SEC_NEXT_STATE(f, SEC_STATE_LENGTH);
                break;
            }
            case SEC_STATE_TEXT:
                *at = f;
                return SEC_STATE_TEXT;
            default:
                return SEC_STATE_INVALID;
        }
    }
    *at = f;
    return SEC_STATE_CONVERSION;
}

/* The format is text and conversions in turn: the loop writes a run of
 * text (TEXT), then takes the conversion at its '%' (PERCENT) by the fast
 * pre-pass or the general path. Only they write, so only after them can
 * the output have ended. */
SEC_INLINE int SecParse(char *dest, size_t destSize, const unsigned char *f, va_list *ap)
{
    SecWriter w = {dest, dest + destSize, SEC_WRITE_OK};
    /* Neither is cleared: the general path starts each conversion's record,
     * and every byte of the buffer is written before it is read. */
    SecConversion cv;
    char buffer[SEC_BUFFER_SIZE];

    for (;;) {
        /* From TEXT only a '%' leads elsewhere, so a format that opens with
         * a conversion, as most do, and one conversion right after another
         * skip this without a lookup. Otherwise the run goes out in one
         * write, each of its bytes taking its two lookups. */
        if (*f != '%') {
            const unsigned char *run = f;
            while (*f != '\0' && SEC_NEXT_STATE(f, SEC_STATE_TEXT) == SEC_STATE_TEXT) {
                ++f;
            }
            SecPutBytes(&w, (const char *)run, f - run);
            if (*f == '\0' || w.status != SEC_WRITE_OK) {
                return SecFinish(&w, dest, destSize);
            }
        }
        const unsigned char *percent = f++;
        unsigned int next = SEC_NEXT_STATE(f, SEC_STATE_PERCENT);
        const int taken = SecPlainConversion(&w, f, next, buffer + sizeof buffer, ap);
        if (taken != 0) {
            f += taken;
        } else {
            cv.flags = 0;
            cv.width = 0;
            cv.precision = -1;
            cv.widthFromArg = 0;
            cv.precisionFromArg = 0;
            cv.textLen = 0;
            cv.textIsWide = 0;
            cv.prefixLen = 0;
            cv.starCount = 0;
            next = SecParseConversion(&cv, &f, next, ap);
            if (next == SEC_STATE_CONVERSION) {
                SecConvert(&w, &cv, buffer, percent, f, ap);
            } else if (next == SEC_STATE_TEXT) {
                /* The conversion so far produces nothing. */
                SecPutBytes(&w, (const char *)f, 1);
            } else {
                w.status = SEC_WRITE_FAILED;
                return SecFinish(&w, dest, destSize);
            }
            ++f;
        }
        if (*f == '\0' || w.status != SEC_WRITE_OK) {
            return SecFinish(&w, dest, destSize);
        }
    }
}

int SecFormatChecked(char *dest, size_t destSize, const char *format, va_list *ap)
{
    return SecParse(dest, destSize, (const unsigned char *)format, ap);
}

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
    va_list ap;
    va_copy(ap, args);
    const int ret = SecFormatChecked(dest, destSize, format, &ap);
    va_end(ap);
    return ret;
}
