// Runs a piece of work in a child process of its own, so that each scenario
// of a run meets a freshly loaded library, service and property store.
#ifndef CAMSCHED_TOOLS_ISOLATED_RUN_H
#define CAMSCHED_TOOLS_ISOLATED_RUN_H

#include <functional>
#include <string>

namespace camsched_tools {

// work runs in the child, whose standard output and error are this
// process's; what it returns comes back in answer. False, with why, when
// the child could not be started or ended without answering.
bool RunIsolated(const std::function<std::string()>& work, std::string* answer, std::string* why);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_ISOLATED_RUN_H
