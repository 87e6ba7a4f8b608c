// Lines as `adb logcat` writes them, for the tests that read device logs:
// written here from the formats' documented layout, apart from the reader,
// so that each checks the other. Times count from 12-31 23:59:00.000 of
// 2024 (so a session of a few minutes crosses midnight and the year).
#ifndef CAMSCHED_TESTS_TOOLS_LOGCAT_WRITER_H
#define CAMSCHED_TESTS_TOOLS_LOGCAT_WRITER_H

#include <android/log.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace camsched_tools_test {

enum class LogcatFormat { Threadtime, Brief, Time, Long };
enum class LogcatTime { Date, Year, Epoch, Monotonic };

struct LogcatStyle {
    const char* name;
    LogcatFormat format;
    LogcatTime time;
};

// Every format the reader takes, each time where the format has one.
inline const std::vector<LogcatStyle>& LogcatStyles() {
    static const std::vector<LogcatStyle> styles = {
        {"threadtime", LogcatFormat::Threadtime, LogcatTime::Date},
        {"brief", LogcatFormat::Brief, LogcatTime::Date},
        {"time", LogcatFormat::Time, LogcatTime::Date},
        {"long", LogcatFormat::Long, LogcatTime::Date},
        {"threadtime_year", LogcatFormat::Threadtime, LogcatTime::Year},
        {"threadtime_epoch", LogcatFormat::Threadtime, LogcatTime::Epoch},
        {"threadtime_monotonic", LogcatFormat::Threadtime, LogcatTime::Monotonic},
        {"long_epoch", LogcatFormat::Long, LogcatTime::Epoch},
        {"time_year", LogcatFormat::Time, LogcatTime::Year},
    };
    return styles;
}

struct LogcatEntryText {
    int64_t ms = 0;  // from the start
    int pid = 0, tid = 0;
    int priority = ANDROID_LOG_INFO;
    std::string tag, message;
};

inline char LetterOf(int priority) {
    static const char letters[] = "??VDIWEF";
    return priority >= 0 && priority <= 7 ? letters[priority] : '?';
}

inline std::string TimeText(int64_t ms, LogcatTime kind) {
    char buf[64];
    const int64_t startSeconds = 23 * 3600 + 59 * 60;  // of 12-31
    int64_t s = startSeconds + ms / 1000;
    const int millis = static_cast<int>(ms % 1000);
    switch (kind) {
        case LogcatTime::Epoch:
            // 2024-12-31 00:00:00 UTC is 1735603200.
            std::snprintf(buf, sizeof buf, "%lld.%03d", static_cast<long long>(1735603200 + s), millis);
            return buf;
        case LogcatTime::Monotonic:
            std::snprintf(buf, sizeof buf, "%6lld.%03d", static_cast<long long>(5000 + ms / 1000), millis);
            return buf;
        case LogcatTime::Date:
        case LogcatTime::Year: {
            // December 31st, then January from the 1st.
            const int64_t day = s / 86400;
            s %= 86400;
            const int year = day == 0 ? 2024 : 2025;
            const int month = day == 0 ? 12 : 1;
            const int dom = day == 0 ? 31 : static_cast<int>(day);
            const int h = static_cast<int>(s / 3600), mi = static_cast<int>(s / 60 % 60), se = static_cast<int>(s % 60);
            if (kind == LogcatTime::Year)
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, dom, h, mi, se,
                              millis);
            else
                std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d:%02d.%03d", month, dom, h, mi, se, millis);
            return buf;
        }
    }
    return std::string();
}

// One entry as logcat writes it: one line, or for long its header, its
// message and a blank line.
inline std::string LogcatText(const LogcatEntryText& e, const LogcatStyle& style) {
    char head[256];
    const std::string time = TimeText(e.ms, style.time);
    const char letter = LetterOf(e.priority);
    switch (style.format) {
        case LogcatFormat::Threadtime:
            std::snprintf(head, sizeof head, "%s %5d %5d %c %-8s: ", time.c_str(), e.pid, e.tid, letter, e.tag.c_str());
            return head + e.message + "\n";
        case LogcatFormat::Brief:
            std::snprintf(head, sizeof head, "%c/%-8s(%5d): ", letter, e.tag.c_str(), e.pid);
            return head + e.message + "\n";
        case LogcatFormat::Time:
            std::snprintf(head, sizeof head, "%s %c/%-8s(%5d): ", time.c_str(), letter, e.tag.c_str(), e.pid);
            return head + e.message + "\n";
        case LogcatFormat::Long:
            std::snprintf(head, sizeof head, "[ %s %5d:%5d %c/%-8s ]\n", time.c_str(), e.pid, e.tid, letter,
                          e.tag.c_str());
            return head + e.message + "\n\n";
    }
    return std::string();
}

// Lines of other tags and other processes between those given, as a busy
// device has them, and now and then a buffer's divider.
class Noise {
public:
    explicit Noise(unsigned seed) : m_rng(seed) {}

    void Before(const LogcatEntryText& next, const LogcatStyle& style, std::string* out) {
        std::uniform_int_distribution<int> count(0, 3), pick(0, 99);
        for (int n = count(m_rng); n > 0; --n) {
            LogcatEntryText e;
            e.ms = next.ms;
            const int kind = pick(m_rng);
            e.pid = kind < 50 ? next.pid : 1000 + kind;
            e.tid = e.pid + 1;
            e.priority = ANDROID_LOG_DEBUG + kind % 4;
            e.tag = kind < 30 ? "CameraProvider" : kind < 60 ? "ActivityManager" : "thermal-engine";
            e.message = "status " + std::to_string(kind) + ": frames 30, dropped " + std::to_string(kind % 7);
            *out += LogcatText(e, style);
        }
        if (pick(m_rng) == 0) *out += "--------- beginning of system\n";
    }

private:
    std::mt19937 m_rng;
};

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_LOGCAT_WRITER_H
