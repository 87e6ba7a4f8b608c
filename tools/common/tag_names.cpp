#include "tag_names.h"

#include "schedVeloVocabulary.h"

namespace camsched_tools {

const char* TagNameOf(int32_t id) {
    for (const auto& kv : ZrVeloSched::tagIdMap)
        if (kv.second == id) return kv.first.c_str();
    return nullptr;
}

std::string TagNameOrNumber(int32_t id) {
    const char* name = TagNameOf(id);
    return name ? std::string(name) : std::to_string(id);
}

std::string TagNameOrLabel(int32_t id) {
    const char* name = TagNameOf(id);
    return name ? std::string(name) : "tag " + std::to_string(id);
}

}  // namespace camsched_tools
