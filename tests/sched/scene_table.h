// The scene table of docs/integration.md, generated from the vocabulary: each
// enumerator of the host header with its number, its configuration name and
// what serves it. scene_table_doc prints it; scene_table_test keeps the
// document in step.
#ifndef CAMSCHED_TESTS_SCENE_TABLE_H
#define CAMSCHED_TESTS_SCENE_TABLE_H

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "schedVeloVocabulary.h"

namespace camsched_test {

constexpr char kSceneTableBegin[] =
    "<!-- scene table: generated from the vocabulary by scene_table_doc; do not edit by hand -->";
constexpr char kSceneTableEnd[] = "<!-- end of scene table -->";

// Enumerator names by value, as the host header writes them: the names are
// the header's alone, no table of the library holds them.
inline std::map<int, std::string> EnumeratorsOf(const std::string& headerPath, std::string* error) {
    std::ifstream in(headerPath);
    std::map<int, std::string> names;
    if (!in) {
        *error = "cannot read " + headerPath;
        return names;
    }
    const std::regex line(R"(^\s*(VELO_MODE_\w+)\s*=\s*(\d+),)");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const int value = std::stoi(m[2]);
        if (!names.emplace(value, m[1]).second) *error = "value " + std::to_string(value) + " named twice";
    }
    return names;
}

// The block between the two markers, markers included.
inline std::string SceneTable(const std::map<int, std::string>& enumerators) {
    std::ostringstream out;
    out << kSceneTableBegin << "\n\n";
    out << "| Enumerator | Number | Configuration name | Served by |\n";
    out << "|---|---:|---|---|\n";
    for (const auto& e : enumerators) {
        const auto mode = static_cast<sceneMode>(e.first);
        const auto name = ZrVeloSched::sceneNameMap.find(mode);
        const auto boost = ZrVeloSched::boostCmdMap.find(mode);
        out << "| `" << e.second << "` | " << e.first << " | `"
            << (name == ZrVeloSched::sceneNameMap.end() ? std::string("?") : name->second) << "` | ";
        if (boost != ZrVeloSched::boostCmdMap.end()) {
            out << "boost event " << static_cast<int>(boost->second.first) << " `" << boost->second.second << "`";
        } else if (e.first == VELO_MODE_COUNT) {
            out << "nothing: the number of scenes";
        } else {
            out << "configuration request";
        }
        out << " |\n";
    }
    out << "\n" << kSceneTableEnd << "\n";
    return out.str();
}

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_SCENE_TABLE_H
