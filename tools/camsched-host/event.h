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
    End,          // the scenario ran to its end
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
    uint32_t count = 0;  // Step: an escape's count; IdleEscapes: how many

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

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_EVENT_H
