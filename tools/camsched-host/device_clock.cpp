/*
 * Turns logged times into milliseconds on one scale and writes such times back as text. AbsoluteMs
 * covers the way in; the formatters add a session's milliseconds to the clock's origin and, for
 * calendar output, take the sum apart with Split. The virtual clock is the exception: its times
 * are written as given, without the origin. Dates are worked out with integer arithmetic alone, so
 * the desk's time zone has no effect.
 */
#include "device_clock.h"

#include <cstdio>

namespace camsched_tools {
namespace {

constexpr int64_t kDayMs = 86400000;

// Days from 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March. For 1970-01-01 the year is 1969, era 4 and yoe 369; doy is 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras of 146097 days and years from March.
void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365; otherwise the last days of a long era
    // would run into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0. Day 0 gives doy 306 and mp 10, which becomes January, and the year
    // goes up by one to 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 by 1000 gives -1,
// not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

struct Parts {
    int64_t year;
    int month, day, hour, minute, second, millis;
};

Parts Split(int64_t absMs) {
    Parts p{};
    // Rounding down keeps rest between 0 and 86399999 before 1970 as well: -1 splits into day -1
    // and 23:59:59.999.
    const int64_t days = FloorDiv(absMs, kDayMs);
    int64_t rest = absMs - days * kDayMs;
    CivilFromDays(days, &p.year, &p.month, &p.day);
    p.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    p.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    p.second = static_cast<int>(rest / 1000);
    p.millis = static_cast<int>(rest % 1000);
    return p;
}

// width pads the whole seconds on the left, and 0 pads nothing: 8765120 at width 6 gives "
// 8765.120".
std::string Seconds(int64_t absMs, int width) {
    char buf[48];
    const int64_t s = FloorDiv(absMs, 1000);
    std::snprintf(buf, sizeof buf, "%*lld.%03d", width, static_cast<long long>(s), static_cast<int>(absMs - s * 1000));
    return buf;
}

}  // namespace

int64_t AbsoluteMs(const DeviceTime& t) {
    switch (t.kind) {
        case TimeKind::Dated:
            // yearKnown is not looked at here: the year field counts as it stands, and the
            // formatters decide whether to show it.
            return DaysFromCivil(t.year, t.month, t.day) * kDayMs +
                   ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millis;
        case TimeKind::Epoch:
        case TimeKind::Monotonic:
            return t.seconds * 1000 + t.millis;
        case TimeKind::Virtual:
        case TimeKind::None:
            break;
    }
    return 0;
}

std::string FormatClock(const Clock& clock, uint64_t ms) {
    const int64_t abs = clock.originMs + static_cast<int64_t>(ms);
    char buf[64];
    switch (clock.kind) {
        case TimeKind::Virtual:
            std::snprintf(buf, sizeof buf, "%3llu.%03llu s", static_cast<unsigned long long>(ms / 1000),
                          static_cast<unsigned long long>(ms % 1000));
            return buf;
        case TimeKind::None:
            // Here the origin and the milliseconds are line numbers, so their sum is the line
            // itself.
            return "line " + std::to_string(abs);
        case TimeKind::Dated: {
            const Parts p = Split(abs);
            if (clock.yearKnown)
                std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d.%03d", static_cast<long long>(p.year),
                              p.month, p.day, p.hour, p.minute, p.second, p.millis);
            else
                std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d:%02d.%03d", p.month, p.day, p.hour, p.minute,
                              p.second, p.millis);
            return buf;
        }
        case TimeKind::Epoch:
            return Seconds(abs, 0);
        case TimeKind::Monotonic:
            return Seconds(abs, 6);
    }
    return std::string();
}

// The step decides how much of the time is shown; a tick is rounded to it, not to the millisecond.
std::string FormatTick(const Clock& clock, uint64_t ms, uint64_t stepMs) {
    const int64_t abs = clock.originMs + static_cast<int64_t>(ms);
    char buf[48];
    switch (clock.kind) {
        case TimeKind::Virtual:
            std::snprintf(buf, sizeof buf, stepMs < 1000 ? "%.1f" : "%.0f", static_cast<double>(ms) / 1000.0);
            return buf;
        case TimeKind::None:
            return std::to_string(abs);
        case TimeKind::Dated:
        case TimeKind::Epoch: {
            const Parts p = Split(abs);
            // With steps of a day or more the time of day is dropped. Epoch times always have a
            // year to show; dated ones only if the log wrote it.
            if (stepMs >= kDayMs && (clock.kind == TimeKind::Epoch || clock.yearKnown))
                std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(p.year), p.month, p.day);
            else if (stepMs >= kDayMs)
                std::snprintf(buf, sizeof buf, "%02d-%02d", p.month, p.day);
            else if (stepMs < 1000)
                std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%d", p.hour, p.minute, p.second, p.millis / 100);
            else
                std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
            return buf;
        }
        case TimeKind::Monotonic:
            // The fraction is rounded here, while the time-of-day form above cuts it: 1260 ms
            // gives "1.3", but a second of 50.560 gives "50.5".
            std::snprintf(buf, sizeof buf, stepMs < 1000 ? "%.1f" : "%.0f", static_cast<double>(abs) / 1000.0);
            return buf;
    }
    return std::string();
}

std::string AxisTitle(const Clock& clock, uint64_t endMs) {
    switch (clock.kind) {
        case TimeKind::Virtual:
            return "time (s)";
        case TimeKind::None:
            return "log line (the log has no times)";
        case TimeKind::Dated: {
            const Parts a = Split(clock.originMs);
            // endMs counts from the origin, like the other times. The date is named once if both
            // ends fall on the same day; the year is compared although it is not shown.
            const Parts b = Split(clock.originMs + static_cast<int64_t>(endMs));
            char buf[96];
            if (a.year == b.year && a.month == b.month && a.day == b.day)
                std::snprintf(buf, sizeof buf, "device time (the device's local clock, %02d-%02d)", a.month, a.day);
            else
                std::snprintf(buf, sizeof buf, "device time (the device's local clock, %02d-%02d to %02d-%02d)",
                              a.month, a.day, b.month, b.day);
            return buf;
        }
        case TimeKind::Epoch:
            return "device time (UTC)";
        case TimeKind::Monotonic:
            return "seconds since the device booted";
    }
    return std::string();
}

}  // namespace camsched_tools
