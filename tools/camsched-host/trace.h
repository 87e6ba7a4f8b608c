// The session as Chrome trace-event JSON, which Perfetto's UI and
// chrome://tracing open.
#ifndef CAMSCHED_TOOLS_TRACE_H
#define CAMSCHED_TOOLS_TRACE_H

#include <string>

#include "session.h"

namespace camsched_tools {

std::string TraceJson(const Session& session);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TRACE_H
