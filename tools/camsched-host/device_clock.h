// Time as a session's lines carry it: the simulator's virtual clock, or the
// clock a device's log was written with (a date and time of day, seconds
// since 1970 or since boot, or no time at all), and how each is written.
#ifndef CAMSCHED_TOOLS_DEVICE_CLOCK_H
#define CAMSCHED_TOOLS_DEVICE_CLOCK_H

#include <cstdint>
#include <string>

namespace camsched_tools {

enum class TimeKind {
    Virtual,    // the simulator's clock, from 0
    None,       // a log without times: its line numbers stand in for them
    Dated,      // month, day and time of day, as the device's local clock showed them
    Epoch,      // seconds since 1970, UTC
    Monotonic,  // seconds since the device booted
};

// One line's time as logcat wrote it.
struct DeviceTime {
    TimeKind kind = TimeKind::None;
    bool yearKnown = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // Dated
    int64_t seconds = 0;                                                 // Epoch, Monotonic
    int millis = 0;                                                      // the fraction, to the millisecond
};

// Milliseconds on the kind's own scale: from 1970 for Dated (a calendar
// without time zones) and Epoch, from boot for Monotonic.
int64_t AbsoluteMs(const DeviceTime& time);

// The axis of a session's times: times are milliseconds from origin.
struct Clock {
    TimeKind kind = TimeKind::Virtual;
    bool yearKnown = false;  // Dated: the log wrote the year
    int64_t originMs = 0;    // absolute, on the kind's scale
};

// A time as lines show it: "  1.250 s", "12-31 23:59:59.120",
// "2024-12-31 23:59:59.120", "1704067199.120", "  8765.120", "line 42".
std::string FormatClock(const Clock& clock, uint64_t ms);

// A round time for an axis tick, shorter: "23:59:50", "23:59:50.5" when
// step is below a second, "8765.5" since boot, "42" for a line.
std::string FormatTick(const Clock& clock, uint64_t ms, uint64_t stepMs);

// What the axis counts: "time (s)", "device time (local, 12-31 to 01-01)",
// "device time (UTC)", "seconds since boot", "log line".
std::string AxisTitle(const Clock& clock, uint64_t endMs);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DEVICE_CLOCK_H
