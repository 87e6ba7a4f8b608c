// The machine-readable output of camsched-config: one JSON document per run,
// {"version": 1, "command": ...}. The shape is documented in docs/tools.md;
// a change that can break a reader raises the version.
#ifndef CAMSCHED_TOOLS_JSON_SHAPE_H
#define CAMSCHED_TOOLS_JSON_SHAPE_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "diff.h"
#include "rules.h"

namespace camsched_tools {

constexpr int kJsonVersion = 1;

nlohmann::json FindingJson(const Finding& f);

nlohmann::json CheckJson(const Snapshot& s, const std::vector<Finding>& findings, int status);

nlohmann::json ChangeJson(const Change& c);

nlohmann::json DiffJson(const std::string& a, const std::string& b, const std::vector<Change>& changes);

// One answered request of a query.
struct QueryRow {
    int level = -1;  // the level asked for
    bool haveTemperature = false;
    int temperature = 0;  // the temperature that gave the level
    int result = 0;       // what veloEnableFunc (or the service) returned
    bool answered = false;
    std::string entryScene;  // the entry that answered
    int entryLevel = -1;
    int entryLine = 0;
    std::string fallback;               // "", "lower-level", "default", "default-lower-level"
    std::vector<std::string> requests;  // the calls that reached the Velo service, as camsched-host shows them
};

nlohmann::json QueryJson(const std::string& file, const std::string& scene, int sceneValue,
                         const std::vector<QueryRow>& rows);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_JSON_SHAPE_H
