// The checks of a configuration: what the loader does with it that its
// author did not mean, found in a snapshot of the load.
#ifndef CAMSCHED_TOOLS_RULES_H
#define CAMSCHED_TOOLS_RULES_H

#include <string>
#include <vector>

#include "snapshot.h"

namespace camsched_tools {

enum class Severity { Error, Warning, Note };

struct Finding {
    int line = 0;  // 0: the file as a whole
    Severity severity = Severity::Warning;
    std::string rule;  // a stable name, for scripts
    std::string text;
};

const char* SeverityName(Severity s);

// Every finding, root causes first: errors, then warnings, then notes, each
// in line order; the same finding is given once.
std::vector<Finding> CheckSnapshot(const Snapshot& snapshot);

// Settings that are amounts of a resource (frequencies, bandwidths, limits):
// negative values mean nothing for them, and a hotter level should not ask
// for more of them.
bool IsResourceTag(const std::string& tag);

// Whether text is an optional sign and decimal digits (blanks around allowed).
bool IsPlainInteger(const std::string& text);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RULES_H
