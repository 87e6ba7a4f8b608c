/* The bounds-checked formatted-output wrappers around the engine, which
 * they call past its own checks of the arguments they have checked. */
#include "sec_format_internal.h"

/* The variadic forms use the same bodies as the va_list ones (SEC_INLINE),
 * without the extra call; the engine reads the arguments through a pointer
 * to the va_list, which the va_list forms copy theirs into. */

#define SEC_COUNT_MAX (SEC_MAX_LEN - 1)

static int SecDestUsable(const char *dest, size_t destSize)
{
    return dest != NULL && destSize != 0 && destSize <= SEC_MAX_LEN;
}

/* An invalid call still leaves an empty string where that is safe. */
static int SecRefuse(char *dest, size_t destSize)
{
    if (SecDestUsable(dest, destSize)) {
        dest[0] = '\0';
    }
    return SEC_PRINTF_ERROR;
}

SEC_INLINE int SecVsnprintfS(char *dest, size_t destSize, size_t count, const char *format,
                             va_list *ap)
{
    if (count > SEC_COUNT_MAX || !SecDestUsable(dest, destSize) || format == NULL) {
        return SecRefuse(dest, destSize);
    }
    if (count < destSize) {
        /* The caller asked for fewer characters than fit: what was cut by
         * count stays in dest, but the call still fails. */
        int ret = SecFormatChecked(dest, count + 1, format, ap);
        if (ret == SEC_PRINTF_ERROR) {
            dest[0] = '\0';
        }
        return ret < 0 ? SEC_PRINTF_ERROR : ret;
    }
    int ret = SecFormatChecked(dest, destSize, format, ap);
    if (ret < 0) {
        dest[0] = '\0';
        return SEC_PRINTF_ERROR;
    }
    return ret;
}

int vsnprintf_s(char *dest, size_t destSize, size_t count, const char *format, va_list args)
{
    va_list ap;
    va_copy(ap, args);
    int ret = SecVsnprintfS(dest, destSize, count, format, &ap);
    va_end(ap);
    return ret;
}

int snprintf_s(char *dest, size_t destSize, size_t count, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int ret = SecVsnprintfS(dest, destSize, count, format, &args);
    va_end(args);
    return ret;
}

SEC_INLINE int SecVsnprintfTruncatedS(char *dest, size_t destSize, const char *format, va_list *ap)
{
    if (!SecDestUsable(dest, destSize) || format == NULL) {
        return SecRefuse(dest, destSize);
    }
    int ret = SecFormatChecked(dest, destSize, format, ap);
    if (ret == SEC_PRINTF_TRUNCATED) {
        return (int)(destSize - 1);
    }
    if (ret < 0) {
        dest[0] = '\0';
    }
    return ret;
}

int vsnprintf_truncated_s(char *dest, size_t destSize, const char *format, va_list args)
{
    va_list ap;
    va_copy(ap, args);
    int ret = SecVsnprintfTruncatedS(dest, destSize, format, &ap);
    va_end(ap);
    return ret;
}

int snprintf_truncated_s(char *dest, size_t destSize, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int ret = SecVsnprintfTruncatedS(dest, destSize, format, &args);
    va_end(args);
    return ret;
}
