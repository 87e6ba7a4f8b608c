// The logging macros: tag, calling function and line, then the message.
#ifndef CAMSCHED_SCHEDVELOLOG_H
#define CAMSCHED_SCHEDVELOLOG_H

#include <android/log.h>

#include <cstddef>
#include <string>

#define ZRVELO_LOG_TAG "ZrVeloSched"

#define VELO_LOG(prio, fmt, ...) \
    __android_log_print((prio), ZRVELO_LOG_TAG, "%s<%d>: " fmt, __FUNCTION__, __LINE__, ##__VA_ARGS__)

// Under a given function name, for a step split out of a function whose name
// log readers know.
#define VELO_LOG_AS(prio, function, fmt, ...) \
    __android_log_print((prio), ZRVELO_LOG_TAG, "%s<%d>: " fmt, (function), __LINE__, ##__VA_ARGS__)

// For lines built by hand: the "%s<%d>: " start of a line logged from here.
// LogWrite below writes such a line, cut where the formatting call would have
// cut it, so log readers see the same bytes.
#define VELO_LOG_PREFIX() (std::string(__FUNCTION__) + "<" + std::to_string(__LINE__) + ">: ")

namespace ZrVeloSched {

// __android_log_print formats into a buffer of this size.
constexpr size_t kLogLineMax = 1024;

// A line built in place: `line` has one byte of room after its `length`
// bytes, lent for the NUL and given back.
inline void LogWrite(int priority, char* line, size_t length) {
    const size_t cut = length < kLogLineMax ? length : kLogLineMax - 1;
    const char kept = line[cut];
    line[cut] = '\0';
    __android_log_write(priority, ZRVELO_LOG_TAG, line);
    line[cut] = kept;
}

}  // namespace ZrVeloSched

#define VELO_LOGE(fmt, ...) VELO_LOG(ANDROID_LOG_ERROR, fmt, ##__VA_ARGS__)
#define VELO_LOGW(fmt, ...) VELO_LOG(ANDROID_LOG_WARN, fmt, ##__VA_ARGS__)
#define VELO_LOGI(fmt, ...) VELO_LOG(ANDROID_LOG_INFO, fmt, ##__VA_ARGS__)

#endif  // CAMSCHED_SCHEDVELOLOG_H
