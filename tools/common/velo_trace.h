// What reached the stand-in Velo service, copied out of the observer call,
// and its text.
#ifndef CAMSCHED_TOOLS_VELO_TRACE_H
#define CAMSCHED_TOOLS_VELO_TRACE_H

#include <string>
#include <vector>

struct VeloHostCall;

namespace camsched_tools {

struct VeloCall {
    bool isEvent = false;
    int first = 0;            // command id of an event, type of a configuration
    std::vector<int> ids;     // event: its integers; configuration: tag ids
    std::vector<int> values;  // configuration only
    int result = 0;
    // Read back from a device's log, a call may be known only in part.
    bool settingsKnown = true;  // ids and values as sent
    bool codeKnown = true;      // a refusal's code

    bool Accepted() const { return result == 0; }
    // One of the two fixed requests that end an applied configuration.
    bool IsRelease() const;
};

VeloCall CopyCall(const VeloHostCall& call);

// "event 4420 [0] -> accepted", "config 98=0 6=1804800 -> refused (5)",
// "config (settings not in the log) -> accepted", "-> refused (code not in the log)".
std::string FormatCall(const VeloCall& call);

// The settings of a configuration request, "98=0 6=1804800 ...".
std::string FormatSettings(const VeloCall& call);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_VELO_TRACE_H
