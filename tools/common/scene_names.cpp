#include "scene_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

// The library's own table, laid out in ascending value for the tools. The
// tools link the vocabulary unit itself, so the names cannot drift.
const std::vector<SceneName>& Scenes() {
    static const std::vector<SceneName> scenes = [] {
        std::vector<SceneName> v;
        v.reserve(ZrVeloSched::sceneNameMap.size());
        for (const auto& kv : ZrVeloSched::sceneNameMap)
            v.push_back(SceneName{static_cast<int32_t>(kv.first), kv.second.c_str()});
        std::sort(v.begin(), v.end(), [](const SceneName& a, const SceneName& b) { return a.value < b.value; });
        return v;
    }();
    return scenes;
}

}  // namespace

const SceneName* SceneNames(size_t* count) {
    *count = Scenes().size();
    return Scenes().data();
}

bool SceneByName(const std::string& name, int32_t* value) {
    sceneMode scene = VELO_MODE_OPEN_CAMERA;
    if (!ZrVeloSched::FindSceneByName(name, &scene)) return false;
    *value = scene;
    return true;
}

const char* SceneNameOf(int32_t value) {
    const std::string* name = ZrVeloSched::FindSceneName(value);
    return name != nullptr ? name->c_str() : nullptr;
}

bool SceneFromText(const std::string& text, int32_t* value) {
    if (SceneByName(text, value)) return true;
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

}  // namespace camsched_tools
