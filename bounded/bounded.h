/* Bounds-checked copy, fill and formatted output exported by libcamschedVelo.so.
 * Every outcome is a result code; nothing logs or aborts. errno changes only
 * where the C library's own conversions change it, and stays as they leave
 * it: wctomb, mbtowc and the %lc and %ls conversions leave EILSEQ for a
 * character they cannot convert, as the C library's wctomb and mbtowc do,
 * which their callers rely on. */
#ifndef CAMSCHED_BOUNDED_H
#define CAMSCHED_BOUNDED_H

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
/* C++'s <cstdlib> declares wctomb and mbtowc noexcept; it must come first,
 * as a later declaration may not add noexcept to the ones below. */
#include <cstdlib>
extern "C" {
#endif

#define BOUNDED_EXPORT __attribute__((visibility("default")))

#define SEC_MAX_LEN 0x7FFFFFFFUL

#define SEC_OK 0
/* The platform's EINVAL and ERANGE, fixed here so that results do not follow
 * whichever C library a caller builds against. */
#define SEC_EINVAL 22
#define SEC_ERANGE 34
#define SEC_EOVERLAP 54
#define SEC_CLEARED 128
#define SEC_EINVAL_CLEARED (SEC_EINVAL + SEC_CLEARED)
#define SEC_ERANGE_CLEARED (SEC_ERANGE + SEC_CLEARED)
#define SEC_EOVERLAP_CLEARED (SEC_EOVERLAP + SEC_CLEARED)

#define SEC_PRINTF_ERROR (-1)
#define SEC_PRINTF_TRUNCATED (-2)

BOUNDED_EXPORT int memcpy_s(void *dest, size_t destSize, const void *src, size_t count);
BOUNDED_EXPORT int memcpy_sOptAsm(void *dest, size_t destSize, const void *src, size_t count);
BOUNDED_EXPORT int memcpy_sOptTc(void *dest, size_t destSize, const void *src, size_t count);
BOUNDED_EXPORT int memset_s(void *dest, size_t destSize, int fill, size_t count);
BOUNDED_EXPORT int memset_sOptAsm(void *dest, size_t destSize, int fill, size_t count);
BOUNDED_EXPORT int memset_sOptTc(void *dest, size_t destSize, int fill, size_t count);

BOUNDED_EXPORT int SecVsnprintfImpl(char *dest, size_t destSize, const char *format, va_list args);
BOUNDED_EXPORT int snprintf_s(char *dest, size_t destSize, size_t count, const char *format, ...);
BOUNDED_EXPORT int vsnprintf_s(char *dest, size_t destSize, size_t count, const char *format,
                               va_list args);
BOUNDED_EXPORT int snprintf_truncated_s(char *dest, size_t destSize, const char *format, ...);
BOUNDED_EXPORT int vsnprintf_truncated_s(char *dest, size_t destSize, const char *format,
                                         va_list args);

/* Exported beside the C library's own; callers that link this library get these. */
BOUNDED_EXPORT int wctomb(char *s, wchar_t wc);
BOUNDED_EXPORT int mbtowc(wchar_t *pwc, const char *s, size_t n);

BOUNDED_EXPORT const char *GetZrTesselVersion(unsigned short *verNumber);

#ifdef __cplusplus
}
#endif

#endif /* CAMSCHED_BOUNDED_H */
