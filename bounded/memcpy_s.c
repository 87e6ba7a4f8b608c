/* Bounds-checked copy: memcpy_s and its two small-size variants. */
#include <string.h>

#include "sec_fastpath.h"

/* Disjointness as distances in both directions, so that no end address is
 * formed and nothing can wrap; equal addresses are never disjoint, as count
 * is at least 1 wherever this is asked. */
SEC_INLINE int SecRangesDisjoint(uintptr_t d, uintptr_t s, size_t count)
{
    return d - s >= count && s - d >= count;
}

/* The success test. checkSize is off only for the Tc member, whose caller
 * vouches for destSize. Separate tests, each a fused compare and branch,
 * came out no slower than any branch-free mix of them. */
SEC_INLINE int SecCopyAccepted(const void *dest, size_t destSize, const void *src, size_t count,
                               int checkSize)
{
    const uintptr_t d = (uintptr_t)dest;
    const uintptr_t s = (uintptr_t)src;
    if (count - 1 >= destSize) { /* count is 0 or above destSize */
        return 0;
    }
    if (checkSize && destSize > SEC_MAX_LEN) {
        return 0;
    }
    if (d == 0 || s == 0) {
        return 0;
    }
    return SecRangesDisjoint(d, s, count);
}

/* Every request that fails the success test ends here; the first rule that
 * matches decides. The size comes first for every member, so a destination
 * of unknown extent is never written. */
static SEC_COLD int SecMemcpyError(void *dest, size_t destSize, const void *src, size_t count)
{
    if (destSize == 0 || destSize > SEC_MAX_LEN) {
        return SEC_ERANGE;
    }
    if (dest == NULL) {
        return SEC_EINVAL;
    }
    if (src == NULL) {
        memset(dest, 0, destSize);
        return SEC_EINVAL_CLEARED;
    }
    if (count > destSize) {
        memset(dest, 0, destSize);
        return SEC_ERANGE_CLEARED;
    }
    if (dest != src && !SecRangesDisjoint((uintptr_t)dest, (uintptr_t)src, count)) {
        memset(dest, 0, destSize);
        return SEC_EOVERLAP_CLEARED;
    }
    /* count 0, or dest == src: the bytes are already where they belong. */
    return SEC_OK;
}

/* 1 <= count <= 64, ranges disjoint. */
SEC_INLINE void SecCopySmall(unsigned char *d, const unsigned char *s, size_t count)
{
    if ((((uintptr_t)d | (uintptr_t)s) & SEC_ALIGN8_MASK) == 0) {
        switch (count) {
#define SEC_MOVE_CASE(n)         \
    case (n):                    \
        SecMoveShort(d, s, (n)); \
        return;
            SEC_CASES_1_64(SEC_MOVE_CASE)
#undef SEC_MOVE_CASE
            default:
                return;
        }
    }
    switch (count) {
#define SEC_BYTE_CASE(n)     \
    case (n):                \
        d[(n)-1] = s[(n)-1]; \
        SEC_FALLTHROUGH;
        SEC_DOWN_64_1(SEC_BYTE_CASE)
#undef SEC_BYTE_CASE
        default:
            break;
    }
}

BOUNDED_EXPORT int memcpy_s(void *dest, size_t destSize, const void *src, size_t count)
{
    if (SEC_LIKELY(SecCopyAccepted(dest, destSize, src, count, 1))) {
        memcpy(dest, src, count);
        return SEC_OK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}

/* The two members with a small-size path differ only in whether they test
 * destSize before succeeding. */
SEC_INLINE int SecCopyWithSmallPath(void *dest, size_t destSize, const void *src, size_t count,
                                    int checkSize)
{
    if (SEC_LIKELY(SecCopyAccepted(dest, destSize, src, count, checkSize))) {
        if (count <= SEC_COPY_SMALL_MAX) {
            SecCopySmall((unsigned char *)dest, (const unsigned char *)src, count);
        } else {
            memcpy(dest, src, count);
        }
        return SEC_OK;
    }
    return SecMemcpyError(dest, destSize, src, count);
}

BOUNDED_EXPORT int memcpy_sOptAsm(void *dest, size_t destSize, const void *src, size_t count)
{
    return SecCopyWithSmallPath(dest, destSize, src, count, 1);
}

BOUNDED_EXPORT int memcpy_sOptTc(void *dest, size_t destSize, const void *src, size_t count)
{
    return SecCopyWithSmallPath(dest, destSize, src, count, 0);
}
