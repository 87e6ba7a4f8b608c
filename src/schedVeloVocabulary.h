// The library's own constant vocabulary tables. They are not exported: only
// the scheduler's units, and the tools and tests built from its objects, see
// them.
#ifndef CAMSCHED_SCHEDVELOVOCABULARY_H
#define CAMSCHED_SCHEDVELOVOCABULARY_H

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "schedVelo.h"

namespace ZrVeloSched {

// Constant vocabulary, complete before the host can reach SchedVeloEntry.
extern const std::unordered_map<sceneMode, std::string> sceneNameMap;
extern const std::map<int32_t, int32_t> levelValueMap;
extern const std::unordered_map<sceneMode, std::pair<VeloCmdIdEnum, std::string>> boostCmdMap;
extern const std::map<std::string, int32_t> tagIdMap;
// The host header's enumerator names, for tools that show them beside the numbers.
extern const std::map<sceneMode, const char*> sceneModeNameMap;

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOVOCABULARY_H
