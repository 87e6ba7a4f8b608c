// A session read from a device's log: the events of its record (the same
// events a scenario's run records) and the host's calls behind them, as far
// as the library's lines tell them.
#ifndef CAMSCHED_TOOLS_FIELD_SESSION_H
#define CAMSCHED_TOOLS_FIELD_SESSION_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "device_clock.h"
#include "event.h"
#include "field_config.h"
#include "scenario.h"

namespace camsched_tools {

// The debug properties as DebugSettingParam read them before a configured
// enable, where its lines show them.
struct ReadProperties {
    bool shown = false;      // the call's lines begin with DebugSettingParam's or its temperature line
    bool logOn = false;      // vendor.debug.camera.sched.debug.log.enable read 1
    bool debugOn = false;    // vendor.debug.camera.sched.debug.enable read 1; the rest is read only then
    int level = -1;          // service.level
    int temperature = -1;    // temperature (-1: not set)
    int isPrint = -1;        // isprint
    std::string scene;       // service.scenemode, empty when not set
    std::string thirdParty;  // third.partyapp, empty when not set
};

// One call of the host, as its lines tell it.
struct FieldCall {
    StepKind what = StepKind::Init;      // Init, Enable, Disable or Escape
    bool eitherEnableOrDisable = false;  // refused before the library said which
    bool startInLog = true;              // its first line is in the log
    size_t line = 0;                     // the log line of its first line
    uint64_t timeMs = 0;

    bool sceneKnown = false;
    int32_t scene = 0;
    std::string key;  // the name the library looked the request up under
    bool appKnown = false;
    std::string app;
    bool durationKnown = false;  // the host's own duration
    int32_t durationMs = 0;
    ReadProperties properties;

    bool resultKnown = false;
    std::string result;  // "0", "-1", "true", "false"
    std::vector<VeloCall> calls;
    // Per call: its duration entry is the configured one, the host's own
    // duration (which would replace it) not being in the log.
    std::vector<bool> durationAssumed;
    int level = -1, correction = -1;  // the lookup's, when it shows them

    size_t event = 0;  // its Step event in the session's events
};

struct FieldSession {
    int number = 0;  // from 1, in the order the sessions begin in the log
    bool hasPid = false;
    int pid = 0;
    int follows = 0;  // the session of the same process before it, or 0
    size_t firstLine = 0, lastLine = 0;
    Clock clock;
    bool beginsWithLoad = false;
    int loads = 0, refusedLoads = 0;
    size_t libraryLines = 0;

    std::deque<Event> events;  // for a Session record, in order
    std::vector<FieldCall> calls;
    FieldConfig config;  // what filled its requests' settings
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIELD_SESSION_H
