#include "labels.h"

#include "device_clock.h"

#include "schedVelo.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {

std::string FormatTime(uint64_t ms) { return FormatClock(Clock(), ms); }

std::string CommandName(int id) {
    for (const auto& kv : ZrVeloSched::boostCmdMap)
        if (kv.second.first == id) return kv.second.second + " (" + std::to_string(id) + ")";
    return std::to_string(id);
}

}  // namespace camsched_tools
