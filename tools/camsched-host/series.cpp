/*
 * Turns a finished session's recorded events into data series: intervals for scenes and boosts,
 * points for level, temperature and tag values, marks, and the host and service calls. One pass
 * over the events in recorded order does nearly all of it, with open intervals and the current
 * configuration held in local maps until a later event closes or replaces them. Results are
 * matched to the latest step on the same thread, and flow numbers tie a host call to the
 * configuration it sent and to the releases that follow. Only the applied spans come from the
 * session's state instead of its events.
 */
#include "series.h"

#include <algorithm>

#include "labels.h"
#include "schedVelo.h"
#include "schedVeloImpl.h"

namespace camsched_tools {
namespace {

// What a refusal refused, for its mark's name.
std::string RefusedWhat(const VeloCall& c) {
    if (c.isEvent) return "event " + CommandName(c.first);
    return c.IsRelease() ? "release" : "configuration";
}

// Other step kinds give an empty string, so a result following one yields a call with an empty
// name.
const char* CallName(StepKind what) {
    switch (what) {
        case StepKind::Init:
            return "InitializeFunc";
        case StepKind::Uninit:
            return "UnInitializeFunc";
        case StepKind::Use:
            return "IsUseVeloEnabledFunc";
        case StepKind::Enable:
            return "veloEnableFunc";
        case StepKind::Disable:
            return "veloDisableFunc";
        case StepKind::Escape:
            return "RealTimeDetectionEscapeFunc";
        default:
            return "";
    }
}

}  // namespace

std::string AppliedName(const AppliedSpan& span) {
    return span.scene + " (entry of level " + std::to_string(span.correction) + ")";
}

Series BuildSeries(const Session& session) {
    Series s;
    std::map<std::string, Slice> openScenes;
    std::map<int, Slice> openBoosts;
    std::map<int32_t, int> current;          // tags set by the applied configuration
    std::map<std::string, Event> steps;      // by thread
    std::map<std::string, int> pendingFlow;  // by thread: a flow its running call started
    int flow = 0, nextFlow = 0;              // the applied configuration's flow
    bool releasing = false;                  // the first of a release pair went out
    for (const Event& e : session.Events()) {
        // The latest event time is kept as the end of the series, because it later closes whatever
        // is still open.
        if (e.timeMs > s.endMs) s.endMs = e.timeMs;
        if (!e.thread.empty() && std::find(s.threads.begin(), s.threads.end(), e.thread) == s.threads.end())
            s.threads.push_back(e.thread);
        // A thread with no step yet gets a default event here. Map references survive later
        // insertions, so this one stays valid through the switch.
        const Event& step = steps[e.thread];
        switch (e.kind) {
            case EventKind::Step:
                steps[e.thread] = e;
                // Zero means no flow. Without this reset, a call that sends no configuration would
                // carry the flow of the thread's previous call.
                pendingFlow[e.thread] = 0;
                break;
            case EventKind::Result: {
                // Enabling a scene that is already open keeps the first start and line. An enable
                // with a nonzero result opens nothing.
                if (step.configured && step.what == StepKind::Enable && e.value == 0 && !openScenes.count(step.scene))
                    openScenes[step.scene] = Slice{step.scene, e.timeMs, e.timeMs, step.line};
                // The result value is not consulted here: a disable closes the open scene whatever
                // it returned, and one without an open scene adds no slice.
                if (step.configured && step.what == StepKind::Disable) {
                    const auto it = openScenes.find(step.scene);
                    if (it != openScenes.end()) {
                        it->second.endMs = e.timeMs;
                        s.scenes.push_back(it->second);
                        openScenes.erase(it);
                    }
                }
                // A periodic escape gets a mark only when its result is nonzero, while one that is
                // not periodic is marked every time.
                if (step.what == StepKind::Escape && (e.value != 0 || !step.periodic))
                    s.marks.push_back(Mark{Mark::Escape, e.timeMs, step.line,
                                           "escape " + std::to_string(step.count) + " => " + e.result, e.thread});
                HostCall call;
                call.thread = e.thread;
                call.name = std::string(CallName(step.what)) +
                            (step.what == StepKind::Enable || step.what == StepKind::Disable
                                 ? " " + (step.scene.empty() ? std::to_string(step.sceneMode) : step.scene)
                             : step.what == StepKind::Escape ? " " + std::to_string(step.count)
                                                             : "");
                call.result = e.result;
                call.startMs = e.locking ? e.calledMs : step.timeMs;
                call.endMs = e.timeMs;
                call.line = step.line;
                call.locking = e.locking;
                call.lockWaitMs = e.lockWaitMs;
                call.lockHeldMs = e.lockHeldMs;
                // Set if an accepted configuration went out on this thread between the step and
                // this result.
                call.flow = pendingFlow[e.thread];
                s.calls.push_back(call);
                break;
            }
            case EventKind::Level:
                s.level.push_back(Point{e.timeMs, true, e.level});
                // The first level is the starting point, not a change, so it gets no mark.
                if (s.level.size() > 1)
                    s.marks.push_back(
                        Mark{Mark::LevelChange, e.timeMs, e.line, "level " + std::to_string(e.level), e.thread});
                break;
            case EventKind::Temperature:
                s.temperature.push_back(Point{e.timeMs, true, e.temperature});
                break;
            case EventKind::Warning: {
                Mark m{Mark::Warning, e.timeMs, e.line, e.warning, e.thread};
                m.allowed = e.allowed;
                s.marks.push_back(m);
                break;
            }
            case EventKind::Service:
                s.marks.push_back(Mark{Mark::Service, e.timeMs, e.line, e.text, e.thread});
                break;
            case EventKind::Velo: {
                const VeloCall& c = e.call;
                // The event is stamped when the call ends, so its start is found by subtracting
                // the latency. The minimum keeps the unsigned subtraction from wrapping: an end of
                // 120 with latency 50 starts at 70, an end of 30 with latency 50 starts at 0.
                ServiceCall sc{e.thread, c, e.timeMs - std::min<uint64_t>(e.latencyMs, e.timeMs), e.timeMs, e.line};
                // A refused call is listed and marked, then leaves the switch before it can touch
                // boosts, tags or the current flow.
                if (!c.Accepted()) {
                    Mark m{Mark::Refusal, e.timeMs, e.line, "refused: " + RefusedWhat(c), e.thread};
                    m.code = c.result;
                    s.marks.push_back(m);
                    // A refused release pair still belongs to what it tried to release.
                    if (c.IsRelease()) sc.flow = flow;
                    releasing = false;
                    s.service.push_back(sc);
                    break;
                }
                if (c.isEvent) {
                    s.service.push_back(sc);
                    // Only an event with exactly one id can open or close a boost; a repeated
                    // start keeps the first, and any other id ends it.
                    if (c.ids.size() != 1) break;
                    if (c.ids[0] == ZrVeloSched::kBoostStart && !openBoosts.count(c.first)) {
                        openBoosts[c.first] = Slice{CommandName(c.first), e.timeMs, e.timeMs, e.line};
                    } else if (c.ids[0] != ZrVeloSched::kBoostStart) {
                        const auto it = openBoosts.find(c.first);
                        if (it != openBoosts.end()) {
                            it->second.endMs = e.timeMs;
                            s.boosts.push_back(it->second);
                            openBoosts.erase(it);
                        }
                    }
                } else if (c.IsRelease()) {
                    // With flow 3 and releasing false, the first release carries flow 3 and sets
                    // releasing; the second also carries 3, is marked as its end and resets the
                    // flow to 0.
                    sc.flow = flow;
                    // The second of the pair ends the configuration's flow.
                    sc.flowEnd = releasing && flow != 0;
                    if (sc.flowEnd) flow = 0;
                    releasing = !releasing;
                    s.service.push_back(sc);
                    // Clearing the current tags afterwards means the second release of a pair adds
                    // no further unset points.
                    for (const auto& kv : current) s.tags[kv.first].push_back(Point{e.timeMs, false, 0});
                    current.clear();
                } else {
                    // Counting up first makes 1 the lowest flow, leaving 0 free to mean none.
                    flow = ++nextFlow;
                    sc.flow = flow;
                    pendingFlow[e.thread] = flow;
                    s.service.push_back(sc);
                    std::map<int32_t, int> next;
                    // Ids without a matching value are ignored, and a repeated id keeps its last
                    // value.
                    for (size_t i = 0; i < c.ids.size() && i < c.values.size(); ++i)
                        if (c.ids[i] != ZrVeloSched::kTagDuration) next[c.ids[i]] = c.values[i];
                    // A configuration replaces the previous one entirely. Going from A=1, B=2 to
                    // B=3, C=4 adds an unset point for A and set points for B and C; an unchanged
                    // value gets a point too.
                    for (const auto& kv : current)
                        if (!next.count(kv.first)) s.tags[kv.first].push_back(Point{e.timeMs, false, 0});
                    for (const auto& kv : next) s.tags[kv.first].push_back(Point{e.timeMs, true, kv.second});
                    current = next;
                }
                break;
            }
            // These add no series entry, but their times and threads were already counted above.
            case EventKind::Log:
            case EventKind::IdleEscapes:
            case EventKind::UseSwitch:
            case EventKind::End:
                break;
        }
    }
    // Scenes never disabled run to the end of the series. They are appended after the closed ones,
    // so the list is not ordered by start time.
    for (auto& kv : openScenes) {
        kv.second.endMs = s.endMs;
        s.scenes.push_back(kv.second);
    }
    for (auto& kv : openBoosts) {
        kv.second.endMs = s.endMs;
        s.boosts.push_back(kv.second);
    }
    for (const AppliedSpan& span : session.State().appliedHistory)
        s.applied.push_back(Slice{AppliedName(span), span.fromMs, span.open ? s.endMs : span.toMs, span.line});
    return s;
}

}  // namespace camsched_tools
