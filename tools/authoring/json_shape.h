// The machine-readable output of camsched-config: one JSON document per run,
// {"version": 1, "command": ...}. The shape is documented in docs/tools.md;
// a change that can break a reader raises the version.
#ifndef CAMSCHED_TOOLS_JSON_SHAPE_H
#define CAMSCHED_TOOLS_JSON_SHAPE_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "diff.h"
#include "query.h"
#include "rules.h"

namespace camsched_tools {

constexpr int kJsonVersion = 1;
// check's document gives several files and each finding's columns, fix and
// suggestion apart from its message.
constexpr int kCheckJsonVersion = 2;

struct CheckedFile {
    std::string file;
    bool sealed = false;
    bool loaded = false;
};

nlohmann::json FindingJson(const Finding& f);

nlohmann::json CheckJson(const std::vector<CheckedFile>& files, const std::vector<Finding>& findings, int status);

// The first version of diff's document, kept for the readers of it
// (camsched-config diff --json-version 1); the second is diff_report's.
nlohmann::json ChangeJson(const Change& c);

nlohmann::json DiffJson(const std::string& a, const std::string& b, const std::vector<Change>& changes);

nlohmann::json QueryJson(const std::string& file, const std::string& scene, int sceneValue,
                         const std::vector<QueryRow>& rows);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_JSON_SHAPE_H
