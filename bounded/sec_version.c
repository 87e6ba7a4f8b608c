/*
 * Reports a fixed version string and, on request, number.
 */
#include "bounded.h"

#define SEC_VERSION_NUMBER 0x0509u

const char *GetZrTesselVersion(unsigned short *verNumber)
{
    if (verNumber != NULL) {
        *verNumber = (unsigned short)SEC_VERSION_NUMBER;
    }
    /* Static storage; callers must not free it. */
    return "Corvane Tessel V100R001C01SPC009B003";
}
