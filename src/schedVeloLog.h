// The logging macros: tag, calling function and line, then the message.
#ifndef CAMSCHED_SCHEDVELOLOG_H
#define CAMSCHED_SCHEDVELOLOG_H

#include <android/log.h>

#define ZRVELO_LOG_TAG "ZrVeloSched"

#define VELO_LOG(prio, fmt, ...) \
    __android_log_print((prio), ZRVELO_LOG_TAG, "%s<%d>: " fmt, __FUNCTION__, __LINE__, ##__VA_ARGS__)

// Under a given function name, for a step split out of a function whose name
// log readers know.
#define VELO_LOG_AS(prio, function, fmt, ...) \
    __android_log_print((prio), ZRVELO_LOG_TAG, "%s<%d>: " fmt, (function), __LINE__, ##__VA_ARGS__)

#define VELO_LOGE(fmt, ...) VELO_LOG(ANDROID_LOG_ERROR, fmt, ##__VA_ARGS__)
#define VELO_LOGW(fmt, ...) VELO_LOG(ANDROID_LOG_WARN, fmt, ##__VA_ARGS__)
#define VELO_LOGI(fmt, ...) VELO_LOG(ANDROID_LOG_INFO, fmt, ##__VA_ARGS__)

#endif  // CAMSCHED_SCHEDVELOLOG_H
