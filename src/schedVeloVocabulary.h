// The library's own constant vocabulary tables, and the lookups in them that
// the library and its tools make. They are not exported: only the
// scheduler's units, and the tools and tests built from its objects, see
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

// The two scene names with a role of their own: a third-party application
// is looked up under its own key (ThirdPartyKey), and power-hint scenes
// without a usable entry fall back to the default one.
constexpr char kThirdPartyAppScene[] = "thirdPartyApp";
constexpr char kDefaultSceneModeHint[] = "defaultSceneModeHint";
constexpr char kThirdPartyAppSeparator[] = "::";
// The name of scene 59, which no file configures, and of "no fallback taken".
constexpr char kNoScene[] = "None";

// "thirdPartyApp", the separator, then the application's name (which may be empty).
std::string ThirdPartyKey(const std::string& appName);

// Scenes 0..8, compared as unsigned: served by boost events, not by the configuration.
inline bool IsBasicScene(int32_t scene) { return static_cast<uint32_t>(scene) <= kLastBasicScene; }

// The scene name of a value, or null.
const std::string* FindSceneName(int32_t scene);
// The value of a scene name, compared whole and case-sensitively; false when none has it.
bool FindSceneByName(const std::string& name, sceneMode* scene);
// The name of a tag id, the first in name order; null when no tag has the id.
const std::string* FindTagName(int32_t id);

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOVOCABULARY_H
