// What a host can know of the library at a point of the session, worked out
// from the record's events in order, one at a time.
#ifndef CAMSCHED_TOOLS_STATE_H
#define CAMSCHED_TOOLS_STATE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "event.h"

namespace camsched_tools {

struct SessionState {
    bool initialised = false;
    bool useKnown = false;
    bool use = false;
    int level = -1;  // -1: not worked out yet
    int correction = -1;

    bool applied = false;  // an accepted configuration not released since
    std::string appliedScene;
    int appliedLevel = -1, appliedCorrection = -1;
    VeloCall appliedCall;
    uint64_t appliedAtMs = 0;
    int appliedLine = 0;

    // Configured scenes the host enabled (whatever the answer) and has not
    // disabled since.
    std::set<std::string> enabled;
    std::string lastConfiguredScene;  // the name the escape re-applies

    std::map<int, uint64_t> boosts;  // started and not ended, by command id, with when
    std::map<int, int> boostLines;

    bool refused = false;  // the Velo service refused something
    VeloCall lastRefusal;
    uint64_t lastRefusalMs = 0;
    int lastRefusalLine = 0;

    size_t sent = 0, refusedCount = 0, events = 0, configurations = 0, releases = 0;

    uint64_t timeMs = 0;            // of the last event
    size_t unexpectedWarnings = 0;  // order warnings no expectation allowed
    // An escape without a configured scene was warned of since the last
    // configured enable.
    bool escapeWarned = false;

    void Apply(const Event& e);

private:
    Event m_step;  // the step the coming events belong to
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_STATE_H
