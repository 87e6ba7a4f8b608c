// Every rule check knows: its id, the severity its consequence earns, and
// what --explain, the SARIF rules and the docs say of it. One table; the
// rules, the options that control them and every output read it.
#ifndef CAMSCHED_TOOLS_RULE_CATALOG_H
#define CAMSCHED_TOOLS_RULE_CATALOG_H

#include <string>
#include <vector>

namespace camsched_tools {

// Error: the device does something other than the text says, or never can.
// Warning: it does what the text says, very likely not what was meant.
// Note: information.
enum class Severity { Error, Warning, Note };

const char* SeverityName(Severity s);

struct RuleInfo {
    const char* id;
    Severity severity;
    bool enabled;         // off by default: only --enable, --error or --warning turns it on
    const char* summary;  // one line
    const char* explanation;
    const char* example;  // a line of a configuration that draws it
};

const std::vector<RuleInfo>& Rules();

// The rule of that id, or null.
const RuleInfo* FindRule(const std::string& id);

std::vector<std::string> RuleIds();

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RULE_CATALOG_H
