// A diff written out: the changes of the files at their lines, then what
// the library sends differently per scene and level, in the tags' units; as
// text, as Markdown for a review comment, and as the second version of its
// JSON document.
#ifndef CAMSCHED_TOOLS_DIFF_REPORT_H
#define CAMSCHED_TOOLS_DIFF_REPORT_H

#include <nlohmann/json.hpp>

#include <string>

#include "diff.h"

namespace camsched_tools {

constexpr int kDiffJsonVersion = 2;

// "~ backNormalPreview level 0 GPU_MIN: 350 MHz -> 360 MHz (a.xml:51, b.xml:51)".
std::string FormatChange(const Change& c, const std::string& fileA, const std::string& fileB);

// "level 3: B_CPU_MAX 2.13 GHz -> 1.8 GHz; GPU_MIN unchanged", without the scene.
std::string FormatEffect(const Effect& e, const std::string& fileA, const std::string& fileB);

std::string DiffText(const Diff& d, const std::string& fileA, const std::string& fileB);
std::string DiffMarkdown(const Diff& d, const std::string& fileA, const std::string& fileB);
nlohmann::json DiffJsonV2(const Diff& d, const std::string& fileA, const std::string& fileB);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DIFF_REPORT_H
