/*
 * Routes liblog messages into the active LogCapture and splits each into function, line and text.
 * Logger turns null tags and messages into empty strings and passes them to Record, which finds
 * the capture through g_active and stores the parsed line under its mutex. The mutex does not
 * cover g_active, so a capture has to outlive any logging on other threads.
 */
#include "log_capture.h"

#include <android/log.h>

#include <cstdlib>

namespace camsched_test {
namespace {

LogCapture* g_active = nullptr;

void Logger(const struct __android_logger_data* data, const char* message) {
    LogCapture::Record(data->priority, data->tag ? data->tag : "", message ? message : "");
}

}  // namespace

LogLine ParseLogLine(int priority, const std::string& tag, const std::string& message) {
    LogLine l{priority, tag, "", -1, message, message};
    const size_t lt = message.find('<');
    const size_t gt = message.find(">: ");
    if (lt != std::string::npos && gt != std::string::npos && lt < gt && lt > 0) {
        const std::string digits = message.substr(lt + 1, gt - lt - 1);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
            l.function = message.substr(0, lt);
            l.line = std::atoi(digits.c_str());
            l.text = message.substr(gt + 3);
        }
    }
    return l;
}

LogCapture::LogCapture() {
    // Set before the logger is installed, so the first message already finds its capture; the
    // destructor undoes the two in reverse order.
    g_active = this;
    __android_log_set_logger(Logger);
}

LogCapture::~LogCapture() {
    __android_log_set_logger(__android_log_stderr_logger);
    g_active = nullptr;
}

void LogCapture::Record(int priority, const char* tag, const char* message) {
    LogCapture* self = g_active;
    if (!self) return;
    LogLine l = ParseLogLine(priority, tag, message);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // The tape gets its copy first, as the move below empties l.
    if (self->m_tape) self->m_tape->push_back(l);
    self->m_lines.push_back(std::move(l));
}

void LogCapture::Keep(std::vector<LogLine>* tape) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The tape stays the caller's and must outlive its use here; null ends the copying.
    m_tape = tape;
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::vector<LogLine> LogCapture::Lines(const std::string& tag) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<LogLine> out;
    for (const auto& l : m_lines)
        if (l.tag == tag) out.push_back(l);
    return out;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

size_t LogCapture::Count(const std::string& function, const std::string& text, int priority) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& l : m_lines)
        if (l.function == function && l.text == text && (priority == 0 || l.priority == priority)) ++n;
    return n;
}

std::vector<std::string> LogCapture::Texts(const std::string& tag) const {
    std::vector<std::string> out;
    // Lines takes the mutex itself, so this method must not hold it.
    for (const auto& l : Lines(tag)) out.push_back(l.function + ": " + l.text);
    return out;
}

}  // namespace camsched_test
