/* Macros and limits shared by the units of the bounds-checked routines.
 * Nothing here is exported; the result codes callers see are in bounded.h. */
#ifndef CAMSCHED_SEC_INTERNAL_H
#define CAMSCHED_SEC_INTERNAL_H

#include "bounded.h"

#define SEC_INLINE static inline __attribute__((always_inline))
#define SEC_NOINLINE __attribute__((noinline))
#define SEC_COLD __attribute__((cold, noinline))
#define SEC_HIDDEN __attribute__((visibility("hidden")))
#define SEC_LIKELY(x) __builtin_expect(!!(x), 1)
#define SEC_UNLIKELY(x) __builtin_expect(!!(x), 0)

#if defined(__has_attribute)
#if __has_attribute(fallthrough)
#define SEC_FALLTHROUGH __attribute__((fallthrough))
#endif
#endif
#ifndef SEC_FALLTHROUGH
#define SEC_FALLTHROUGH ((void)0)
#endif

#endif /* CAMSCHED_SEC_INTERNAL_H */
