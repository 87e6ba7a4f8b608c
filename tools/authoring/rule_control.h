// Which rules run and at what severity: the options, in the order given
// (--disable, --enable, --error, --warning), and the suppressions a
// reviewer can see in the file itself,
//   <!-- camsched-config: ignore RULE[, RULE...] -->
// on the line before the offending line or at its end.
#ifndef CAMSCHED_TOOLS_RULE_CONTROL_H
#define CAMSCHED_TOOLS_RULE_CONTROL_H

#include <string>
#include <string_view>
#include <vector>

#include "rules.h"
#include "source_map.h"

namespace camsched_tools {

enum class RuleSwitch { Disable, Enable, Error, Warning };

class RuleControl {
public:
    RuleControl();
    // False with why (naming the nearest rule) for an id of no rule.
    bool Set(RuleSwitch what, const std::string& id, std::string* why);
    bool Enabled(const std::string& id) const;
    // Drops the findings of rules that are off and gives the others the
    // severity they are set to.
    void Apply(std::vector<Finding>* findings) const;

private:
    struct State {
        std::string id;
        bool enabled;
        Severity severity;
    };
    std::vector<State> m_rules;
};

struct Suppression {
    int line = 0;    // of the comment
    int target = 0;  // the line it silences
    Span span;       // the comment
    std::vector<std::string> rules;
    std::vector<bool> used;
};

// The suppressions of a text. False with "FILE:LINE: ..." in why for a
// comment that starts as one but cannot be read.
bool ReadSuppressions(std::string_view text, const std::string& file, const SourceMap& map,
                      std::vector<Suppression>* out, std::string* why);

// Removes the findings a suppression silences, then adds a finding for
// each suppression that silenced nothing or names no rule.
void ApplySuppressions(const SourceMap& map, std::vector<Suppression>* suppressions, std::vector<Finding>* findings);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RULE_CONTROL_H
