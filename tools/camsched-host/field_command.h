// camsched-host log: a device's log read into a session record and shown
// with the views a scenario's run has, written as a scenario for the desk,
// or replayed against another configuration.
#ifndef CAMSCHED_TOOLS_FIELD_COMMAND_H
#define CAMSCHED_TOOLS_FIELD_COMMAND_H

#include <string>

namespace camsched_tools {

struct FieldCommand {
    std::string log = "-";
    std::string lib;     // for --what-if's replay
    std::string config;  // the device's configuration, plain or sealed
    bool list = false;
    int session = 0;  // 0: the only one
    bool havePid = false;
    int pid = 0;
    std::string toScenario, whatIf, trace, timeline;
    bool json = false;
    bool noLog = false, briefInit = false, check = false;
};

// The exit status: 0 read (and, with --what-if, no request would change),
// 1 a request would change, 2 trouble (no line of the library, no such
// session, an input or output that fails).
int RunFieldCommand(const FieldCommand& command);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIELD_COMMAND_H
