/* Internals of the formatting engine shared by its units and its white-box
 * tests. Nothing here is exported from the shared library. */
#ifndef CAMSCHED_SEC_FORMAT_INTERNAL_H
#define CAMSCHED_SEC_FORMAT_INTERNAL_H

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#include "sec_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Character classes: bytes 0 to 255 of secFormatTable. */
enum {
    SEC_CLASS_TEXT = 0,
    SEC_CLASS_PERCENT = 1,
    SEC_CLASS_DOT = 2,
    SEC_CLASS_STAR = 3,
    SEC_CLASS_ZERO = 4,
    SEC_CLASS_DIGIT = 5,
    SEC_CLASS_FLAG = 6,
    SEC_CLASS_LENGTH = 7,
    SEC_CLASS_CONVERSION = 8
};

/* Parser states: the columns of the transition part of secFormatTable. */
enum {
    SEC_STATE_TEXT = 0,
    SEC_STATE_PERCENT = 1,
    SEC_STATE_FLAG = 2,
    SEC_STATE_WIDTH = 3,
    SEC_STATE_DOT = 4,
    SEC_STATE_PRECISION = 5,
    SEC_STATE_LENGTH = 6,
    SEC_STATE_CONVERSION = 7,
    SEC_STATE_INVALID = 8
};

#define SEC_CLASS_COUNT 9
#define SEC_STATE_COUNT 9
#define SEC_TRANSITION_BASE 256
#define SEC_FORMAT_TABLE_SIZE (SEC_TRANSITION_BASE + SEC_CLASS_COUNT * SEC_STATE_COUNT)

/* 256 classes, then next state = [SEC_TRANSITION_BASE + class * 9 + state]. */
SEC_HIDDEN extern const unsigned char secFormatTable[SEC_FORMAT_TABLE_SIZE];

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

#define SEC_BUFFER_SIZE 512
#define SEC_TEXT_LOCAL_SIZE 16
#define SEC_MB_SCRATCH_SIZE 16

/* Width and precision limits of the parser. */
#define SEC_ACCUMULATE_MAX 21474836 /* largest width or precision that may take another digit */
#define SEC_WIDTH_ARG_MIN (-214748360)
#define SEC_PRECISION_ARG_MAX 214748360
#define SEC_INT_PRECISION_MAX SEC_BUFFER_SIZE

/* Floating point: largest precision handed on, and the room added for the
 * integer digits, sign and point of the largest double / long double. */
#define SEC_FLOAT_PRECISION_MAX 214748011
#define SEC_LDOUBLE_PRECISION_MAX 214743388
#define SEC_FLOAT_EXTRA 351
#define SEC_LDOUBLE_EXTRA 4974

/* The state of the conversion being parsed and written; one per engine
 * call. Its prefix (a sign, or '0' and the prefix letter), its pad count and
 * the 512-byte conversion buffer are locals beside it. */
typedef struct {
    const char *digits;
    const void *text;
    int textLen;
    int textIsWide;
    int radix;
    unsigned int flags;
    int width;
    int precision;
    int widthFromArg;
    int precisionFromArg;
    int prefixLen;
    int starCount; /* '*' arguments read by this conversion */
} SecConversion;

/* Work area of one floating-point conversion: the conversion text handed to
 * the platform, in textLocal when shorter than SEC_TEXT_LOCAL_SIZE and
 * else in textHeap, convText pointing at the one in use; and the result
 * buffer, floatHeap when floatBufferSize exceeds SEC_BUFFER_SIZE. */
typedef struct {
    char textLocal[SEC_TEXT_LOCAL_SIZE];
    char *convText;
    char *textHeap;
    char *floatHeap;
    int floatBufferSize;
} SecFloatWork;

/* Sets up the conversion text and the result buffer for the floating-point
 * conversion whose text runs from percent to letter inclusive; cv carries the
 * parsed fields and has its precision adjusted. A result above
 * SEC_BUFFER_SIZE bytes gets floatHeap; a smaller one goes to the caller's
 * conversion buffer. Returns 0 when the conversion is to be formatted, -1
 * when it is dropped (nothing is then held). */
SEC_HIDDEN int SecFloatPrepare(SecFloatWork *work, SecConversion *cv, const char *percent,
                               const char *letter);
SEC_HIDDEN void SecFloatRelease(SecFloatWork *work);

/* The engine for callers that have checked dest, destSize (1 to
 * SEC_MAX_LEN) and format themselves, as the wrappers do. */
SEC_HIDDEN int SecFormatChecked(char *dest, size_t destSize, const char *format, va_list args);

/* The platform's vsnprintf over the variable arguments. */
SEC_HIDDEN int SecFormatFloat(char *out, size_t outSize, const char *convText, ...);

/* The library's own wctomb, whichever wctomb a caller of the library binds to. */
SEC_HIDDEN int SecWcToMb(char *s, wchar_t wc);

#ifdef __cplusplus
}
#endif

#endif /* CAMSCHED_SEC_FORMAT_INTERNAL_H */
