#include "series.h"

#include "labels.h"
#include "schedVelo.h"
#include "schedVeloImpl.h"

namespace camsched_tools {

Series BuildSeries(const Session& session) {
    Series s;
    std::map<std::string, Slice> openScenes;
    std::map<int, Slice> openBoosts;
    std::map<int32_t, int> current;  // tags set by the applied configuration
    Event step;
    for (const Event& e : session.Events()) {
        if (e.timeMs > s.endMs) s.endMs = e.timeMs;
        // What a device's log does not tell is marked where it was missed, never filled in.
        if (e.kind == EventKind::Start && !e.known)
            s.marks.push_back(Mark{Mark::NotInLog, e.timeMs, e.line, "what was applied before the log began"});
        else if (!e.unknown.empty() && e.kind != EventKind::Log)
            s.marks.push_back(Mark{Mark::NotInLog, e.timeMs, e.line, e.unknown});
        switch (e.kind) {
            case EventKind::Step:
                step = e;
                break;
            case EventKind::Result:
                if (step.configured && step.what == StepKind::Enable && e.value == 0 && !openScenes.count(step.scene))
                    openScenes[step.scene] = Slice{step.scene, e.timeMs, e.timeMs, step.line};
                if (step.configured && step.what == StepKind::Disable) {
                    const auto it = openScenes.find(step.scene);
                    if (it != openScenes.end()) {
                        it->second.endMs = e.timeMs;
                        s.scenes.push_back(it->second);
                        openScenes.erase(it);
                    }
                }
                if (step.what == StepKind::Escape && (e.value != 0 || !step.periodic))
                    s.marks.push_back(Mark{Mark::Escape, e.timeMs, step.line,
                                           "escape " + std::to_string(step.count) + " => " + e.result});
                break;
            case EventKind::Level:
                s.level.push_back(Point{e.timeMs, true, e.level});
                if (s.level.size() > 1)
                    s.marks.push_back(Mark{Mark::LevelChange, e.timeMs, e.line, "level " + std::to_string(e.level)});
                break;
            case EventKind::Warning:
                s.marks.push_back(Mark{Mark::Warning, e.timeMs, e.line, e.warning});
                break;
            case EventKind::Velo: {
                const VeloCall& c = e.call;
                if (!c.Accepted()) {
                    s.marks.push_back(Mark{Mark::Refusal, e.timeMs, e.line, FormatCall(c)});
                    break;
                }
                if (c.isEvent) {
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
                    for (const auto& kv : current) s.tags[kv.first].push_back(Point{e.timeMs, false, 0});
                    current.clear();
                } else {
                    std::map<int32_t, int> next;
                    for (size_t i = 0; i < c.ids.size() && i < c.values.size(); ++i)
                        if (c.ids[i] != ZrVeloSched::kTagDuration) next[c.ids[i]] = c.values[i];
                    for (const auto& kv : current)
                        if (!next.count(kv.first)) s.tags[kv.first].push_back(Point{e.timeMs, false, 0});
                    for (const auto& kv : next) s.tags[kv.first].push_back(Point{e.timeMs, true, kv.second});
                    current = next;
                }
                break;
            }
            case EventKind::Start:
                // A configuration the session begins with, carried from before.
                if (e.known && !e.call.ids.empty()) {
                    for (size_t i = 0; i < e.call.ids.size() && i < e.call.values.size(); ++i)
                        if (e.call.ids[i] != ZrVeloSched::kTagDuration) current[e.call.ids[i]] = e.call.values[i];
                    for (const auto& kv : current) s.tags[kv.first].push_back(Point{e.timeMs, true, kv.second});
                }
                break;
            case EventKind::Log:
            case EventKind::IdleEscapes:
            case EventKind::UseSwitch:
            case EventKind::End:
            case EventKind::Unknown:
                break;
        }
    }
    for (auto& kv : openScenes) {
        kv.second.endMs = s.endMs;
        s.scenes.push_back(kv.second);
    }
    for (auto& kv : openBoosts) {
        kv.second.endMs = s.endMs;
        s.boosts.push_back(kv.second);
    }
    return s;
}

}  // namespace camsched_tools
