// The logging macros: tag, calling function and line, then the message, one
// of the named messages of schedVeloLogMessages.h.
#ifndef CAMSCHED_SCHEDVELOLOG_H
#define CAMSCHED_SCHEDVELOLOG_H

#include <android/log.h>

#include <cstddef>
#include <string>

#include "schedVeloLogMessages.h"

#define VELO_LOG(prio, message, ...) \
    __android_log_print((prio), ::ZrVeloSched::kLogTag, (message), __FUNCTION__, __LINE__, ##__VA_ARGS__)

// Under a given function name, for a step split out of a function whose name
// log readers know.
#define VELO_LOG_AS(prio, function, message, ...) \
    __android_log_print((prio), ::ZrVeloSched::kLogTag, (message), (function), __LINE__, ##__VA_ARGS__)

// For lines built by hand (schedVeloLogLine.h): the "%s<%d>: " start of a
// line logged from here.
#define VELO_LOG_PREFIX() (std::string(__FUNCTION__) + "<" + std::to_string(__LINE__) + ">: ")

namespace ZrVeloSched {

// __android_log_print formats into a buffer of this size.
constexpr size_t kLogLineMax = 1024;

// A line built in place: `line` has one byte of room after its `length`
// bytes, lent for the NUL and given back. Cut where the formatting call
// would have cut it, so log readers see the same bytes.
inline void LogWrite(int priority, char* line, size_t length) {
    const size_t cut = length < kLogLineMax ? length : kLogLineMax - 1;
    const char kept = line[cut];
    line[cut] = '\0';
    __android_log_write(priority, kLogTag, line);
    line[cut] = kept;
}

}  // namespace ZrVeloSched

#define VELO_LOGE(message, ...) VELO_LOG(ANDROID_LOG_ERROR, message, ##__VA_ARGS__)
#define VELO_LOGW(message, ...) VELO_LOG(ANDROID_LOG_WARN, message, ##__VA_ARGS__)
#define VELO_LOGI(message, ...) VELO_LOG(ANDROID_LOG_INFO, message, ##__VA_ARGS__)

#endif  // CAMSCHED_SCHEDVELOLOG_H
