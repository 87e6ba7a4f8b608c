/*
 * Keeps the configuration tree against which a device's log is read. The tree comes either from a
 * file, through LoadFieldConfig, or line by line from a logged load, through AddLoggedSetting.
 * Answer finds the entry a logged lookup used, and SameTree tells whether a file and a logged load
 * hold the same settings.
 */
#include "field_config.h"

#include "file_io.h"
#include "schedVeloParamIndex.h"
#include "secret.h"
#include "snapshot.h"

namespace camsched_tools {

const FieldConfig::Entry* FieldConfig::Answer(const std::string& name, int level) const {
    // Walks the tree in order because the name is compared with the library's own matching, which
    // a plain search for the key would not apply.
    for (const Entry& entry : tree)
        if (entry.first.thermalLevel == level && ZrVeloSched::SceneNamesMatch(entry.first.sceneName, name))
            return &entry;
    return nullptr;
}

void FieldConfig::AddLoggedSetting(const std::string& name, int level, bool enable, int durationMs, int id, int value) {
    known = true;
    // The first line of an entry creates it, and later lines for the same name and level add their
    // setting to it in log order.
    ZrVeloSched::xmlOutputInfo& out = tree[ZrVeloSched::xmlInputInfo{name, level}];
    out.enable = enable;
    out.durationMs = durationMs;
    out.isPowerHint = false;
    out.params.push_back(ZrVeloSched::OutputInfo{id, value});
}

bool LoadFieldConfig(const std::string& file, FieldConfig* config, std::string* why) {
    Secret input;
    Snapshot snapshot;
    if (!ReadInput(file, InputKind::Configuration, &input, why) ||
        !TakeSnapshot(input, DisplayName(file), &snapshot, why))
        return false;
    if (!snapshot.loaded) {
        *why = DisplayName(file) + ": the library does not load it: " + snapshot.refusal;
        return false;
    }
    *config = FieldConfig();
    // The target is filled only after the file has loaded, so a failure leaves the caller's
    // configuration as it was.
    config->known = true;
    config->source = DisplayName(file);
    config->tree = snapshot.tree;
    config->useKnown = true;
    config->use = snapshot.useSwitch;
    return true;
}

bool SameTree(const FieldConfig::Tree& a, const FieldConfig::Tree& b) {
    // A load logs no line for an entry without settings: both are compared without them.
    auto next = [](const FieldConfig::Tree& t, FieldConfig::Tree::const_iterator it) {
        while (it != t.end() && it->second.params.empty()) ++it;
        return it;
    };
    auto ia = next(a, a.begin()), ib = next(b, b.begin());
    for (; ia != a.end() && ib != b.end(); ia = next(a, ++ia), ib = next(b, ++ib)) {
        const auto &ka = ia->first, &kb = ib->first;
        const auto &va = ia->second, &vb = ib->second;
        // The power hint flag is left out of the comparison, since a tree read from a log has it
        // as false throughout.
        if (ka.sceneName != kb.sceneName || ka.thermalLevel != kb.thermalLevel || va.enable != vb.enable ||
            va.durationMs != vb.durationMs || va.params.size() != vb.params.size())
            return false;
        for (size_t i = 0; i < va.params.size(); ++i)
            if (va.params[i].id != vb.params[i].id || va.params[i].value != vb.params[i].value) return false;
    }
    // Both trees have to be used up; an entry with settings left over on one side makes them
    // different.
    return ia == a.end() && ib == b.end();
}

}  // namespace camsched_tools
