/* Small-size paths shared by the copy and fill routines.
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

/* One straight-line move of exactly n bytes, 1 <= n <= 64, n a constant at
 * every use so that all the tests below fold away. From 16 bytes up the
 * pieces are 16 wide (a 32-byte piece is a pair of them); a length the
 * pieces do not cover ends with one piece placed flush with the end, over
 * bytes already moved. Everything is loaded before anything is stored,
 * which the callers' disjointness test makes sound. */
SEC_INLINE void SecMoveFixed(unsigned char *d, const unsigned char *s, size_t n)
{
    if (n >= 16) {
        const size_t whole = n / 16;
        const int tail = (n % 16) != 0;
        SecPiece16 p0 = SecLoad16(s);
        SecPiece16 p1 = p0, p2 = p0, p3 = p0, pt = p0;
        if (whole > 1) {
            p1 = SecLoad16(s + 16);
        }
        if (whole > 2) {
            p2 = SecLoad16(s + 32);
        }
        if (whole > 3) {
            p3 = SecLoad16(s + 48);
        }
        if (tail) {
            pt = SecLoad16(s + n - 16);
        }
        SecStore16(d, p0);
        if (whole > 1) {
            SecStore16(d + 16, p1);
        }
        if (whole > 2) {
            SecStore16(d + 32, p2);
        }
        if (whole > 3) {
            SecStore16(d + 48, p3);
        }
        if (tail) {
            SecStore16(d + n - 16, pt);
        }
    } else if (n >= 8) {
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
    } else {
        d[0] = s[0];
    }
}

/* The store-only counterpart for a fill whose every byte is the low byte of
 * word; n is a constant at every use, 1 <= n <= 32. */
SEC_INLINE void SecStoreFixed(unsigned char *d, uint64_t word, size_t n)
{
    if (n >= 16) {
        SecPiece16 v;
        __builtin_memcpy(v.b, &word, 8);
        __builtin_memcpy(v.b + 8, &word, 8);
        SecStore16(d, v);
        if (n >= 32) {
            SecStore16(d + 16, v);
        } else if (n > 16) {
            SecStore16(d + n - 16, v);
        }
    } else if (n >= 8) {
        SecStore8(d, word);
        SecStore8(d + n - 8, word);
    } else if (n >= 4) {
        SecStore4(d, (uint32_t)word);
        SecStore4(d + n - 4, (uint32_t)word);
    } else if (n >= 2) {
        SecStore2(d, (uint16_t)word);
        SecStore2(d + n - 2, (uint16_t)word);
    } else {
        d[0] = (unsigned char)word;
    }
}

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
