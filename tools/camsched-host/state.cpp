#include "state.h"

#include "order_warnings.h"
#include "schedVeloImpl.h"

namespace camsched_tools {

void SessionState::Apply(const Event& e) {
    timeMs = e.timeMs;
    switch (e.kind) {
        case EventKind::Step:
            m_step = e;
            if (e.configured) lastConfiguredScene = e.scene;
            if (e.configured && e.what == StepKind::Enable) escapeWarned = false;
            break;
        case EventKind::Result:
            if (m_step.what == StepKind::Init) initialised = e.value == 0;
            if (m_step.what == StepKind::Uninit) initialised = false;
            if (m_step.configured && m_step.what == StepKind::Enable) enabled.insert(m_step.scene);
            if (m_step.configured && m_step.what == StepKind::Disable) enabled.erase(m_step.scene);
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
            if (!c.Accepted()) {
                ++refusedCount;
                refused = true;
                lastRefusal = c;
                lastRefusalMs = e.timeMs;
                lastRefusalLine = e.line;
            }
            if (c.isEvent) {
                ++events;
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
                if (c.Accepted()) applied = false;
            } else {
                ++configurations;
                if (c.Accepted()) {
                    applied = true;
                    appliedScene = lastConfiguredScene;
                    appliedLevel = level;
                    appliedCorrection = correction;
                    appliedCall = c;
                    appliedAtMs = e.timeMs;
                    appliedLine = e.line;
                }
            }
            break;
        }
        case EventKind::Warning:
            if (!e.allowed) ++unexpectedWarnings;
            if (e.warning == kEscapeWithoutScene) escapeWarned = true;
            break;
        case EventKind::Log:
        case EventKind::IdleEscapes:
        case EventKind::End:
            break;
    }
}

}  // namespace camsched_tools
