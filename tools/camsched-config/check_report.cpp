/*
 * Prints the load summary of a snapshot on standard output, and the findings either as one JSON or
 * SARIF document there or as rendered text on standard error. PrintSummary walks the tree once and
 * relies on the entries of a scene lying next to each other. PrintFindings receives the findings
 * of all inputs in one list and sorts them to their inputs by file name. The exit status is worked
 * out by the caller; the two document formats carry it, the text does not.
 */
#include "check_report.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "facts.h"
#include "json_text.h"
#include "sarif.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "tag_names.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

std::string Settings(const xmlOutputInfo& out) {
    std::string s;
    for (const auto& p : out.params) s += (s.empty() ? "" : " ") + TagNameOrLabel(p.id) + "=" + std::to_string(p.value);
    return s.empty() ? "(no settings)" : s;
}

// Each item reads asked:answered. "2:0" says that a request at level 2 is served by the entry for
// level 0, and "2:-" that none was found. A scene without a row gets a dash at every level.
void PrintAnswers(const Snapshot& s, const std::string& name) {
    const auto row = s.answers.find(name);
    std::string text;
    for (int level = 0; level < kLevels; ++level) {
        const Answer* a = row == s.answers.end() ? nullptr : &row->second[static_cast<size_t>(level)];
        text += " " + std::to_string(level) + ":" + (a && a->found ? std::to_string(a->level) : "-");
    }
    std::printf("    requests at levels 0-%d use level%s\n", kLevels - 1, text.c_str());
}

}  // namespace

void PrintSummary(const Snapshot& s) {
    std::printf("use switch: %s\n",
                s.useSwitch ? "1 (configured settings on)" : "off (the host is told not to use them)");
    const Node* t = s.NodeAt(s.FirstRootChild(ZrVeloSched::kElementTemperature));
    // A temperature element without entries is reported like a missing one.
    if (!t || !s.temperatureEntries) {
        std::printf("temperature table: none\n");
    } else {
        std::printf("temperature table (line %d): %s, %zu value(s)\n", t->line,
                    s.temperatureEnabled ? "enabled" : "disabled", s.temperatureLevels.size());
        for (const auto& kv : s.temperatureLevels) std::printf("  temperature %d -> level %d\n", kv.first, kv.second);
    }
    std::set<std::string> names;
    for (const auto& kv : s.tree) names.insert(kv.first.sceneName);
    std::printf("scenes: %zu name(s), %zu entr%s\n", names.size(), s.tree.size(), s.tree.size() == 1 ? "y" : "ies");
    std::string current;
    // Holds the first entry of the current scene. Its duration and enable state go on the scene's
    // heading, and the level lines repeat them only where they differ: after a heading with 2000
    // ms, an entry of 500 ms adds ", duration 500 ms".
    xmlOutputInfo header{};
    for (const auto& kv : s.tree) {
        const xmlInputInfo& key = kv.first;
        const xmlOutputInfo& value = kv.second;
        if (key.sceneName != current) {
            // A scene's answers are printed when the next name turns up, so they come after all of
            // its level lines.
            if (!current.empty()) PrintAnswers(s, current);
            current = key.sceneName;
            std::printf("  %s (line %d): duration %d ms, %s\n", current.c_str(), s.SceneLine(current), value.durationMs,
                        value.enable ? "enabled" : "disabled");
            header = value;
        }
        std::string extra;
        if (value.durationMs != header.durationMs) extra += ", duration " + std::to_string(value.durationMs) + " ms";
        if (value.enable != header.enable) extra += value.enable ? ", enabled" : ", disabled";
        std::printf("    level %d (line %d%s): %s\n", key.thermalLevel, s.EntryLine(key), extra.c_str(),
                    Settings(value).c_str());
    }
    // The last scene has no successor to trigger its answers. current is still empty when the tree
    // had no entries.
    if (!current.empty()) PrintAnswers(s, current);

    const WalkEnd end = SceneWalkEnd(s);
    // A null stop means that no element ended the walk, so it must be tested before the name and
    // line are read.
    if (!end.stop)
        std::printf("scene walk: runs to the last element of the root\n");
    else if (end.afterLastScene)
        std::printf("scene walk: ends at <%s> (line %d), after the last scene element\n", end.stop->name.c_str(),
                    end.stop->line);
    else
        std::printf("scene walk: stops at <%s> (line %d)\n", end.stop->name.c_str(), end.stop->line);

    const std::vector<int> missing = LevelsWithoutDefault(s);
    if (missing.empty())
        std::printf("%s: answers every level 0-%d\n", DefaultSceneName().c_str(), kLevels - 1);
    else
        std::printf("%s: no usable entry for level(s) %s\n", DefaultSceneName().c_str(), JoinNumbers(missing).c_str());
}

void PrintFindings(const std::vector<CheckedInput>& inputs, const std::vector<Finding>& findings, int status,
                   const ReportStyle& style) {
    std::vector<CheckedFile> files;
    files.reserve(inputs.size());
    for (const CheckedInput& in : inputs) files.push_back(in.info);
    if (style.format == "json") {
        std::printf("%s\n", JsonText(CheckJson(files, findings, status), 2).c_str());
        return;
    }
    if (style.format == "sarif") {
        std::printf("%s\n",
                    JsonText(SarifLog(files, findings, status, CAMSCHED_TOOL_VERSION, CAMSCHED_DOCS_URL), 2).c_str());
        return;
    }
    // The findings go to the other stream. Flushing first keeps the summary ahead of them when
    // both end up in the same place.
    std::fflush(stdout);
    // Indexed by the numeric value of Severity, which must run from 0 to 2 in the order error,
    // warning, note for the totals below to be right.
    int counts[3] = {0, 0, 0};
    for (const CheckedInput& in : inputs) {
        for (const Finding& f : findings) {
            // Groups the findings by input and renders each against the text and source it came
            // from. A finding whose file matches no input is neither printed nor counted.
            if (f.file != in.info.file) continue;
            counts[static_cast<int>(f.severity)]++;
            std::fputs(RenderFinding(f, in.plain.text(), in.snapshot.source, style.color).c_str(), stderr);
        }
    }
    if (style.quiet) return;
    const std::string of = inputs.size() > 1 ? " in " + std::to_string(inputs.size()) + " files" : "";
    // The remark on strict appears only when warnings are there without errors, which is when
    // strict changes the outcome.
    std::fprintf(stderr, "%d error(s), %d warning(s), %d note(s)%s%s\n", counts[0], counts[1], counts[2], of.c_str(),
                 style.strict && counts[1] && !counts[0] ? " (--strict: warnings fail)" : "");
}

}  // namespace camsched_tools
