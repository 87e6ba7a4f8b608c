/*
 * Watches the steps of a session and adds a warning event for a call that doesn't fit what is
 * applied or enabled. OnEvent passes each event with the session's state to WarningFor, which
 * picks at most one warning by the kind of step; OnEvent then marks it as allowed or not and adds
 * it to the same session. The state must still be the one from before the call when this happens.
 */
#include "order_warnings.h"

namespace camsched_tools {

const char kUninitWhileApplied[] = "uninit-while-applied";
const char kEscapeWithoutScene[] = "escape-without-scene";
const char kDisableWithoutEnable[] = "disable-without-enable";
const char kEnableWhileApplied[] = "enable-while-applied";

// The null ends the loop in IsWarningName, so a new name goes before it; without an entry here a
// scenario could not name the warning.
const char* const kWarningNames[] = {kUninitWhileApplied, kEscapeWithoutScene, kDisableWithoutEnable,
                                     kEnableWhileApplied, nullptr};

bool IsWarningName(const std::string& name) {
    for (const char* const* w = kWarningNames; *w; ++w)
        if (name == *w) return true;
    return false;
}

bool WarningFor(const SessionState& s, const Event& step, OrderWarning* w) {
    // Lets only steps through, which also keeps a warning that comes back to this listener from
    // drawing another one.
    if (step.kind != EventKind::Step) return false;
    switch (step.what) {
        case StepKind::Uninit:
            if (!s.applied) return false;
            w->name = kUninitWhileApplied;
            w->text =
                "uninit while the configuration of " + s.appliedScene + " is applied: the library releases nothing";
            return true;
        case StepKind::Enable:
            // Enabling the applied scene again draws nothing; with scene A applied, only a
            // configured scene other than A does.
            if (!step.configured || !s.applied || s.appliedScene == step.scene) return false;
            w->name = kEnableWhileApplied;
            w->text = "enable of " + step.scene + " while the configuration of " + s.appliedScene + " is applied";
            return true;
        case StepKind::Disable:
            if (!step.configured || s.enabled.count(step.scene)) return false;
            w->name = kDisableWithoutEnable;
            w->text = "disable of " + step.scene + ", which was not enabled: the library releases whatever is applied";
            return true;
        case StepKind::Escape:
            // Once, until the next configured enable.
            if (!s.enabled.empty() || s.escapeWarned) return false;
            w->name = kEscapeWithoutScene;
            w->text = "escape with no configured scene enabled: the library may re-apply the last configuration";
            return true;
        default:
            return false;
    }
}

void OrderWarnings::OnEvent(const Session& session, const Event& e) {
    OrderWarning w;
    if (!WarningFor(session.State(), e, &w)) return;
    Event warning = e;
    // The copy keeps the step's other fields, so the warning stays tied to the same place in the
    // scenario.
    warning.kind = EventKind::Warning;
    warning.warning = w.name;
    warning.text = w.text;
    warning.allowed = false;
    // A thread's line is checked by the expectations after the join that ran it.
    if (e.step < session.steps.size()) {
        const Step& step = session.steps[e.step];
        const Step& checked = step.thread.empty() ? step : session.steps[step.join];
        for (const std::string& allowed : checked.allowedWarnings)
            warning.allowed = warning.allowed || allowed == w.name;
    }
    // Added through the stored pointer because the session passed in is const.
    m_session->Add(std::move(warning));
}

}  // namespace camsched_tools
