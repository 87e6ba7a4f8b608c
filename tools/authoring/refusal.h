// Why the loader refused a text, in a plain sentence and with its line: the
// first step of the load it failed.
#ifndef CAMSCHED_TOOLS_REFUSAL_H
#define CAMSCHED_TOOLS_REFUSAL_H

#include <string>
#include <string_view>

#include "snapshot.h"

namespace camsched_tools {

// Sets refusal and refusalLine of s.
void ExplainRefusal(std::string_view text, Snapshot* s);

// Why a snapshot holds no load, as one line for a command that needs one:
// "a.xml:3: the loader refuses the file: ...".
std::string RefusalLine(const Snapshot& s);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_REFUSAL_H
