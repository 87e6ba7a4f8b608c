// Tag names of the library's vocabulary by id, for tools that show what
// reached the Velo service.
#ifndef CAMSCHED_TOOLS_TAG_NAMES_H
#define CAMSCHED_TOOLS_TAG_NAMES_H

#include <cstdint>
#include <string>

namespace camsched_tools {

// The name of the tag with this id, or nullptr.
const char* TagNameOf(int32_t id);

// "VELO_TAG_B_CPU_MIN" for 6; "98" or "tag 98" for an id without a name.
std::string TagNameOrNumber(int32_t id);
std::string TagNameOrLabel(int32_t id);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TAG_NAMES_H
