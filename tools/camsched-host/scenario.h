// The scenario language of camsched-host: one host action per line.
#ifndef CAMSCHED_TOOLS_SCENARIO_H
#define CAMSCHED_TOOLS_SCENARIO_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace camsched_tools {

// The latest time a scenario's clock reaches: a week, so that a device's log
// replayed on the desk keeps its own times.
constexpr uint64_t kMaxScenarioClockMs = 7ull * 24 * 3600 * 1000;

enum class StepKind { Init, Uninit, Use, Enable, Disable, Escape, SetProp, Refuse, Sleep, At, Every, Dump, Expect };

enum class ExpectKind { Result, VeloConfig, VeloEvent, VeloRelease, VeloNone, Level, Applied, Log, Warning };

// What an "expect" line asks for.
struct Expectation {
    ExpectKind kind = ExpectKind::Result;
    std::string result;                                 // Result: "-1", "0", "true", ...
    std::vector<std::pair<int32_t, int32_t>> settings;  // VeloConfig, in order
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
    std::string text;  // the line as written, without its comment

    // Enable, Disable
    int32_t scene = 0;
    std::string sceneName;  // empty when the scene was given by number
    std::string app;
    int32_t durationMs = 0;

    uint32_t count = 0;    // Escape
    std::string propName;  // SetProp; an empty value unsets
    std::string propValue;
    int32_t code = 0;      // Refuse: the answer queued, 0 for an "accept" line
    uint32_t sleepMs = 0;  // Sleep
    uint64_t atMs = 0;     // At: the clock's new reading
    uint32_t everyMs = 0;  // Every: the period, 0 stops the periodic escape
    Expectation expect;    // Expect

    // The warnings the "expect warning" lines right after this one allow.
    std::vector<std::string> allowedWarnings;
};

struct ScenarioError {
    int line = 0;
    std::string message;
};

// Parses a whole scenario. Returns false at the first bad line, with error
// telling which and why; steps then holds the lines before it.
bool ParseScenario(std::string_view text, std::vector<Step>* steps, ScenarioError* error);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCENARIO_H
