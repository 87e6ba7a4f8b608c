/*
 * Turns the checked files and their findings into one JSON tree with a single run. SarifLog builds
 * the rule and artifact arrays first, then walks the findings and refers back to both arrays by
 * position, so the arrays must keep the order of the catalogue and of files. PathUri supplies both
 * the artifact's uri and the finding's, so the same path gives the same string in both places.
 */
#include "sarif.h"

#include <cstdio>
#include <cstring>

namespace camsched_tools {

using nlohmann::json;

namespace {

// SARIF's levels are the catalogue's severity names.
const char* Level(Severity s) { return SeverityName(s); }

}  // namespace

std::string PathUri(const std::string& path) {
    std::string out = !path.empty() && path[0] == '/' ? "file://" : "";
    for (const char c : path) {
        // Where char is signed, a byte such as 0xC3 would otherwise reach the format as a negative
        // int and print as FFFFFFC3.
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || std::strchr("-._~/", c)) {
            out += c;
        } else {
            // The percent sign, two hex digits and the terminating null fill the four bytes
            // exactly.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

json SarifLog(const std::vector<CheckedFile>& files, const std::vector<Finding>& findings, int status,
              const std::string& toolVersion, const std::string& docsUrl) {
    json rules = json::array();
    const std::vector<RuleInfo>& catalogue = Rules();
    for (const RuleInfo& r : catalogue)
        rules.push_back({{"id", r.id},
                         {"shortDescription", {{"text", r.summary}}},
                         {"fullDescription", {{"text", r.explanation}}},
                         {"help", {{"text", std::string(r.explanation) + " Example: " + r.example}}},
                         {"helpUri", docsUrl + "/config-format.md#" + r.id},
                         {"defaultConfiguration", {{"level", Level(r.severity)}, {"enabled", r.enabled}}}});
    json artifacts = json::array();
    for (const CheckedFile& f : files) artifacts.push_back({{"location", {{"uri", PathUri(f.file)}}}});
    // The first match wins, so a file listed twice resolves to its earlier artifact.
    const auto artifactIndex = [&](const std::string& file) {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].file == file) return static_cast<int>(i);
        return 0;
    };
    json results = json::array();
    for (const Finding& f : findings) {
        // A position in catalogue is also the position in rules, because the loop above adds one
        // rule per entry without skipping.
        int ruleIndex = 0;
        for (size_t i = 0; i < catalogue.size(); ++i)
            if (f.rule == catalogue[i].id) ruleIndex = static_cast<int>(i);
        json artifact{{"uri", PathUri(f.file)}, {"index", artifactIndex(f.file)}};
        json physical{{"artifactLocation", artifact}};
        // Without a positive line the result names only the file. With a line but no column it
        // marks the whole line, and the end of the region is left out.
        if (f.line > 0) {
            json region{{"startLine", f.line}};
            if (f.column > 0) {
                region["startColumn"] = f.column;
                region["endLine"] = f.endLine;
                region["endColumn"] = f.endColumn;
            }
            physical["region"] = region;
        }
        std::string text = f.text;
        if (!f.suggestion.empty()) text += " (did you mean '" + f.suggestion + "'?)";
        json result{{"ruleId", f.rule},
                    {"ruleIndex", ruleIndex},
                    {"level", Level(f.severity)},
                    {"message", {{"text", text}}},
                    {"locations", json::array({{{"physicalLocation", physical}}})}};
        // All edits of a finding form one fix on one artifact. They are placed by byte offset and
        // length, unlike the region above, whose columns count code points as columnKind declares.
        if (!f.fix.empty()) {
            json replacements = json::array();
            for (const Edit& e : f.fix)
                replacements.push_back({{"deletedRegion", {{"byteOffset", e.offset}, {"byteLength", e.length}}},
                                        {"insertedContent", {{"text", e.text}}}});
            result["fixes"] =
                json::array({{{"description",
                               {{"text", f.suggestion.empty() ? "replace the text" : "write '" + f.suggestion + "'"}}},
                              {"artifactChanges",
                               json::array({{{"artifactLocation", artifact}, {"replacements", replacements}}})}}});
        }
        results.push_back(result);
    }
    json driver{{"name", "camsched-config"},
                {"version", toolVersion},
                {"semanticVersion", toolVersion},
                {"informationUri", docsUrl + "/tools.md"},
                {"rules", rules}};
    // Only exitCode carries status; executionSuccessful is true whatever its value.
    json run{{"tool", {{"driver", driver}}},
             {"columnKind", "unicodeCodePoints"},
             {"artifacts", artifacts},
             {"invocations", json::array({{{"executionSuccessful", true}, {"exitCode", status}}})},
             {"results", results}};
    return json{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                {"version", "2.1.0"},
                {"runs", json::array({run})}};
}

}  // namespace camsched_tools
