// What reached the stand-in Velo service, copied out of the observer call,
// and the state a host can infer from it.
#ifndef CAMSCHED_TOOLS_VELO_TRACE_H
#define CAMSCHED_TOOLS_VELO_TRACE_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct VeloHostCall;

namespace camsched_tools {

struct VeloCall {
    bool isEvent = false;
    int first = 0;            // command id of an event, type of a configuration
    std::vector<int> ids;     // event: its integers; configuration: tag ids
    std::vector<int> values;  // configuration only
    int result = 0;

    bool Accepted() const { return result == 0; }
    // One of the two fixed requests that end an applied configuration.
    bool IsRelease() const;
};

VeloCall CopyCall(const VeloHostCall& call);

// "event 4420 [0] -> accepted", "config 98=0 6=1804800 -> refused (5)".
std::string FormatCall(const VeloCall& call);

// The settings of a configuration request, "98=0 6=1804800 ...".
std::string FormatSettings(const VeloCall& call);

// Follows the calls a host observed and keeps what is in force now.
class VeloTracker {
public:
    // where: a label for the call's origin, kept with what it applied.
    void Add(const VeloCall& call, const std::string& where);

    size_t Sent() const { return m_sent; }
    size_t Refused() const { return m_refused; }
    size_t Events() const { return m_events; }
    size_t Configurations() const { return m_configurations; }
    size_t Releases() const { return m_releases; }

    // The last accepted configuration request not followed by an accepted release.
    bool HasApplied() const { return m_hasApplied; }
    const VeloCall& Applied() const { return m_applied; }
    const std::string& AppliedWhere() const { return m_appliedWhere; }

    // Boost commands started (accepted with 0) and not ended since, by id.
    const std::map<int, std::string>& ActiveBoosts() const { return m_boosts; }

private:
    size_t m_sent = 0;
    size_t m_refused = 0;
    size_t m_events = 0;
    size_t m_configurations = 0;
    size_t m_releases = 0;
    bool m_hasApplied = false;
    VeloCall m_applied;
    std::string m_appliedWhere;
    std::map<int, std::string> m_boosts;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_VELO_TRACE_H
