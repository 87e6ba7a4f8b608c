/*
 * Command-line front end of a scene query: it validates the options, loads the configuration and
 * prints what RunQuery returns. RunQueryCommand resolves scene and tag names before it reads any
 * input, so a mistyped option fails early. The snapshot and plain text then feed RunQuery, and the
 * resulting rows go to JSON, to PrintRows for levels and sweeps, or to PrintOneRow. The tag filter
 * and the ids option affect the text output alone. Return values are 0 for answered, 1 for no
 * answer and 2 when the query could not run.
 */
#include "query_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "file_io.h"
#include "json_shape.h"
#include "json_text.h"
#include "refusal.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "snapshot.h"
#include "tag_names.h"
#include "tag_units.h"
#include "velo_trace.h"
#include "view_filters.h"

namespace camsched_tools {
namespace {

// An empty list means no filter, so every tag is shown.
bool Shown(const std::vector<int32_t>& only, int32_t id) {
    return only.empty() || std::find(only.begin(), only.end(), id) != only.end();
}

void PrintNamed(const VeloCall& call, const QueryOptions& o, const std::vector<int32_t>& only) {
    for (size_t i = 0; i < call.ids.size() && i < call.values.size(); ++i) {
        if (!Shown(only, call.ids[i])) continue;
        const char* name = TagNameOf(call.ids[i]);
        const std::string label = std::string(name ? name : "?") + " (" + std::to_string(call.ids[i]) + ")";
        // A tag without a known name has no unit to format by, so it is printed as a plain number
        // even without the ids option.
        if (o.ids || !name)
            std::printf("  %-42s %d\n", label.c_str(), call.values[i]);
        else
            std::printf("  %-42s %-10d %s\n", label.c_str(), call.values[i],
                        FormatTagValue(name, call.values[i]).c_str());
    }
}

// A request as a row shows it: its settings by short tag name in their
// units ("L_CPU_MIN 300 MHz, ..."), or with --ids as the library sends them.
std::string RowRequest(const VeloCall& call, const QueryOptions& o, const std::vector<int32_t>& only) {
    // The call is formatted in full first, and then only its settings part is swapped, which keeps
    // the rest of the wording the same as elsewhere. Events, and ids without a filter, need no
    // swap.
    std::string text = FormatCall(call);
    if (call.isEvent || (o.ids && only.empty())) return text;
    std::string named;
    for (size_t i = 0; i < call.ids.size() && i < call.values.size(); ++i) {
        if (!Shown(only, call.ids[i])) continue;
        const char* name = TagNameOf(call.ids[i]);
        std::string item = o.ids || !name ? std::to_string(call.ids[i]) + "=" + std::to_string(call.values[i])
                                          : ShortTagName(name) + " " + FormatTagValue(name, call.values[i]);
        // Numeric items are joined by blanks, as in "12=300 14=1", and named ones by commas,
        // because a value with its unit contains a blank itself.
        named += (named.empty() ? "" : o.ids ? " " : ", ") + item;
    }
    const std::string numeric = FormatSettings(call);
    const size_t at = text.find(numeric);
    // The swap depends on FormatCall containing the FormatSettings text unchanged; if it is not
    // found, the numeric form stays. A filter that matches no tag leaves the settings part empty.
    if (at != std::string::npos) text.replace(at, numeric.size(), named);
    return text;
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

void PrintHeader(const QueryOptions& o, const char* name) {
    const QueryRequest& q = o.request;
    std::printf("query: %s (scene %d)", name ? name : "unknown scene", q.scene);
    if (!q.app.empty()) std::printf(", app %s", q.app.c_str());
    if (q.durationMs) std::printf(", duration %d ms", q.durationMs);
    // The order decides when options are combined: a sweep that also has a level is announced as a
    // sweep, and a level hides the temperature.
    if (q.sweep)
        std::printf(", every level and every temperature of the table\n");
    else if (q.haveLevel)
        std::printf(", level %d (the temperature is not consulted)\n", q.level);
    else if (q.haveTemperature)
        std::printf(", temperature %d (through the debug properties)\n", q.temperature);
    else
        std::printf(", no debug temperature (the library maps temperature 0)\n");
}

int PrintRows(const QueryOptions& o, const QueryRun& run, const std::vector<int32_t>& only) {
    // All log lines come before the first row, so the table of answers stays in one piece.
    if (o.verbose)
        for (const QueryRow& r : run.rows) PrintLines(r.lines);
    for (const QueryRow& r : run.rows) {
        const std::string head =
            r.haveTemperature ? "temperature " + std::to_string(r.temperature) + " -> level " + std::to_string(r.level)
                              : "level " + std::to_string(r.level);
        std::printf("%s: %s\n", head.c_str(), DescribeAnswer(r).c_str());
        for (const VeloCall& c : r.calls) std::printf("  request: %s\n", RowRequest(c, o, only).c_str());
        if (r.calls.empty()) std::printf("  request: none (result %d)\n", r.result);
    }
    return run.AllAnswered() ? 0 : 1;
}

// Unlike PrintRows, this shows the row's log lines without verbose. An empty call list returns 1
// even if the result was 0.
int PrintOneRow(const QueryRow& r, const QueryOptions& o, const std::vector<int32_t>& only) {
    PrintLines(r.lines);
    std::printf("veloEnableFunc = %d\n", r.result);
    if (r.calls.empty()) {
        std::printf("request: none%s\n", r.why.empty() ? "" : (": " + r.why).c_str());
        return 1;
    }
    if (r.answered) std::printf("answered by: %s\n", DescribeAnswer(r).c_str());
    for (const VeloCall& c : r.calls) {
        std::printf("request: %s\n", FormatCall(c).c_str());
        if (!c.isEvent) PrintNamed(c, o, only);
    }
    return r.result == 0 ? 0 : 1;
}

}  // namespace

// Options are taken by value because the resolved scene number is written into o.request, which
// RunQuery then receives.
int RunQueryCommand(QueryOptions o) {
    QueryRequest& q = o.request;
    std::string why;
    if (!SceneFromText(o.scene, &q.scene)) {
        std::fprintf(stderr, "camsched-config: unknown scene '%s' (a scene name or a 32-bit number)%s\n",
                     o.scene.c_str(), SceneHint(o.scene).c_str());
        return 2;
    }
    std::vector<int32_t> only;
    if (!ParseTags(o.tags, &only, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    const char* name = SceneNameOf(q.scene);
    if (AsksAtLevels(q) && (!name || ZrVeloSched::IsBasicScene(q.scene))) {
        std::fprintf(stderr, "camsched-config: --level and --sweep need a configured scene; %s has no levels\n",
                     o.scene.c_str());
        return 2;
    }
    Secret input, plain;
    const std::string file = DisplayName(o.file);
    Snapshot snapshot;
    // The || keeps TakeSnapshot from running on input that could not be read. It also fills plain,
    // which RunQuery needs later.
    if (!ReadInput(o.file, InputKind::Configuration, &input, &why) ||
        !TakeSnapshot(input, file, &snapshot, &why, LogHandler(), &plain)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    // From here on only plain and the snapshot are used, so the raw input need not stay in memory
    // while the query runs.
    input.Wipe();
    // The library would refuse it too; a crowded one it would hold for hours.
    if (!snapshot.loaded) {
        std::fprintf(stderr, "camsched-config: %s\n", RefusalLine(snapshot).c_str());
        return 2;
    }

    // The header would break the JSON document, so it is left out there.
    if (!o.json) PrintHeader(o, name);
    QueryRun run;
    if (!RunQuery(snapshot, plain, q, &run, &why)) {
        // stdout may be buffered when redirected; flushing puts the header ahead of the error
        // message.
        std::fflush(stdout);
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (o.json) {
        std::printf("%s\n", JsonText(QueryJson(file, o.scene, q.scene, run.rows), 2).c_str());
        // A failed initialisation returns 1 in both formats; in JSON it is tested separately
        // because AllAnswered looks at the run's rows.
        return run.init == 0 && run.AllAnswered() ? 0 : 1;
    }
    if (run.init != 0) {
        PrintLines(run.initLines);
        std::printf("the library cannot initialise with this configuration (InitializeFunc = %d)\n", run.init);
        return 1;
    }
    if (o.verbose) PrintLines(run.initLines);
    // The choice mirrors the request: without level or sweep, RunQuery has to have left one row,
    // which is read here without a size check.
    return AsksAtLevels(q) ? PrintRows(o, run, only) : PrintOneRow(run.rows[0], o, only);
}

}  // namespace camsched_tools
