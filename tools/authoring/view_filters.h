// What the tuning views show: scenes, tags and levels as a user names them,
// each refused with a did-you-mean when it is no name the view knows.
#ifndef CAMSCHED_TOOLS_VIEW_FILTERS_H
#define CAMSCHED_TOOLS_VIEW_FILTERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace camsched_tools {

// Tags by their name ("VELO_TAG_B_CPU_MAX"), short name ("B_CPU_MAX") or id,
// in the order given, each once.
bool ParseTags(const std::vector<std::string>& given, std::vector<int32_t>* ids, std::string* why);

// Levels as "3", "2-5" or "0,3,7", within 0 to the last level; sorted, each once.
bool ParseLevels(const std::vector<std::string>& given, std::vector<int>* levels, std::string* why);

// Scene rows: a name of the file (rows), or any name a camera scene asks for
// (a configured scene, thirdPartyApp::<application>). In the order given.
bool ParseScenes(const std::vector<std::string>& given, const std::vector<std::string>& rows,
                 std::vector<std::string>* scenes, std::string* why);

// " (did you mean backVideo30FPS?)" for a name close to one of the library's
// scenes, or "".
std::string SceneHint(const std::string& given);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_VIEW_FILTERS_H
