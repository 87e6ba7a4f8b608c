// What check prints: the load summary of a file, and the findings of every
// file in one of the output formats.
#ifndef CAMSCHED_TOOLS_CHECK_REPORT_H
#define CAMSCHED_TOOLS_CHECK_REPORT_H

#include <string>
#include <vector>

#include "json_shape.h"
#include "rules.h"
#include "secret.h"
#include "snapshot.h"

namespace camsched_tools {

// One file as check saw it.
struct CheckedInput {
    CheckedFile info;
    Snapshot snapshot;
    Secret plain;
};

// What the loader made of a file, on standard output.
void PrintSummary(const Snapshot& s);

struct ReportStyle {
    std::string format;  // text, json or sarif
    bool color = false;
    bool quiet = false;
    bool strict = false;
};

// findings of all inputs, in file order.
void PrintFindings(const std::vector<CheckedInput>& inputs, const std::vector<Finding>& findings, int status,
                   const ReportStyle& style);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CHECK_REPORT_H
