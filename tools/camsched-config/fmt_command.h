// camsched-config fmt: writes configurations in the one canonical layout,
// and with --check only says which are not in it.
#ifndef CAMSCHED_TOOLS_FMT_COMMAND_H
#define CAMSCHED_TOOLS_FMT_COMMAND_H

#include <string>
#include <vector>

namespace camsched_tools {

struct FmtOptions {
    std::vector<std::string> files;  // "-": standard input, written to standard output
    bool check = false;
    std::string output;  // one file's layout written here instead of over it
};

// 0 done (--check: every file is in the layout), 1 --check found a file
// that is not, 2 trouble.
int RunFmt(const FmtOptions& options);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FMT_COMMAND_H
