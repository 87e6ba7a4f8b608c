// Every JSON document the tools print, safe for whatever bytes a
// configuration or a scenario holds: a byte that is not part of valid UTF-8
// is written as U+FFFD.
#ifndef CAMSCHED_TOOLS_JSON_TEXT_H
#define CAMSCHED_TOOLS_JSON_TEXT_H

#include <nlohmann/json.hpp>

#include <string>

namespace camsched_tools {

// indent: spaces per level.
std::string JsonText(const nlohmann::json& document, int indent);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_JSON_TEXT_H
