/*
 * Derives from a loaded snapshot where the walk over the scenes stopped, whether that lost a
 * scene, and which levels lack a usable default; it keeps no state.
 */
#include "facts.h"

#include "schedVeloConfigFile.h"

namespace camsched_tools {

using ZrVeloSched::LoadEvent;

WalkEnd SceneWalkEnd(const Snapshot& s) {
    WalkEnd end;
    for (const LoadRecord& e : s.events) {
        if (e.kind == LoadEvent::SceneWalkStopped || e.kind == LoadEvent::MissingAttribute ||
            e.kind == LoadEvent::ThermalWithoutChild) {
            // The result points into s.events, so the snapshot must outlive it and keep its events
            // unchanged.
            end.stop = &e;
            break;
        }
    }
    if (!end.stop || end.stop->kind != LoadEvent::SceneWalkStopped) return end;
    end.afterLastScene = true;
    if (s.nodes.empty()) return end;
    // From the stopping element on, itself included, one scene among the root's children is enough
    // to clear the flag.
    bool reached = false;
    for (int c : s.nodes[0].children) {
        reached = reached || c == end.stop->node;
        if (reached && s.nodes[static_cast<size_t>(c)].name == ZrVeloSched::kElementScene) end.afterLastScene = false;
    }
    return end;
}

std::vector<int> LevelsWithoutDefault(const Snapshot& s) {
    std::vector<int> missing;
    const auto row = s.answers.find(DefaultSceneName());
    for (int level = 0; level < kLevels; ++level) {
        // Without a row for the default scene, every level is reported.
        const Answer* a = row == s.answers.end() ? nullptr : &row->second[static_cast<size_t>(level)];
        if (!a || !a->found || !a->value.enable || a->value.params.empty()) missing.push_back(level);
    }
    return missing;
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string s;
    for (size_t i = 0; i < numbers.size(); ++i) s += (i ? ", " : "") + std::to_string(numbers[i]);
    return s;
}

}  // namespace camsched_tools
