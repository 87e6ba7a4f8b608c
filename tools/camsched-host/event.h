// One timed thing that happened in a session: the unit of its record.
#ifndef CAMSCHED_TOOLS_EVENT_H
#define CAMSCHED_TOOLS_EVENT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "scenario.h"
#include "velo_trace.h"

namespace camsched_tools {

enum class EventKind {
    Step,         // a scenario line (or a periodic escape) begins
    Log,          // a line written to liblog
    Velo,         // a call that reached the Velo service
    Result,       // what the entry function returned
    Level,        // the thermal level the library worked out changed
    UseSwitch,    // the use switch read after an init
    Warning,      // the host broke the order a camera host keeps
    IdleEscapes,  // periodic escapes that did nothing, counted rather than kept
    Service,      // the Velo service went down, came up, turned slow or got refusals to make
    Temperature,  // the host forced a temperature
    End,          // the scenario ran to its end
};

// Fields by kind of event, wider ones first within each part.
struct Event {
    uint64_t timeMs = 0;
    size_t step = 0;     // index of the scenario step it belongs to
    std::string thread;  // the named host thread it happened on; empty: the scenario's own
    EventKind kind = EventKind::Step;
    int line = 0;

    // Step
    std::string text;  // Step: its description; Warning: its message; Log: the message
    // Step: the call made (enable, disable, escape); Result: its values
    std::string scene;               // configured scene key: "backNormalPreview", "thirdPartyApp::app"
    StepKind what = StepKind::Init;  // what the step does; Escape for a periodic one
    int32_t sceneMode = 0;
    uint32_t count = 0;     // Step: an escape's count; IdleEscapes: how many
    bool periodic = false;  // an escape of "every"
    bool configured = false;

    // Log
    std::string tag;
    int priority = 0;

    VeloCall call;           // Velo
    uint32_t latencyMs = 0;  // Velo: how long the service took; Service: each call's time from now on

    // Result
    std::string result;  // "0", "-1", "true", "done"
    // Result of a call that takes the library's lock: when it was made, how
    // long it waited for the lock and how long it held it.
    uint64_t calledMs = 0, lockWaitMs = 0, lockHeldMs = 0;
    int value = 0;
    bool locking = false;

    bool down = false;        // Service: the service is down from now on
    bool use = false;         // UseSwitch
    bool allowed = false;     // Warning: an "expect warning" line allows it
    int32_t temperature = 0;  // Temperature

    int level = -1, correction = -1;  // Level

    std::string warning;  // Warning: its name
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_EVENT_H
