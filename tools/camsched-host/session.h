// The record of one scenario run: every timed thing that happened, in order.
// The text output, the expectations, dump, the trace and the timeline are
// views over it.
#ifndef CAMSCHED_TOOLS_SESSION_H
#define CAMSCHED_TOOLS_SESSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "scenario.h"
#include "velo_trace.h"

namespace camsched_tools {

enum class EventKind {
    Step,       // a scenario line (or a periodic escape) begins
    Log,        // a line written to liblog
    Velo,       // a call that reached the Velo service
    Result,     // what the entry function returned
    Level,      // the thermal level the library worked out changed
    UseSwitch,  // the use switch read after an init
    Warning,    // the host broke the order a camera host keeps
    End,        // the scenario ran to its end
};

struct Event {
    EventKind kind = EventKind::Step;
    uint64_t timeMs = 0;
    int line = 0;
    size_t step = 0;  // index of the scenario step it belongs to

    // Step
    StepKind what = StepKind::Init;  // what the step does; Escape for a periodic one
    bool periodic = false;           // an escape of "every"
    std::string text;                // Step: its description; Warning: its message; Log: the message
    // Step: the call made (enable, disable, escape); Result: its values
    std::string scene;  // configured scene key: "backNormalPreview", "thirdPartyApp::app"
    bool configured = false;
    int32_t sceneMode = 0;
    uint32_t count = 0;

    // Log
    int priority = 0;
    std::string tag;

    VeloCall call;  // Velo

    // Result
    std::string result;  // "0", "-1", "true", "done"
    int value = 0;

    int level = -1, correction = -1;  // Level
    bool use = false;                 // UseSwitch

    std::string warning;   // Warning: its name
    bool allowed = false;  // Warning: an "expect warning" line allows it
};

class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void OnEvent(const struct Session& session, const Event& event) = 0;
};

struct Session {
    std::string label;  // the scenario as named on the command line
    std::vector<Step> steps;
    std::vector<Event> events;
    std::vector<SessionListener*> listeners;

    void Add(Event e) {
        events.push_back(std::move(e));
        for (SessionListener* l : listeners) l->OnEvent(*this, events.back());
    }
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SESSION_H
