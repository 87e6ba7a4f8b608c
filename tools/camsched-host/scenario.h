// The scenario language of camsched-host: one host action per line.
#ifndef CAMSCHED_TOOLS_SCENARIO_H
#define CAMSCHED_TOOLS_SCENARIO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace camsched_tools {

enum class StepKind {
    Init,
    Uninit,
    Use,
    Enable,
    Disable,
    Escape,
    SetProp,
    Refuse,
    Sleep,
    At,
    Every,
    Dump,
    Expect,
    Service,
    Temperature,
    Ramp,
    Join,
};

enum class ExpectKind { Result, VeloConfig, VeloEvent, VeloRelease, VeloNone, Level, Applied, Log, Warning };

enum class ServiceChange { Down, Up, Slow, RefuseNext };

// Which calls a "service refuse next" line counts.
enum class CallFilter { Any, Events, Configs, Releases };

// What an "expect" line asks for.
struct Expectation {
    ExpectKind kind = ExpectKind::Result;
    std::string result;                                 // Result: "-1", "0", "true", ...
    std::vector<std::pair<int32_t, int32_t>> settings;  // VeloConfig, in order
    bool contains = false;                              // VeloConfig: a subset, in any order
    int32_t command = 0;                                // VeloEvent
    int eventArg = 1;                                   // VeloEvent: 0 start, -1 end, 1 either
    int level = 0;                                      // Level
    std::string applied;                                // Applied: "none" or a scene name
    char priority = 'I';                                // Log: the logcat letter
    std::string text;                                   // Log: a part of the message; Warning: its name
};

struct Step {
    StepKind kind = StepKind::Init;
    int line = 0;
    std::string text;    // the line as written, without its comment
    std::string thread;  // the named host thread it runs on; empty: the scenario's own

    // Enable, Disable
    int32_t scene = 0;
    std::string sceneName;  // empty when the scene was given by number
    std::string app;
    int32_t durationMs = 0;

    uint32_t count = 0;    // Escape; Service RefuseNext: how many calls
    std::string propName;  // SetProp; an empty value unsets
    std::string propValue;
    int32_t code = 0;      // Refuse, Service RefuseNext
    uint32_t sleepMs = 0;  // Sleep; Service Slow: each call's time
    uint64_t atMs = 0;     // At: the clock's new reading
    uint32_t everyMs = 0;  // Every: the period, 0 stops the periodic escape
    Expectation expect;    // Expect

    ServiceChange service = ServiceChange::Up;  // Service
    CallFilter filter = CallFilter::Any;        // Service RefuseNext

    int32_t temperature = 0;  // Temperature; Ramp: where it starts
    int32_t rampTo = 0;       // Ramp
    uint32_t rampMs = 0, rampStepMs = 0;

    // Join: the thread lines it runs, in scenario order. A thread line: the
    // join that runs it.
    std::vector<size_t> threadSteps;
    size_t join = 0;

    // The warnings the "expect warning" lines right after this one allow.
    std::vector<std::string> allowedWarnings;
};

struct ScenarioError {
    int line = 0;
    std::string message;
};

// A "service refuse next" line without a code refuses with this one.
constexpr int32_t kDefaultRefusalCode = 1;

// Parses a whole scenario. Returns false when any line is bad, with every
// bad line in errors, in order; steps then holds the good lines.
bool ParseScenario(std::string_view text, std::vector<Step>* steps, std::vector<ScenarioError>* errors);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCENARIO_H
