#include "json_text.h"

namespace camsched_tools {

std::string JsonText(const nlohmann::json& document, int indent) {
    return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace camsched_tools
