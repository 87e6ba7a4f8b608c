/* The two decimal digits of every value below 100, "00" to "99": whatever
 * in the library writes a number two digits at a time reads them here.
 * Hidden, with C linkage, so a C++ unit of the library can share them. */
#ifndef CAMSCHED_SEC_DIGIT_PAIRS_H
#define CAMSCHED_SEC_DIGIT_PAIRS_H

#include "sec_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Value v's digits at secDigitPairs[2 * v] and [2 * v + 1]. */
SEC_HIDDEN extern const char secDigitPairs[201];

#ifdef __cplusplus
}
#endif

#endif /* CAMSCHED_SEC_DIGIT_PAIRS_H */
