/*
 * Prints the closing lines from the folded state alone, without walking the events again. Source
 * lines are given as label:line, the form the text output uses for steps, and the state dump comes
 * last under the time of the latest event.
 */
#include "summary.h"

#include <cstdio>
#include <string>

#include "dump.h"
#include "labels.h"

namespace camsched_tools {
namespace {

// Strips the padding in front of a clock text. The text must hold something other than spaces,
// since substr throws when the search finds nothing.
std::string Trimmed(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

}  // namespace

void PrintSummary(const Session& session, const ExpectationChecker* checker) {
    const SessionState& s = session.State();
    std::printf("\nsummary: requests sent %zu, refused %zu (events %zu, configurations %zu, releases %zu)\n", s.sent,
                s.refusedCount, s.events, s.configurations, s.releases);
    if (s.applied)
        std::printf("applied configuration: %s (sent at %s:%d)\n", FormatSettings(s.appliedCall).c_str(),
                    session.label.c_str(), s.appliedLine);
    else
        std::printf("applied configuration: %s\n", s.startUnknown ? "unknown (the log begins mid-session)" : "none");
    std::string boosts;
    // SessionState::Apply adds and erases a command in boosts and boostLines together, so at()
    // finds a line for each boost listed.
    for (const auto& b : s.boosts)
        boosts += (boosts.empty() ? "" : ", ") + std::to_string(b.first) + " (sent at " + session.label + ":" +
                  std::to_string(s.boostLines.at(b.first)) + ")";
    std::printf("active boosts: %s\n", boosts.empty() ? "none" : boosts.c_str());
    std::printf("order warnings: %zu\n", s.unexpectedWarnings);
    // A device's log shows neither the service's answer times nor the lock's.
    if (session.clock.kind == TimeKind::Virtual) {
        std::printf("waiting on the service: %llu ms; refused while it was down: %zu\n",
                    static_cast<unsigned long long>(s.serviceWaitMs), s.downRefusals);
        std::printf("the library's lock: held %llu ms by %zu calls; found taken by %zu, which waited %llu ms for it\n",
                    static_cast<unsigned long long>(s.lockHeldMs), s.lockedCalls, s.contended,
                    static_cast<unsigned long long>(s.lockWaitMs));
    }
    // Without a checker the line is left out, rather than printed with zero counts.
    if (checker) std::printf("expectations: %zu checked, %zu failed\n", checker->Checked(), checker->Failed());
    std::printf("state at the end (%s):\n%s", Trimmed(FormatClock(session.clock, s.timeMs)).c_str(),
                FormatDump(s, session.label, session.clock).c_str());
}

}  // namespace camsched_tools
