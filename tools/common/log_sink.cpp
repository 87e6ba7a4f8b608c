#include "log_sink.h"

#include <android/log.h>

#include <mutex>
#include <utility>

namespace camsched_tools {
namespace {

std::mutex g_mutex;
LogHandler g_handler;

void Forward(const struct __android_logger_data* data, const char* message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_handler) g_handler(data->priority, data->tag ? data->tag : "", message ? message : "");
}

char PriorityLetter(int priority) {
    switch (priority) {
        case ANDROID_LOG_VERBOSE:
            return 'V';
        case ANDROID_LOG_DEBUG:
            return 'D';
        case ANDROID_LOG_INFO:
            return 'I';
        case ANDROID_LOG_WARN:
            return 'W';
        case ANDROID_LOG_ERROR:
            return 'E';
        case ANDROID_LOG_FATAL:
            return 'F';
        default:
            return '?';
    }
}

}  // namespace

void SetLogHandler(LogHandler handler) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_handler = std::move(handler);
    }
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
    __android_log_set_logger(Forward);
}

std::string FormatLogLine(int priority, const std::string& tag, const std::string& message) {
    std::string line(1, PriorityLetter(priority));
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    return line;
}

}  // namespace camsched_tools
