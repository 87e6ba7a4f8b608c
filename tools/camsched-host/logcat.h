// One line of `adb logcat` output, in the formats it writes: threadtime (its
// default), brief, time, tag and long, with the year, epoch and monotonic
// times, usec and nsec fractions, a zone, a uid column and colour. The
// format is told from the line itself, so a file that joins several logs
// reads too.
#ifndef CAMSCHED_TOOLS_LOGCAT_H
#define CAMSCHED_TOOLS_LOGCAT_H

#include <string_view>

#include "device_clock.h"

namespace camsched_tools {

enum class LogcatShape {
    Line,        // a whole entry: header and message
    LongHeader,  // "[ time pid: tid P/tag ]": the message follows on the next lines
    Divider,     // "--------- beginning of main"
    Other,       // not written by logcat
};

struct LogcatEntry {
    DeviceTime time;  // kind None when the format has no time
    bool hasPid = false;
    int pid = 0, tid = 0;
    int priority = 0;  // ANDROID_LOG_*
    std::string_view tag;
    std::string_view message;  // views into the line parsed
};

// Parses text (one line, without its newline; a carriage return and colour
// codes around it are allowed). For a LongHeader, message is empty.
LogcatShape ParseLogcatLine(std::string_view text, LogcatEntry* entry);

// ANDROID_LOG_* of a logcat priority letter, or 0.
int PriorityOfLetter(char letter);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_LOGCAT_H
