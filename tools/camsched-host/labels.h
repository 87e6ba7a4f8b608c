// How camsched-host writes times and the library's numbers: one place for
// every view of the session.
#ifndef CAMSCHED_TOOLS_LABELS_H
#define CAMSCHED_TOOLS_LABELS_H

#include <cstdint>
#include <string>

#include "tag_names.h"

namespace camsched_tools {

// "  1.250 s": the virtual time as printed.
std::string FormatTime(uint64_t ms);

// The name of a boost command id, "CAMERA_OPEN (4420)"; the number alone
// for an id without a name.
std::string CommandName(int id);

// Tag names: TagNameOrNumber of tag_names.h.

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_LABELS_H
