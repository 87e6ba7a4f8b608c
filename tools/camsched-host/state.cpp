/*
 * Folds one event at a time into counters, flags and spans. The latest step of each thread is
 * kept, because a result only says that a call ended and the step tells which call it was. An
 * accepted configuration request opens a span in appliedHistory and the next accepted request or
 * release closes it, so only the last span can be open.
 */
#include "state.h"

#include <lumenperf_host.h>

#include "order_warnings.h"
#include "schedVeloImpl.h"

namespace camsched_tools {

// A thread without a step yet gets one shared default event, so callers need no test for a missing
// one.
const Event& SessionState::StepOf(const std::string& thread) const {
    static const Event none;
    const auto it = m_steps.find(thread);
    return it == m_steps.end() ? none : it->second;
}

void SessionState::Apply(const Event& e) {
    // An event stamped earlier than the latest one leaves the time where it is.
    if (e.timeMs > timeMs) timeMs = e.timeMs;
    const Event& step = StepOf(e.thread);
    switch (e.kind) {
        case EventKind::Step:
            m_steps[e.thread] = e;
            if (e.configured) lastConfiguredScene = e.scene;
            if (e.configured && e.what == StepKind::Enable) escapeWarned = false;
            break;
        case EventKind::Result:
            if (step.what == StepKind::Init) initialised = e.value == 0;
            if (step.what == StepKind::Uninit) initialised = false;
            if (step.configured && step.what == StepKind::Enable) enabled.insert(step.scene);
            if (step.configured && step.what == StepKind::Disable) enabled.erase(step.scene);
            if (e.locking) {
                ++lockedCalls;
                lockWaitMs += e.lockWaitMs;
                lockHeldMs += e.lockHeldMs;
                if (e.lockWaitMs > 0) ++contended;
            }
            break;
        case EventKind::Service:
            serviceDown = e.down;
            serviceSlowMs = e.latencyMs;
            break;
        case EventKind::Temperature:
            temperature = e.temperature;
            break;
        case EventKind::UseSwitch:
            useKnown = true;
            use = e.use;
            break;
        case EventKind::Level:
            level = e.level;
            correction = e.correction;
            break;
        case EventKind::Velo: {
            const VeloCall& c = e.call;
            ++sent;
            serviceWaitMs += e.latencyMs;
            if (c.result == VELO_HOST_SERVICE_DOWN && serviceDown) ++downRefusals;
            if (!c.Accepted()) {
                ++refusedCount;
                refused = true;
                lastRefusal = c;
                lastRefusalMs = e.timeMs;
                lastRefusalLine = e.line;
            }
            if (c.isEvent) {
                ++events;
                // Both boost maps change together, so a key in one has its line in the other.
                if (c.Accepted() && c.ids.size() == 1) {
                    if (c.ids[0] == ZrVeloSched::kBoostStart) {
                        boosts[c.first] = e.timeMs;
                        boostLines[c.first] = e.line;
                    } else {
                        boosts.erase(c.first);
                        boostLines.erase(c.first);
                    }
                }
            } else if (c.IsRelease()) {
                ++releases;
                // applied is true only while the last span is open, which is why back() is there
                // to close. A release accepted with nothing applied is just counted.
                if (c.Accepted() && applied) {
                    applied = false;
                    appliedHistory.back().toMs = e.timeMs;
                    appliedHistory.back().open = false;
                }
            } else {
                ++configurations;
                if (c.Accepted()) {
                    applied = true;
                    // The name comes from the last configured step of whichever thread, and the
                    // level from the last Level event, so both must be folded before the call.
                    appliedScene = lastConfiguredScene;
                    appliedLevel = level;
                    appliedCorrection = correction;
                    appliedCall = c;
                    appliedAtMs = e.timeMs;
                    appliedLine = e.line;
                    if (!appliedHistory.empty() && appliedHistory.back().open) {
                        appliedHistory.back().toMs = e.timeMs;
                        appliedHistory.back().open = false;
                    }
                    appliedHistory.push_back(
                        AppliedSpan{appliedScene, level, correction, e.timeMs, e.timeMs, true, e.line});
                }
            }
            break;
        }
        case EventKind::Warning:
            if (!e.allowed) ++unexpectedWarnings;
            if (e.warning == kEscapeWithoutScene) escapeWarned = true;
            break;
        case EventKind::IdleEscapes:
            // Escapes that did nothing still took the lock, for no time.
            lockedCalls += e.count;
            break;
        case EventKind::Log:
        case EventKind::End:
            break;
    }
    // An open span is stretched after every event: applied at 100 and followed by an event at 250,
    // it reads 100 to 250 and stays open.
    if (!appliedHistory.empty() && appliedHistory.back().open) appliedHistory.back().toMs = timeMs;
}

}  // namespace camsched_tools
