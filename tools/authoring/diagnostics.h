// Findings as compilers print them:
//   FILE:LINE:COL: error: message [rule-id]
//      17 |     <VELO_TAG_GPU_MNI>285</VELO_TAG_GPU_MNI>
//         |      ^~~~~~~~~~~~~~~~
//   note: did you mean 'VELO_TAG_GPU_MIN'?
#ifndef CAMSCHED_TOOLS_DIAGNOSTICS_H
#define CAMSCHED_TOOLS_DIAGNOSTICS_H

#include <string>
#include <string_view>

#include "rules.h"
#include "source_map.h"

namespace camsched_tools {

// text and map: the file the finding is in (empty text: no source line).
std::string RenderFinding(const Finding& f, std::string_view text, const SourceMap& map, bool color);

// Whether to colour: "always", "never", or "auto" (a terminal, and NO_COLOR
// unset or empty).
bool UseColor(const std::string& when, int fd);

// What --explain prints of a rule.
std::string ExplainRule(const RuleInfo& rule);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DIAGNOSTICS_H
