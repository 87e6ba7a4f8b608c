// What a run of scenarios comes to, for a CI system: JUnit XML and TAP, one
// test case per scenario and per expectation.
#ifndef CAMSCHED_TOOLS_REPORTS_H
#define CAMSCHED_TOOLS_REPORTS_H

#include <string>
#include <vector>

#include "expectations.h"

namespace camsched_tools {

struct ScenarioReport {
    std::string label;  // the scenario as named on the command line
    int status = 0;     // its exit status
    // Every line ran and no init failed unchecked; otherwise why not.
    bool ran = false;
    std::string trouble;
    std::vector<CheckedExpectation> expectations;
    size_t warnings = 0;  // order warnings no expectation allowed
};

std::string JunitXml(const std::vector<ScenarioReport>& reports);
std::string TapText(const std::vector<ScenarioReport>& reports);

// A report as one JSON document and back, to hand it from the process that
// ran the scenario; false for a document that is not one.
std::string ReportJson(const ScenarioReport& report);
bool ReportFromJson(const std::string& text, ScenarioReport* report);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_REPORTS_H
