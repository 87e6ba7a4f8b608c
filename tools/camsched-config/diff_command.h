// camsched-config diff: what two configurations make the library do
// differently (the diff itself is authoring's).
#ifndef CAMSCHED_TOOLS_DIFF_COMMAND_H
#define CAMSCHED_TOOLS_DIFF_COMMAND_H

#include <string>

namespace camsched_tools {

struct DiffOptions {
    std::string a, b;             // "-": standard input, for one of them
    std::string format = "text";  // "text", "json" or "markdown"
    int jsonVersion = 2;          // 1: the first version's document, for its readers
};

// 0 the same, 1 different, 2 trouble (as diff does).
int RunDiff(const DiffOptions& options);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DIFF_COMMAND_H
