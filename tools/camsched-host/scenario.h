// The scenario language of camsched-host: one host action per line.
#ifndef CAMSCHED_TOOLS_SCENARIO_H
#define CAMSCHED_TOOLS_SCENARIO_H

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace camsched_tools {

enum class StepKind { Init, Uninit, Use, Enable, Disable, Escape, SetProp, Refuse, Sleep };

struct Step {
    StepKind kind = StepKind::Init;
    int line = 0;
    std::string text;  // the line as written, without its comment

    // Enable, Disable
    int32_t scene = 0;
    std::string sceneName;  // empty when the scene was given by number
    std::string app;
    int32_t durationMs = 0;

    uint32_t count = 0;  // Escape
    std::string propName;   // SetProp; an empty value unsets
    std::string propValue;
    int32_t code = 0;       // Refuse
    uint32_t sleepMs = 0;   // Sleep
};

struct ScenarioError {
    int line = 0;
    std::string message;
};

// Parses a whole scenario. Returns false at the first bad line, with error
// telling which and why; steps then holds the lines before it.
bool ParseScenario(std::istream& in, std::vector<Step>* steps, ScenarioError* error);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCENARIO_H
