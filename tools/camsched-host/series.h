// The session laid out over time, for the trace and the timeline: what each
// setting tag was asked to be and when, the scene and boost slices, the
// thermal level and the moments worth a mark.
#ifndef CAMSCHED_TOOLS_SERIES_H
#define CAMSCHED_TOOLS_SERIES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "session.h"

namespace camsched_tools {

struct Point {
    uint64_t timeMs = 0;
    bool set = false;  // false: back to unset after a release
    int value = 0;
};

struct Slice {
    std::string name;
    uint64_t startMs = 0, endMs = 0;
    int line = 0;
};

struct Mark {
    enum Kind { Refusal, Escape, LevelChange, Warning, NotInLog } kind = Refusal;
    uint64_t timeMs = 0;
    int line = 0;
    std::string text;
};

struct Series {
    uint64_t endMs = 0;
    std::map<int32_t, std::vector<Point>> tags;  // every tag a configuration request set
    std::vector<Slice> scenes;                   // configured scenes enabled with 0 until disabled
    std::vector<Slice> boosts;                   // boost commands started until ended
    std::vector<Point> level;                    // the thermal level as it was worked out
    std::vector<Mark> marks;
};

// The duration entry of a request is no resource and gets no track.
Series BuildSeries(const Session& session);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SERIES_H
