// camsched-config check: runs the library's own loader over configurations
// and tells their authors what the loader made of them, as a build can gate
// on: findings by consequence, controlled rule by rule, in text, JSON or
// SARIF, with the fixes that are certain.
#ifndef CAMSCHED_TOOLS_CHECK_COMMAND_H
#define CAMSCHED_TOOLS_CHECK_COMMAND_H

#include <string>
#include <utility>
#include <vector>

#include "rule_control.h"

namespace camsched_tools {

struct CheckOptions {
    std::vector<std::string> files;  // "-": standard input
    bool verbose = false;
    bool strict = false;
    bool quiet = false;
    std::string format = "text";  // text, json or sarif
    std::string color = "auto";
    std::vector<std::pair<RuleSwitch, std::string>> switches;  // in the order given
    std::string platform;                                      // a platform description
    bool fix = false;
    bool dryRun = false;
    std::string output;  // where --fix writes; empty: over the file
};

// 0: no errors (and with strict no warnings), 1: findings that fail, 2: the
// check itself could not run.
int RunCheck(const CheckOptions& options);

// --explain RULE: 0, or 2 for a rule that does not exist.
int ExplainCheckRule(const std::string& id);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CHECK_COMMAND_H
