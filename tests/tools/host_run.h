// camsched-host run as a process on the example device, for the host's tests.
#ifndef CAMSCHED_TESTS_TOOLS_HOST_RUN_H
#define CAMSCHED_TESTS_TOOLS_HOST_RUN_H

#include <string>
#include <vector>

#include "process.h"

namespace camsched_tools_test {

inline const std::string kHost = CAMSCHED_HOST_EXE;
inline const std::string kExamples = CAMSCHED_EXAMPLES_DIR;
inline const std::string kDevice = CAMSCHED_EXAMPLE_DEVICE;
inline const std::string kKey = kExamples + "/demo.key";

inline Result Host(const std::vector<std::string>& args, const std::string& input = std::string(),
                   const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {kHost, "--device-root", kDevice, "--key", kKey};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, input, env);
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_HOST_RUN_H
