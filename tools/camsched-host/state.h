// What a host can know of the library at a point of the session, worked out
// from the record's events in order, one at a time.
#ifndef CAMSCHED_TOOLS_STATE_H
#define CAMSCHED_TOOLS_STATE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "event.h"

namespace camsched_tools {

// A configuration as it stayed applied: from its accepted request to the
// accepted release or request that ended it (still applied: open).
struct AppliedSpan {
    std::string scene;
    int level = -1, correction = -1;
    uint64_t fromMs = 0, toMs = 0;
    bool open = true;
    int line = 0;
};

// Grouped by width, so that the record stays small: numbers and
// containers, then the ints, then the flags.
struct SessionState {
    std::string appliedScene;
    VeloCall appliedCall;
    uint64_t appliedAtMs = 0;

    // Configured scenes the host enabled (whatever the answer) and has not
    // disabled since.
    std::set<std::string> enabled;
    std::string lastConfiguredScene;  // the name the escape re-applies

    std::map<int, uint64_t> boosts;  // started and not ended, by command id, with when
    std::map<int, int> boostLines;

    VeloCall lastRefusal;
    uint64_t lastRefusalMs = 0;

    size_t sent = 0, refusedCount = 0, events = 0, configurations = 0, releases = 0;
    std::vector<AppliedSpan> appliedHistory;
    size_t downRefusals = 0;  // calls the service refused while down

    // Time the host's calls spent waiting for the service's answers, and for
    // and under the library's lock; calls that found the lock taken.
    uint64_t serviceWaitMs = 0, lockWaitMs = 0, lockHeldMs = 0;
    size_t lockedCalls = 0, contended = 0;

    uint64_t timeMs = 0;            // of the last event
    size_t unexpectedWarnings = 0;  // order warnings no expectation allowed

    int level = -1;  // -1: not worked out yet
    int correction = -1;
    int appliedLevel = -1, appliedCorrection = -1;
    int appliedLine = 0;
    int lastRefusalLine = 0;
    uint32_t serviceSlowMs = 0;
    int32_t temperature = -1;  // forced by the host; -1: none

    bool initialised = false;
    bool useKnown = false;
    bool use = false;
    bool applied = false;  // an accepted configuration not released since
    bool refused = false;  // the Velo service refused something
    bool serviceDown = false;
    // An escape without a configured scene was warned of since the last
    // configured enable.
    bool escapeWarned = false;

    void Apply(const Event& e);

    // The step the events of a thread belong to ("" the scenario's own).
    const Event& StepOf(const std::string& thread) const;

private:
    std::map<std::string, Event> m_steps;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_STATE_H
