/*
 * Writes a session's state as indented text, one fact after another, reading only the state it is
 * given. Parts that have not happened get a word of their own instead of a value, so each heading
 * is present whatever the state.
 */
#include "dump.h"

#include <cstdio>

#include "labels.h"

namespace camsched_tools {

std::string FormatDump(const SessionState& s, const std::string& label) {
    std::string out;
    auto line = [&out](const std::string& name, const std::string& value) { out += "  " + name + ": " + value + "\n"; };
    line("initialised", s.initialised ? "yes" : "no");
    line("use switch", !s.useKnown ? "unknown" : s.use ? "on" : "off");
    // A negative level means none has been worked out, so the correction is left out as well.
    if (s.level < 0)
        line("thermal level", "not worked out yet");
    else
        line("thermal level",
             std::to_string(s.level) + " (configuration entry of level " + std::to_string(s.correction) + ")");
    if (!s.applied) {
        line("applied", "none");
    } else {
        line("applied", s.appliedScene + " at level " + std::to_string(s.appliedLevel) + " (entry of level " +
                            std::to_string(s.appliedCorrection) + "), sent at " + label + ":" +
                            std::to_string(s.appliedLine) + " (" + FormatTime(s.appliedAtMs) + ")");
        // The settings are those of the request that was applied, in the order it sent them. Name
        // and number together fill a column of 44, and an id without a matching value shows 0.
        const VeloCall& c = s.appliedCall;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "    %-44s %d\n",
                          (TagNameOrNumber(c.ids[i]) + " (" + std::to_string(c.ids[i]) + ")").c_str(),
                          i < c.values.size() ? c.values[i] : 0);
            out += buf;
        }
    }
    if (s.boosts.empty()) {
        line("active boosts", "none");
    } else {
        std::string list;
        // The separator goes before every entry but the first, which is told by the list still
        // being empty.
        for (const auto& b : s.boosts)
            list += (list.empty() ? "" : ", ") + CommandName(b.first) + " since " + FormatTime(b.second);
        line("active boosts", list);
    }
    // The call, line and time of the last refusal are read only once one has been recorded.
    if (!s.refused)
        line("last refusal", "none");
    else
        line("last refusal", FormatCall(s.lastRefusal) + " at " + label + ":" + std::to_string(s.lastRefusalLine) +
                                 " (" + FormatTime(s.lastRefusalMs) + ")");
    return out;
}

}  // namespace camsched_tools
