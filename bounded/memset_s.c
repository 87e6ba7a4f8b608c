/* Bounds-checked fill: memset_s and its two small-size variants. */
#include <string.h>

#include "sec_fastpath.h"

/* checkSize is off only for the Tc member, whose caller vouches for
 * destSize. A destSize of 0 with a count of 0 passes: nothing to do. */
SEC_INLINE int SecFillAccepted(const void *dest, size_t destSize, size_t count, int checkSize)
{
    return dest != NULL && (!checkSize || destSize <= SEC_MAX_LEN) && count <= destSize;
}

/* The size comes first for every member, so a destination of unknown extent
 * is never written. */
static SEC_COLD int SecMemsetError(void *dest, size_t destSize, int fill)
{
    if (destSize == 0 || destSize > SEC_MAX_LEN) {
        return SEC_ERANGE;
    }
    if (dest == NULL) {
        return SEC_EINVAL;
    }
    /* With dest and destSize sound, only count > destSize fails the test. */
    memset(dest, fill, destSize);
    return SEC_ERANGE_CLEARED;
}

/* count <= 32. Only the two all-equal-bit patterns on an aligned
 * destination get wide stores; everything else is stored byte by byte. */
SEC_INLINE void SecFillSmall(unsigned char *d, int fill, size_t count)
{
    if (((uintptr_t)d & SEC_ALIGN8_MASK) == 0) {
        if (fill == 0) {
            switch (count) {
#define SEC_ZERO_CASE(n)         \
    case (n):                    \
        SecFillShort(d, 0, (n)); \
        return;
                SEC_CASES_1_32(SEC_ZERO_CASE)
#undef SEC_ZERO_CASE
                default:
                    return;
            }
        }
        if (fill == 0xFF) {
            switch (count) {
#define SEC_ONES_CASE(n)                    \
    case (n):                               \
        SecFillShort(d, ~(uint64_t)0, (n)); \
        return;
                SEC_CASES_1_32(SEC_ONES_CASE)
#undef SEC_ONES_CASE
                default:
                    return;
            }
        }
    }
    const unsigned char c = (unsigned char)fill;
    switch (count) {
#define SEC_BYTE_CASE(n) \
    case (n):            \
        d[(n)-1] = c;    \
        SEC_FALLTHROUGH;
        SEC_DOWN_32_1(SEC_BYTE_CASE)
#undef SEC_BYTE_CASE
        default:
            break;
    }
}

BOUNDED_EXPORT int memset_s(void *dest, size_t destSize, int fill, size_t count)
{
    if (SEC_LIKELY(SecFillAccepted(dest, destSize, count, 1))) {
        memset(dest, fill, count);
        return SEC_OK;
    }
    return SecMemsetError(dest, destSize, fill);
}

/* The two members with a small-size path differ only in whether they test
 * destSize before succeeding. */
SEC_INLINE int SecFillWithSmallPath(void *dest, size_t destSize, int fill, size_t count,
                                    int checkSize)
{
    if (SEC_LIKELY(SecFillAccepted(dest, destSize, count, checkSize))) {
        if (count <= SEC_FILL_SMALL_MAX) {
            SecFillSmall((unsigned char *)dest, fill, count);
        } else {
            memset(dest, fill, count);
        }
        return SEC_OK;
    }
    return SecMemsetError(dest, destSize, fill);
}

BOUNDED_EXPORT int memset_sOptAsm(void *dest, size_t destSize, int fill, size_t count)
{
    return SecFillWithSmallPath(dest, destSize, fill, count, 1);
}

BOUNDED_EXPORT int memset_sOptTc(void *dest, size_t destSize, int fill, size_t count)
{
    return SecFillWithSmallPath(dest, destSize, fill, count, 0);
}
