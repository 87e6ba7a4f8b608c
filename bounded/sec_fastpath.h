/* Small-size paths shared by the copy and fill routines and the formatting
 * engine's writer.
 *
 * Every load and store goes through a fixed-size __builtin_memcpy into a
 * local: that is well defined at any alignment, compiles to one move per
 * piece on x86-64 and AArch64, and stays a builtin even under -fno-builtin,
 * so no call to the C library creeps back into these paths. */
#ifndef CAMSCHED_SEC_FASTPATH_H
#define CAMSCHED_SEC_FASTPATH_H

#include <stddef.h>
#include <stdint.h>

#include "sec_internal.h"

#define SEC_COPY_SMALL_MAX 64u
#define SEC_FILL_SMALL_MAX 32u

/* Either address not on an 8-byte boundary sends a request to the byte path. */
#define SEC_ALIGN8_MASK ((uintptr_t)7)

typedef struct {
    unsigned char b[16];
} SecPiece16;

SEC_INLINE SecPiece16 SecLoad16(const unsigned char *p)
{
    SecPiece16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SEC_INLINE void SecStore16(unsigned char *p, SecPiece16 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

SEC_INLINE uint64_t SecLoad8(const unsigned char *p)
{
    uint64_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SEC_INLINE void SecStore8(unsigned char *p, uint64_t v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

SEC_INLINE uint32_t SecLoad4(const unsigned char *p)
{
    uint32_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SEC_INLINE void SecStore4(unsigned char *p, uint32_t v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

SEC_INLINE uint16_t SecLoad2(const unsigned char *p)
{
    uint16_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

SEC_INLINE void SecStore2(unsigned char *p, uint16_t v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

/* Up to 64 bytes in straight-line moves: from 16 bytes up, pieces of 16
 * with the last one flush with the end, over bytes already moved; below
 * that a pair of 8-, 4- or 2-byte pieces, the second flush with the end.
 * Everything is loaded before anything is stored, so the ranges may
 * overlap. Where n is a constant every test folds away; where it is not,
 * a short run of them picks the size without a loop. */
SEC_INLINE void SecMoveShort(void *dest, const void *src, size_t n)
{
    unsigned char *d = (unsigned char *)dest;
    const unsigned char *s = (const unsigned char *)src;
    if (n >= 8) {
        if (n >= 16) {
            SecPiece16 head = SecLoad16(s);
            SecPiece16 second = head, third = head;
            SecPiece16 last = SecLoad16(s + n - 16);
            if (n > 32) {
                second = SecLoad16(s + 16);
            }
            if (n > 48) {
                third = SecLoad16(s + 32);
            }
            SecStore16(d, head);
            if (n > 32) {
                SecStore16(d + 16, second);
            }
            if (n > 48) {
                SecStore16(d + 32, third);
            }
            SecStore16(d + n - 16, last);
            return;
        }
        uint64_t a = SecLoad8(s);
        uint64_t b = SecLoad8(s + n - 8);
        SecStore8(d, a);
        SecStore8(d + n - 8, b);
    } else if (n >= 4) {
        uint32_t a = SecLoad4(s);
        uint32_t b = SecLoad4(s + n - 4);
        SecStore4(d, a);
        SecStore4(d + n - 4, b);
    } else if (n >= 2) {
        uint16_t a = SecLoad2(s);
        uint16_t b = SecLoad2(s + n - 2);
        SecStore2(d, a);
        SecStore2(d + n - 2, b);
    } else if (n == 1) {
        d[0] = s[0];
    }
}

/* The store-only counterpart, up to 32 bytes, for a fill whose every byte
 * is the low byte of word. */
SEC_INLINE void SecFillShort(void *dest, uint64_t word, size_t n)
{
    unsigned char *d = (unsigned char *)dest;
    if (n >= 8) {
        if (n >= 16) {
            SecPiece16 v;
            __builtin_memcpy(v.b, &word, 8);
            __builtin_memcpy(v.b + 8, &word, 8);
            SecStore16(d, v);
            SecStore16(d + n - 16, v);
            return;
        }
        SecStore8(d, word);
        SecStore8(d + n - 8, word);
    } else if (n >= 4) {
        SecStore4(d, (uint32_t)word);
        SecStore4(d + n - 4, (uint32_t)word);
    } else if (n >= 2) {
        SecStore2(d, (uint16_t)word);
        SecStore2(d + n - 2, (uint16_t)word);
    } else if (n == 1) {
        d[0] = (unsigned char)word;
    }
}

/* Every byte of a word the low byte of c, for SecFillShort. */
#define SEC_FILL_WORD(c) (0x0101010101010101ULL * (unsigned char)(c))

/* Case lists for the length switches: each expands to one case per length
 * and compiles to a jump table indexed by count - 1. */
/* NOLINTNEXTLINE(bugprone-macro-parentheses): b is always a literal */
#define SEC_CASES_1_8(X, b) X(b + 1) X(b + 2) X(b + 3) X(b + 4) X(b + 5) X(b + 6) X(b + 7) X(b + 8)
#define SEC_CASES_1_32(X) \
    SEC_CASES_1_8(X, 0) SEC_CASES_1_8(X, 8) SEC_CASES_1_8(X, 16) SEC_CASES_1_8(X, 24)
#define SEC_CASES_1_64(X) \
    SEC_CASES_1_32(X)     \
    SEC_CASES_1_8(X, 32) SEC_CASES_1_8(X, 40) SEC_CASES_1_8(X, 48) SEC_CASES_1_8(X, 56)

/* Descending lists for the unrolled byte paths: entering at case n leaves
 * exactly n byte moves before the end of the switch. */
/* NOLINTNEXTLINE(bugprone-macro-parentheses): t is always a literal */
#define SEC_DOWN_8(X, t) X(t) X(t - 1) X(t - 2) X(t - 3) X(t - 4) X(t - 5) X(t - 6) X(t - 7)
#define SEC_DOWN_32_1(X) SEC_DOWN_8(X, 32) SEC_DOWN_8(X, 24) SEC_DOWN_8(X, 16) SEC_DOWN_8(X, 8)
#define SEC_DOWN_64_1(X) \
    SEC_DOWN_8(X, 64) SEC_DOWN_8(X, 56) SEC_DOWN_8(X, 48) SEC_DOWN_8(X, 40) SEC_DOWN_32_1(X)

#endif /* CAMSCHED_SEC_FASTPATH_H */
