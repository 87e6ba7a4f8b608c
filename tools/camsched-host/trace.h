// The session as Chrome trace-event JSON, which Perfetto's UI and
// chrome://tracing open.
#ifndef CAMSCHED_TOOLS_TRACE_H
#define CAMSCHED_TOOLS_TRACE_H

#include <string>

#include "session.h"

namespace camsched_tools {

// path "-": standard output. False, with a message on stderr, when the file
// cannot be written.
bool WriteTrace(const Session& session, const std::string& path);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TRACE_H
