/* Forced into every unit of the baseline engine (bench/CMakeLists.txt),
 * after the exported names, which the build reads from the library's
 * version script: the engine's internal global names, with a prefix of
 * their own. */
#define SecWcToMb SecBase_SecWcToMb
#define SecFormatFloat SecBase_SecFormatFloat
#define SecFloatPrepare SecBase_SecFloatPrepare
#define SecFloatRelease SecBase_SecFloatRelease
#define secFormatTable SecBase_secFormatTable
#define secDigitPairs SecBase_secDigitPairs
