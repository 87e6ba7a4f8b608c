// Captures what reaches liblog, so tests check log lines by function name and
// text (never by line number).
#ifndef CAMSCHED_TESTS_LOG_CAPTURE_H
#define CAMSCHED_TESTS_LOG_CAPTURE_H

#include <mutex>
#include <string>
#include <vector>

namespace camsched_test {

struct LogLine {
    int priority;  // ANDROID_LOG_*
    std::string tag;
    std::string function;  // before "<" in "func<line>: text"; empty if the line has no such prefix
    int line;              // the source line, for diagnostics only
    std::string text;      // after "func<line>: ", or the whole message
    std::string raw;
};

// Installs a logger on construction and restores liblog's stderr logger on
// destruction. One at a time per process.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<LogLine> Lines(const std::string& tag) const;
    void Clear();
    // Every line from now on is also appended to tape, whatever Clear drops.
    void Keep(std::vector<LogLine>* tape);

    // Lines of this function with exactly this text, optionally at a priority (0: any).
    size_t Count(const std::string& function, const std::string& text, int priority = 0) const;
    bool Has(const std::string& function, const std::string& text, int priority = 0) const {
        return Count(function, text, priority) > 0;
    }
    // "function: text" for each captured line of a tag, for readable failures.
    std::vector<std::string> Texts(const std::string& tag = "ZrVeloSched") const;

    static void Record(int priority, const char* tag, const char* message);

private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    std::vector<LogLine>* m_tape = nullptr;
};

LogLine ParseLogLine(int priority, const std::string& tag, const std::string& message);

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_LOG_CAPTURE_H
