// A field session's calls replayed against another configuration, and what
// each of its requests would have been instead: by scene, level and tag
// name, in the units of the toolkit's tag table.
#ifndef CAMSCHED_TOOLS_WHAT_IF_H
#define CAMSCHED_TOOLS_WHAT_IF_H

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desk_scenario.h"
#include "field_session.h"
#include "session.h"

namespace camsched_tools {

// One tag of a configuration request that would change.
struct SettingChange {
    int32_t tag = 0;
    bool before = false, after = false;  // whether the request set it
    int32_t beforeValue = 0, afterValue = 0;
};

// One call of the session whose requests would change.
struct CallChange {
    size_t call = 0;  // in the field session's calls
    std::vector<VeloCall> before, after;
    std::string beforeResult, afterResult;
    int beforeLevel = -1, beforeEntry = -1, afterLevel = -1, afterEntry = -1;
    std::vector<SettingChange> settings;  // when one configuration request stands against another
};

struct WhatIf {
    std::string other;    // the configuration replayed against, as named
    size_t requests = 0;  // the session's requests compared
    size_t unknown = 0;   // requests whose settings the log does not show
    std::vector<CallChange> changes;
};

// Pairs the calls of field with those of replay, the run of desk (written
// for field) on the other configuration.
WhatIf CompareWhatIf(const FieldSession& field, const Session& replay, const DeskScenario& desk,
                     const std::string& other);

// "what-if: ..." lines; label names the log.
std::string WhatIfText(const WhatIf& w, const FieldSession& field, const std::string& label);
nlohmann::json WhatIfJson(const WhatIf& w, const FieldSession& field, const std::string& label);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_WHAT_IF_H
