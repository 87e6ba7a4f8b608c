// Routes everything written to liblog in this process (the library, the
// platform stand-ins) to one handler, so a tool can print it in order with
// its own output.
#ifndef CAMSCHED_TOOLS_LOG_SINK_H
#define CAMSCHED_TOOLS_LOG_SINK_H

#include <functional>
#include <string>

namespace camsched_tools {

using LogHandler = std::function<void(int priority, const std::string& tag, const std::string& message)>;

// Replaces the handler; an empty handler drops every line. Verbose and debug
// lines are let through as well.
void SetLogHandler(LogHandler handler);

// "I/ZrVeloSched: veloEnable<12>: ..." - the logcat brief form.
std::string FormatLogLine(int priority, const std::string& tag, const std::string& message);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_LOG_SINK_H
