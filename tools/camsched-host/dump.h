// The state a host would want to know, as text: for "dump" and the summary.
#ifndef CAMSCHED_TOOLS_DUMP_H
#define CAMSCHED_TOOLS_DUMP_H

#include <cstdint>
#include <string>

#include "state.h"

namespace camsched_tools {

// "  1.250 s": the virtual time as printed.
std::string FormatTime(uint64_t ms);

// The name of a boost command id, "CAMERA_OPEN (4420)".
std::string CommandName(int id);

// Lines of "  name: value", each ending in a newline; label names the scenario.
std::string FormatDump(const SessionState& state, const std::string& label);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DUMP_H
