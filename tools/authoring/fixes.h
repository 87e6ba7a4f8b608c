// The certain fixes of a check applied to its text, and the difference
// they make as a unified diff.
#ifndef CAMSCHED_TOOLS_FIXES_H
#define CAMSCHED_TOOLS_FIXES_H

#include <string>
#include <string_view>
#include <vector>

#include "rules.h"

namespace camsched_tools {

// text with every finding's fix applied; a fix that overlaps one before it
// in the text waits for the next run. applied: how many were.
std::string ApplyFixes(std::string_view text, const std::vector<Finding>& findings, int* applied);

// "--- a\n+++ b\n@@ ... @@" hunks with three lines of context; empty when
// the texts are the same.
std::string UnifiedDiff(std::string_view a, std::string_view b, const std::string& nameA, const std::string& nameB);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIXES_H
