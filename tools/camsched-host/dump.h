// The state a host would want to know, as text: for "dump" and the summary.
#ifndef CAMSCHED_TOOLS_DUMP_H
#define CAMSCHED_TOOLS_DUMP_H

#include <string>

#include "state.h"

namespace camsched_tools {

// Lines of "  name: value", each ending in a newline; label names the scenario.
std::string FormatDump(const SessionState& state, const std::string& label);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DUMP_H
