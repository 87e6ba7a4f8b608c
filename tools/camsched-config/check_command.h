// camsched-config check: runs the library's own loader over a configuration
// and tells its author what the loader made of it.
#ifndef CAMSCHED_TOOLS_CHECK_COMMAND_H
#define CAMSCHED_TOOLS_CHECK_COMMAND_H

#include <string>

namespace camsched_tools {

struct CheckOptions {
    std::string file;  // "-": standard input
    bool verbose = false;
    bool json = false;
    bool strict = false;
};

// 0: no errors (and with strict no warnings), 1: findings that fail, 2: the
// check itself could not run.
int RunCheck(const CheckOptions& options);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CHECK_COMMAND_H
