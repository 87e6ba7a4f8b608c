/* Forced into every unit of the baseline engine (bench/CMakeLists.txt): its
 * global names, exported and internal, with a prefix of their own. */
#define SecVsnprintfImpl SecBase_SecVsnprintfImpl
#define snprintf_s SecBase_snprintf_s
#define vsnprintf_s SecBase_vsnprintf_s
#define snprintf_truncated_s SecBase_snprintf_truncated_s
#define vsnprintf_truncated_s SecBase_vsnprintf_truncated_s
#define wctomb SecBase_wctomb
#define mbtowc SecBase_mbtowc
#define SecWcToMb SecBase_SecWcToMb
#define SecFormatFloat SecBase_SecFormatFloat
#define SecFloatPrepare SecBase_SecFloatPrepare
#define SecFloatRelease SecBase_SecFloatRelease
#define secFormatTable SecBase_secFormatTable
#define secDigitPairs SecBase_secDigitPairs
#define memcpy_s SecBase_memcpy_s
#define memset_s SecBase_memset_s
#define memcpy_sOptAsm SecBase_memcpy_sOptAsm
#define memcpy_sOptTc SecBase_memcpy_sOptTc
#define memset_sOptAsm SecBase_memset_sOptAsm
#define memset_sOptTc SecBase_memset_sOptTc
#define GetZrTesselVersion SecBase_GetZrTesselVersion
