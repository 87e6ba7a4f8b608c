// The state a host would want to know, as text: for "dump" and the summary.
#ifndef CAMSCHED_TOOLS_DUMP_H
#define CAMSCHED_TOOLS_DUMP_H

#include <string>

#include "device_clock.h"
#include "state.h"

namespace camsched_tools {

// Lines of "  name: value", each ending in a newline; label names the
// scenario (or the log), clock writes its times.
std::string FormatDump(const SessionState& state, const std::string& label, const Clock& clock = Clock());

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DUMP_H
