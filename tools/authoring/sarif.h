// check's findings as a SARIF 2.1.0 log, the format code-review and CI
// systems read: one run of camsched-config, its rules from the catalogue
// with their help in the docs, each finding with its region and its fix.
#ifndef CAMSCHED_TOOLS_SARIF_H
#define CAMSCHED_TOOLS_SARIF_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "json_shape.h"
#include "rules.h"

namespace camsched_tools {

// docsUrl: where docs/config-format.md is published; each rule's help is
// that page at the rule's anchor.
nlohmann::json SarifLog(const std::vector<CheckedFile>& files, const std::vector<Finding>& findings, int status,
                        const std::string& toolVersion, const std::string& docsUrl);

// A path as a URI reference: percent-encoded, "file://" before an absolute one.
std::string PathUri(const std::string& path);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SARIF_H
