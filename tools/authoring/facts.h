// What a load implies beyond what the loader recorded, worked out once for
// the rules and for the summary check prints.
#ifndef CAMSCHED_TOOLS_FACTS_H
#define CAMSCHED_TOOLS_FACTS_H

#include <string>
#include <vector>

#include "snapshot.h"

namespace camsched_tools {

struct WalkEnd {
    // The record that ended the scene walk before the root's last element;
    // null when the walk ran to the end.
    const LoadRecord* stop = nullptr;
    // The stop is an element after every scene element: nothing is lost.
    bool afterLastScene = false;
};

WalkEnd SceneWalkEnd(const Snapshot& s);

// The levels 0-7 at which the default entry gives no usable answer: none,
// a disabled one, or one without settings.
std::vector<int> LevelsWithoutDefault(const Snapshot& s);

// "0, 3, 5".
std::string JoinNumbers(const std::vector<int>& numbers);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FACTS_H
