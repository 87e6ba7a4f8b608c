/*
 * Formats milliseconds as padded seconds, 61005 as " 61.005 s", and finds a command's name by
 * walking boostCmdMap, which is searched by the id in its values and not by key.
 */
#include "labels.h"

#include <cstdio>

#include "schedVelo.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {

std::string FormatTime(uint64_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3llu.%03llu s", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

std::string CommandName(int id) {
    for (const auto& kv : ZrVeloSched::boostCmdMap)
        if (kv.second.first == id) return kv.second.second + " (" + std::to_string(id) + ")";
    return std::to_string(id);
}

}  // namespace camsched_tools
