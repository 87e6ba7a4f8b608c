// Scene names of the host interface, from the library's vocabulary, for tools
// that otherwise reach the library only through SchedVeloEntry.
#ifndef CAMSCHED_TOOLS_SCENE_NAMES_H
#define CAMSCHED_TOOLS_SCENE_NAMES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsched_tools {

struct SceneName {
    int32_t value;
    const char* name;
};

// Every sceneMode value with its name, in ascending value.
const SceneName* SceneNames(size_t* count);

// The value of a scene name (case-sensitive); false when there is none.
bool SceneByName(const std::string& name, int32_t* value);

// The name of a scene value, or nullptr.
const char* SceneNameOf(int32_t value);

// A scene as a user writes it: a name, or any decimal number from INT32_MIN
// to UINT32_MAX, which reaches the library as the same 32 bits.
bool SceneFromText(const std::string& text, int32_t* value);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCENE_NAMES_H
