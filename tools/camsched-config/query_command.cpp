#include "query_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "file_io.h"
#include "json_shape.h"
#include "json_text.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "snapshot.h"
#include "tag_names.h"
#include "velo_trace.h"

namespace camsched_tools {
namespace {

void PrintNamed(const VeloCall& call) {
    for (size_t i = 0; i < call.ids.size() && i < call.values.size(); ++i) {
        const char* name = TagNameOf(call.ids[i]);
        const std::string label = std::string(name ? name : "?") + " (" + std::to_string(call.ids[i]) + ")";
        std::printf("  %-42s %d\n", label.c_str(), call.values[i]);
    }
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

void PrintHeader(const QueryOptions& o, const char* name) {
    const QueryRequest& q = o.request;
    std::printf("query: %s (scene %d)", name ? name : "unknown scene", q.scene);
    if (!q.app.empty()) std::printf(", app %s", q.app.c_str());
    if (q.durationMs) std::printf(", duration %d ms", q.durationMs);
    if (q.sweep)
        std::printf(", every level and every temperature of the table\n");
    else if (q.haveLevel)
        std::printf(", level %d (the temperature is not consulted)\n", q.level);
    else if (q.haveTemperature)
        std::printf(", temperature %d (through the debug properties)\n", q.temperature);
    else
        std::printf(", no debug temperature (the library maps temperature 0)\n");
}

int PrintRows(const QueryOptions& o, const QueryRun& run) {
    if (o.verbose)
        for (const QueryRow& r : run.rows) PrintLines(r.lines);
    for (const QueryRow& r : run.rows) {
        const std::string head =
            r.haveTemperature ? "temperature " + std::to_string(r.temperature) + " -> level " + std::to_string(r.level)
                              : "level " + std::to_string(r.level);
        std::printf("%s: %s\n", head.c_str(), DescribeAnswer(r).c_str());
        for (const VeloCall& c : r.calls) std::printf("  request: %s\n", FormatCall(c).c_str());
        if (r.calls.empty()) std::printf("  request: none (result %d)\n", r.result);
    }
    return run.AllAnswered() ? 0 : 1;
}

int PrintOneRow(const QueryRow& r) {
    PrintLines(r.lines);
    std::printf("veloEnableFunc = %d\n", r.result);
    if (r.calls.empty()) {
        std::printf("request: none\n");
        return 1;
    }
    if (r.answered) std::printf("answered by: %s\n", DescribeAnswer(r).c_str());
    for (const VeloCall& c : r.calls) {
        std::printf("request: %s\n", FormatCall(c).c_str());
        if (!c.isEvent) PrintNamed(c);
    }
    return r.result == 0 ? 0 : 1;
}

}  // namespace

int RunQueryCommand(QueryOptions o) {
    QueryRequest& q = o.request;
    if (!SceneFromText(o.scene, &q.scene)) {
        std::fprintf(stderr, "camsched-config: unknown scene '%s' (a scene name or a 32-bit number)\n",
                     o.scene.c_str());
        return 2;
    }
    const char* name = SceneNameOf(q.scene);
    if (AsksAtLevels(q) && (!name || ZrVeloSched::IsBasicScene(q.scene))) {
        std::fprintf(stderr, "camsched-config: --level and --sweep need a configured scene; %s has no levels\n",
                     o.scene.c_str());
        return 2;
    }
    Secret input, plain;
    std::string why;
    const std::string file = DisplayName(o.file);
    Snapshot snapshot;
    if (!ReadInput(o.file, InputKind::Configuration, &input, &why) ||
        !TakeSnapshot(input, file, &snapshot, &why, LogHandler(), &plain)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    input.Wipe();
    // Neither is given to the library: one has no plain text, the other would hold it for hours.
    if (snapshot.crowded.attributes || (snapshot.sealed && !snapshot.loaded && plain.empty())) {
        const std::string where = snapshot.refusalLine ? ":" + std::to_string(snapshot.refusalLine) : "";
        std::fprintf(stderr, "camsched-config: %s%s: %s\n", file.c_str(), where.c_str(), snapshot.refusal.c_str());
        return snapshot.crowded.attributes ? 2 : 1;
    }

    if (!o.json) PrintHeader(o, name);
    QueryRun run;
    if (!RunQuery(snapshot, plain, q, &run, &why)) {
        std::fflush(stdout);
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (o.json) {
        std::printf("%s\n", JsonText(QueryJson(file, o.scene, q.scene, run.rows), 2).c_str());
        return run.init == 0 && run.AllAnswered() ? 0 : 1;
    }
    if (run.init != 0) {
        PrintLines(run.initLines);
        std::printf("the library cannot initialise with this configuration (InitializeFunc = %d)\n", run.init);
        return 1;
    }
    if (o.verbose) PrintLines(run.initLines);
    return AsksAtLevels(q) ? PrintRows(o, run) : PrintOneRow(run.rows[0]);
}

}  // namespace camsched_tools
