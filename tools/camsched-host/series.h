// The session laid out over time, for the trace and the timeline: what each
// setting tag was asked to be and when, the scene, boost and applied
// configuration slices, the host's calls and the service's answers, the
// thermal level, the forced temperature and the moments worth a mark.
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
    enum Kind { Refusal, Escape, LevelChange, Warning, Service } kind = Refusal;
    uint64_t timeMs = 0;
    int line = 0;
    std::string text;
    std::string thread;
    bool allowed = false;  // Warning: an expectation allowed it
    int code = 0;          // Refusal: the service's answer
};

// A call of the entry table from its start to its result.
struct HostCall {
    std::string thread, name, result;
    uint64_t startMs = 0, endMs = 0;
    int line = 0;
    bool locking = false;
    uint64_t lockWaitMs = 0, lockHeldMs = 0;
    int flow = 0;  // the flow of the configuration it had applied; 0: none
};

// A call that reached the Velo service, ending when it was answered.
struct ServiceCall {
    std::string thread;
    VeloCall call;
    uint64_t startMs = 0, endMs = 0;
    int line = 0;
    int flow = 0;          // the configuration it applied or released; 0: none
    bool flowEnd = false;  // it released that configuration
};

struct Series {
    uint64_t endMs = 0;
    std::map<int32_t, std::vector<Point>> tags;  // every tag a configuration request set
    std::vector<Slice> scenes;                   // configured scenes enabled with 0 until disabled
    std::vector<Slice> boosts;                   // boost commands started until ended
    std::vector<Slice> applied;                  // which configuration was applied when
    std::vector<Point> level;                    // the thermal level as it was worked out
    std::vector<Point> temperature;              // the temperature the host forced
    std::vector<Mark> marks;
    std::vector<HostCall> calls;
    std::vector<ServiceCall> service;
    std::vector<std::string> threads;  // the named host threads, in order of their first event
};

// The duration entry of a request is no resource and gets no track.
Series BuildSeries(const Session& session);

// "backVideo30FPS (entry of level 3)": how the views name an applied configuration.
std::string AppliedName(const AppliedSpan& span);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SERIES_H
