#include "check_command.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "facts.h"
#include "file_io.h"
#include "json_shape.h"
#include "json_text.h"
#include "rules.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "snapshot.h"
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

void PrintAnswers(const Snapshot& s, const std::string& name) {
    const auto row = s.answers.find(name);
    std::string text;
    for (int level = 0; level < kLevels; ++level) {
        const Answer* a = row == s.answers.end() ? nullptr : &row->second[static_cast<size_t>(level)];
        text += " " + std::to_string(level) + ":" + (a && a->found ? std::to_string(a->level) : "-");
    }
    std::printf("    requests at levels 0-%d use level%s\n", kLevels - 1, text.c_str());
}

void PrintSummary(const Snapshot& s) {
    std::printf("use switch: %s\n",
                s.useSwitch ? "1 (configured settings on)" : "off (the host is told not to use them)");
    const Node* t = s.NodeAt(s.FirstRootChild(ZrVeloSched::kElementTemperature));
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
    xmlOutputInfo header{};
    for (const auto& kv : s.tree) {
        const xmlInputInfo& key = kv.first;
        const xmlOutputInfo& value = kv.second;
        if (key.sceneName != current) {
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
    if (!current.empty()) PrintAnswers(s, current);

    const WalkEnd end = SceneWalkEnd(s);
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

}  // namespace

int RunCheck(const CheckOptions& o) {
    Secret input;
    std::string why;
    if (!ReadInput(o.file, InputKind::Configuration, &input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    const std::string file = DisplayName(o.file);
    LogHandler verbose;
    if (o.verbose)
        verbose = [](int prio, const std::string& tag, const std::string& msg) {
            std::fprintf(stderr, "  log: %s\n", FormatLogLine(prio, tag, msg).c_str());
        };
    Snapshot snapshot;
    if (!TakeSnapshot(input, file, &snapshot, &why, verbose)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    const std::vector<Finding> findings = CheckSnapshot(snapshot);
    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings) counts[static_cast<int>(f.severity)]++;
    const int status = counts[0] || (o.strict && counts[1]) ? 1 : 0;

    if (o.json) {
        std::printf("%s\n", JsonText(CheckJson(snapshot, findings, status), 2).c_str());
        return status;
    }
    std::printf("%s: %s configuration\n", file.c_str(), snapshot.sealed ? "encrypted" : "plain text");
    if (snapshot.loaded) PrintSummary(snapshot);
    std::fflush(stdout);
    for (const Finding& f : findings) {
        const std::string where = f.line > 0 ? file + ":" + std::to_string(f.line) : file;
        std::fprintf(stderr, "%s: %s: %s\n", where.c_str(), SeverityName(f.severity), f.text.c_str());
    }
    std::fprintf(stderr, "%d error(s), %d warning(s), %d note(s)%s\n", counts[0], counts[1], counts[2],
                 o.strict && counts[1] && !counts[0] ? " (--strict: warnings fail)" : "");
    return status;
}

}  // namespace camsched_tools
