#include "scene_names.h"

#include <algorithm>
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

}  // namespace camsched_tools
