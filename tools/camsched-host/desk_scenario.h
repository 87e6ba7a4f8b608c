// A field session written as a scenario that replays it on the desk: the
// host's calls in order at their times, the properties its lines show the
// library read, the service's refusals, and expect lines for what the device
// did. Where the log leaves a call unknown the scenario says so in a comment.
#ifndef CAMSCHED_TOOLS_DESK_SCENARIO_H
#define CAMSCHED_TOOLS_DESK_SCENARIO_H

#include <cstddef>
#include <map>
#include <string>

#include "field_log.h"

namespace camsched_tools {

struct DeskScenario {
    std::string text;
    // Each scenario line that makes a call of the chosen session, and that
    // call's index in its calls.
    std::map<int, size_t> calls;
};

// The session of log with this number; the sessions of its process before
// it are replayed first, without expectations, so that the library holds
// on the desk what it held on the device. label names the log.
DeskScenario WriteDeskScenario(const FieldLog& log, const FieldSession& session, const std::string& label);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DESK_SCENARIO_H
