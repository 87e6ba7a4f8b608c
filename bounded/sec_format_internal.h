/* Internals of the formatting engine shared by its units, and the parser
 * table its tests check. Nothing here is exported from the shared library. */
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

/* The engine for callers that have checked dest, destSize (1 to
 * SEC_MAX_LEN) and format themselves, as the wrappers do; it reads the
 * arguments through ap. */
SEC_HIDDEN int SecFormatChecked(char *dest, size_t destSize, const char *format, va_list *ap);

/* The library's own wctomb, whichever wctomb a caller of the library binds to. */
SEC_HIDDEN int SecWcToMb(char *s, wchar_t wc);

#ifdef __cplusplus
}
#endif

#endif /* CAMSCHED_SEC_FORMAT_INTERNAL_H */
