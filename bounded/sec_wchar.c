/* wctomb and mbtowc over the platform's restartable conversions.
 *
 * They are exported beside the C library's functions of the same names, so
 * this unit must not see <stdlib.h>: a fortified build declares those as
 * inline wrappers that would clash with the definitions here. The engine
 * calls SecWcToMb, which no caller of the library can displace. */
#include <wchar.h>

#include "bounded.h"
#include "sec_format_internal.h"

int SecWcToMb(char *s, wchar_t wc)
{
    return (int)wcrtomb(s, wc, NULL);
}

int wctomb(char *s, wchar_t wc)
{
    return SecWcToMb(s, wc);
}

int mbtowc(wchar_t *pwc, const char *s, size_t n)
{
    return (int)mbrtowc(pwc, s, n, NULL);
}
