/*
 * Looks a tag id up in the library's vocabulary; the two string forms fall back to the number, so
 * an id without a name still prints something.
 */
#include "tag_names.h"

#include "schedVeloVocabulary.h"

namespace camsched_tools {

const char* TagNameOf(int32_t id) {
    const std::string* name = ZrVeloSched::FindTagName(id);
    return name ? name->c_str() : nullptr;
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
