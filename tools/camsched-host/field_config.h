// What a reader of a device's log knows of the configuration the device ran
// with: the tree its load wrote to the log, or a file given beside the log.
// It answers which entry a logged lookup used, as the library's tree does.
#ifndef CAMSCHED_TOOLS_FIELD_CONFIG_H
#define CAMSCHED_TOOLS_FIELD_CONFIG_H

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "schedVeloParam.h"

namespace camsched_tools {

struct FieldConfig {
    using Tree = std::map<ZrVeloSched::xmlInputInfo, ZrVeloSched::xmlOutputInfo>;
    using Entry = std::pair<const ZrVeloSched::xmlInputInfo, ZrVeloSched::xmlOutputInfo>;

    bool known = false;
    std::string source;  // "the load at device.log:120", "camerapowerconfig.xml"
    Tree tree;
    bool useKnown = false;  // a file's use switch; a load does not log it
    bool use = false;

    // The entry that answers a request for name at exactly level: the first
    // in tree order whose name matches it; null when none does.
    const Entry* Answer(const std::string& name, int level) const;

    // A setting line of a load: entry (name, level) with enable and
    // duration, and one of its settings.
    void AddLoggedSetting(const std::string& name, int level, bool enable, int durationMs, int id, int value);
};

// Loads file (plain or sealed; the key from CAMSCHED_KEY_FILE) with the
// library's own loader. False with why when it cannot be read or loaded.
bool LoadFieldConfig(const std::string& file, FieldConfig* config, std::string* why);

// Whether two trees hold the same entries (the order of a file aside).
bool SameTree(const FieldConfig::Tree& a, const FieldConfig::Tree& b);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIELD_CONFIG_H
