// The checks of a configuration: what the loader does with it that its
// author did not mean, found in a snapshot of the load, each at the bytes it
// is about and, where the intended text is certain, with the edit that
// mends it.
#ifndef CAMSCHED_TOOLS_RULES_H
#define CAMSCHED_TOOLS_RULES_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform.h"
#include "rule_catalog.h"
#include "snapshot.h"

namespace camsched_tools {

// Bytes of the text to replace.
struct Edit {
    size_t offset = 0;
    size_t length = 0;
    std::string text;
};

struct Finding {
    std::string file;  // set by whoever checks several files
    int line = 0;      // 0: the file as a whole
    int column = 0;    // 0: not known; columns count code points from 1
    int endLine = 0;   // where the offending text ends (exclusive column)
    int endColumn = 0;
    size_t offset = 0;  // the offending bytes, when column is known
    size_t length = 0;
    Severity severity = Severity::Warning;
    std::string rule;  // a stable id of the rule catalogue
    std::string text;
    std::string suggestion;  // "did you mean" this; empty: none
    std::vector<Edit> fix;   // empty: no certain fix
};

// Every finding, root causes first: errors, then warnings, then notes, each
// in line order; the same finding is given once. Severities are the
// catalogue's.
// platform, when given: the steps the device offers.
std::vector<Finding> CheckSnapshot(const Snapshot& snapshot, const Platform* platform = nullptr);

// Errors, warnings and notes first, each in line and column order.
void SortFindings(std::vector<Finding>* findings);

// Where offset stands, for a finding the rules of another unit make.
void Place(const Snapshot& s, size_t offset, size_t length, Finding* f);

// Settings that are amounts of a resource (frequencies, bandwidths, limits):
// negative values mean nothing for them, and a hotter level should not ask
// for more of them.
bool IsResourceTag(const std::string& tag);

// Whether text is an optional sign and decimal digits (blanks around allowed).
bool IsPlainInteger(const std::string& text);

// The number text stands for when that is certain: digits grouped by one
// kind of thousands separator ("2,092"), or followed by unit, the unit the
// configuration writes the value in ("350MHz"). Empty otherwise ("1.2GHz").
std::string CertainNumber(const std::string& text, const std::string& unit);

// The trimmed part of s.
std::string Trim(const std::string& s);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RULES_H
