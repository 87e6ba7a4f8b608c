// camsched-config check: runs the library's own loader over a configuration
// and explains to its author what the loader made of it.
#ifndef CAMSCHED_TOOLS_CHECK_H
#define CAMSCHED_TOOLS_CHECK_H

#include <string>

namespace camsched_tools {

// 0: no errors (warnings allowed), 1: the file has errors, 2: the check
// itself could not run.
int RunCheck(const std::string& file, bool verbose);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CHECK_H
