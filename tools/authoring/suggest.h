// "Did you mean": the nearest name of a vocabulary to a misspelt one.
#ifndef CAMSCHED_TOOLS_SUGGEST_H
#define CAMSCHED_TOOLS_SUGGEST_H

#include <string>
#include <vector>

namespace camsched_tools {

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b);

// Whether a reads as a slip of b: the same but for case, or few edits apart
// for its length.
bool Close(const std::string& a, const std::string& b);

// The candidate closest to name, when one is close; empty otherwise, and for
// a name that is itself a candidate.
std::string Nearest(const std::string& name, const std::vector<std::string>& candidates);

// The nearest candidate when no other is as near (the same but for case
// counts nearest of all): the one name a slip can be mended to. Empty
// otherwise.
std::string UniqueNearest(const std::string& name, const std::vector<std::string>& candidates);

// The library's tag names, its configured scene names, and the element
// names the loader looks for.
const std::vector<std::string>& TagNames();
const std::vector<std::string>& ConfiguredSceneNames();
const std::vector<std::string>& ElementNames();

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SUGGEST_H
