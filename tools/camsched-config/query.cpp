/*
 * Runs the scheduling library in this process and reports which request a scene leads to. RunQuery
 * checks the scene, prepares a temporary device root and the properties, installs hooks for log
 * lines and calls, and only then initialises the library. Both hooks write into one Capture, whose
 * calls are emptied before each request so that Conclude sees that request alone. Conclude also
 * reads state kept in the service singleton, so it has to run before the next request is made. The
 * results are printed after the hooks are removed; only the header and live lines come earlier.
 */
#include "query.h"

#include <cutils/properties.h>
#include <lumenperf_host.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config_io.h"
#include "json_shape.h"
#include "log_sink.h"
#include "schedVeloParam.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"
#include "snapshot.h"
#include "velo_trace.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::schedVeloService;

using ZrVeloSched::kPropertyDebug;
using ZrVeloSched::kPropertyTemperature;

// Shared by the log handler and the call observer. With print set, lines go straight to stdout;
// otherwise log lines wait in held. Calls are recorded in either mode, because the rows are built
// from them.
struct Capture {
    bool print = false;
    std::vector<std::string> held;  // lines of initialisation, shown only if it fails
    std::vector<VeloCall> calls;
};

// The user pointer is the Capture given at registration, so that object has to outlive the
// registration. The call is copied first and then printed from the copy.
void Observe(void* user, const VeloHostCall* call) {
    Capture* c = static_cast<Capture*>(user);
    c->calls.push_back(CopyCall(*call));
    if (c->print) std::printf("  velo: %s\n", FormatCall(c->calls.back()).c_str());
}

// Names are tried before numbers. Numbers may be written signed or unsigned, from -2147483648 to
// 4294967295, and the upper half wraps to the same 32 bits: 4294967295 gives scene -1. On false,
// scene is left untouched.
bool ParseScene(const std::string& text, int32_t* scene) {
    sceneMode named = VELO_MODE_OPEN_CAMERA;
    if (ZrVeloSched::FindSceneByName(text, &named)) {
        *scene = named;
        return true;
    }
    // strtoll would skip leading blanks, so the character check turns them away first. Misplaced
    // signs pass here but fail below: for "1-2" the parse stops at the second sign and *end is not
    // zero.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    // strtoll reports overflow through errno alone and does not reset it on success, so a stale
    // value would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    *scene = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// Ids and values are parallel lists; the loop stops at the shorter one, so an id without a value
// is not printed.
void PrintNamed(const VeloCall& call) {
    for (size_t i = 0; i < call.ids.size() && i < call.values.size(); ++i) {
        const std::string* name = ZrVeloSched::FindTagName(call.ids[i]);
        const std::string label =
            (name == nullptr ? std::string("?") : *name) + " (" + std::to_string(call.ids[i]) + ")";
        std::printf("  %-42s %d\n", label.c_str(), call.values[i]);
    }
}

// The entry of the snapshot that answered a request for name at level, the
// way the tree's lookup picks it: the first entry in tree order whose name
// matches.
void Attribute(const Snapshot& s, const std::string& name, int level, QueryRow* row) {
    // These values stand if no entry matches, so the row then carries the requested name.
    row->entryScene = name;
    row->entryLevel = level;
    for (const auto& kv : s.tree) {
        if (kv.first.thermalLevel == level && ZrVeloSched::SceneNamesMatch(kv.first.sceneName, name)) {
            row->entryScene = kv.first.sceneName;
            break;
        }
    }
    // The line is looked up with the name as the tree spells it, since the match above may accept
    // a name written differently.
    row->entryLine = s.EntryLine(ZrVeloSched::xmlInputInfo{row->entryScene, level});
}

// After a request: which entry the service used, from its own record of it.
void Conclude(const Snapshot& s, const std::string& key, int askedLevel, const std::vector<VeloCall>& calls,
              QueryRow* row) {
    // The asked level is stored even when nothing was sent, so a row without an answer can still
    // be labelled.
    row->level = askedLevel;
    for (const VeloCall& c : calls) row->requests.push_back(FormatCall(c));
    bool configured = false;
    for (const VeloCall& c : calls) configured = configured || (!c.isEvent && !c.IsRelease());
    // Only a call that is neither an event nor a release shows that a configured entry was used.
    // Without one, the service's record would say nothing about this request, so the entry fields
    // are not filled in.
    if (!configured) return;
    schedVeloService* service = schedVeloService::GetInstance();
    const std::string fallbackName = service->GetDefaultSceneModeStr();
    const bool toDefault = fallbackName == DefaultSceneName();
    row->answered = true;
    // When the service fell back, the entry is sought under the default scene's name instead of
    // key. The correction level is the level actually used: asked for 5 and corrected to 3, the
    // row keeps level 5, gets entryLevel 3 and is marked "lower-level", or "default-lower-level"
    // if the scene changed too.
    Attribute(s, toDefault ? fallbackName : key, service->GetCorrectionLevel(), row);
    const bool lower = row->entryLevel != askedLevel;
    row->fallback = toDefault ? (lower ? "default-lower-level" : "default") : (lower ? "lower-level" : "");
}

std::string Describe(const QueryRow& r) {
    if (!r.answered) return r.requests.empty() ? "no request" : "boost event";
    std::string s = r.entryScene + " level " + std::to_string(r.entryLevel) + " (line " + std::to_string(r.entryLine);
    if (r.fallback == "lower-level") s += ", the nearest lower level";
    if (r.fallback == "default") s += ", the fall-back to " + r.entryScene;
    if (r.fallback == "default-lower-level") s += ", the fall-back to " + r.entryScene + " at a lower level";
    return s + ")";
}

// Stops at the first property that cannot be set; those before it stay set.
bool SetProps(const std::vector<std::pair<std::string, std::string>>& props) {
    for (const auto& p : props) {
        if (property_set(p.first.c_str(), p.second.c_str()) != 0) {
            std::fprintf(stderr, "camsched-config: cannot set property '%s'\n", p.first.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int RunQuery(const QueryOptions& q) {
    int32_t scene = 0;
    if (!ParseScene(q.scene, &scene)) {
        std::fprintf(stderr, "camsched-config: unknown scene '%s' (a scene name or a 32-bit number)\n",
                     q.scene.c_str());
        return 2;
    }
    const std::string* known = ZrVeloSched::FindSceneName(scene);
    const char* name = known != nullptr ? known->c_str() : nullptr;
    // Besides rejecting scenes without levels, this guarantees that name is not null in the level
    // loop, where a std::string is built from it.
    if ((q.haveLevel || q.sweep) && (!name || ZrVeloSched::IsBasicScene(scene))) {
        std::fprintf(stderr, "camsched-config: --level and --sweep need a configured scene; %s has no levels\n",
                     q.scene.c_str());
        return 2;
    }
    Secret input;
    std::string why;
    if (!ReadInput(q.file, MaxInputLength(), &input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    const std::string file = DisplayName(q.file);
    Snapshot snapshot;
    if (!TakeSnapshot(input, file, &snapshot, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    CollectCipherLines();
    TempDir dir;
    // PrepareDeviceRoot runs only if the folder exists. If it does not, why is still empty, hence
    // the separate message.
    if (!dir.ok() || !PrepareDeviceRoot(dir, input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", dir.ok() ? why.c_str() : "cannot create a temporary folder");
        return 2;
    }

    std::vector<std::pair<std::string, std::string>> props;
    if (q.haveTemperature) {
        props.emplace_back(kPropertyDebug, "1");
        props.emplace_back(kPropertyTemperature, std::to_string(q.temperature));
    }
    // The caller's properties go last, so an entry for one of the two debug keys overrides the
    // value set from the temperature option.
    props.insert(props.end(), q.props.begin(), q.props.end());
    if (!SetProps(props)) return 2;

    const bool rows = q.haveLevel || q.sweep;
    Capture capture;
    capture.print = q.verbose && !q.json;
    // The handler holds capture by reference and the observer holds its address. Each return below
    // this point therefore calls done() first, or the library would be left with pointers to a
    // dead local.
    SetLogHandler([&capture](int prio, const std::string& tag, const std::string& msg) {
        const std::string line = "  log: " + FormatLogLine(prio, tag, msg);
        if (capture.print)
            std::printf("%s\n", line.c_str());
        else
            capture.held.push_back(line);
    });
    veloHostSetObserver(Observe, &capture);
    auto done = [] {
        veloHostSetObserver(nullptr, nullptr);
        SetLogHandler(LogHandler());
    };

    if (!q.json) {
        std::printf("query: %s (scene %d)", name ? name : "unknown scene", scene);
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

    SchedVeloEntryTable table{};
    SchedVeloEntry(&table);
    const int init = table.InitializeFunc();
    // Held lines are printed only in text mode, and are empty if verbose already showed them live.
    // JSON output gets an empty row list instead.
    if (init != 0) {
        done();
        if (q.json) {
            std::printf("%s\n", QueryJson(file, q.scene, scene, {})
                                    .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                                    .c_str());
        } else {
            for (const std::string& l : capture.held) std::printf("%s\n", l.c_str());
            std::printf("the library cannot initialise with this configuration (InitializeFunc = %d)\n", init);
        }
        return 1;
    }
    // Calls made during initialisation must not count towards the first row.
    capture.held.clear();
    capture.calls.clear();
    // A single request shows its log and calls live even without verbose; level and temperature
    // rows do so only with it. JSON keeps both off so that stdout holds nothing but the document.
    capture.print = !q.json && (!rows || q.verbose);

    VeloSetParam param{};
    param.sceneMode = static_cast<sceneMode>(scene);
    param.appName = q.app;
    param.durationMs = q.durationMs;
    // For the third-party scene the entry depends on the app, so its key is derived from the app
    // name. Both sides are compared as text, not as pointers. A scene without a name gets an empty
    // key.
    const std::string key = name && name == std::string(ZrVeloSched::kThirdPartyAppScene)
                                ? ZrVeloSched::ThirdPartyKey(q.app)
                                : std::string(name ? name : "");
    schedVeloService* service = schedVeloService::GetInstance();

    std::vector<QueryRow> results;
    if (!rows) {
        QueryRow row;
        row.result = table.veloEnableFunc(param);
        row.haveTemperature = q.haveTemperature;
        row.temperature = q.temperature;
        // The level is read after the request, because here the library picks it from the
        // temperature while handling the call.
        Conclude(snapshot, key, service->GetThermalLevel(), capture.calls, &row);
        results.push_back(row);
    } else {
        std::vector<int> levels;
        // With both options the given level comes first and appears again at its place in the
        // sweep if it is below kLevels.
        if (q.haveLevel) levels.push_back(q.level);
        if (q.sweep)
            for (int l = 0; l < kLevels; ++l) levels.push_back(l);
        for (int level : levels) {
            capture.calls.clear();
            // Fresh copies for each round. Conclude gets level rather than asked, so the row
            // reports the level requested whatever the call does with its arguments.
            std::string requested = name;
            int asked = level;
            QueryRow row;
            // The request as the service makes it once the level is known.
            row.result = service->veloSetEnable(param, asked, requested);
            Conclude(snapshot, key, level, capture.calls, &row);
            results.push_back(row);
        }
        if (q.sweep) {
            // Temperatures go through the properties and the public entry point, so the library
            // does the mapping itself. This replaces any debug temperature set earlier.
            for (const auto& kv : snapshot.temperatureLevels) {
                capture.calls.clear();
                if (!SetProps({{kPropertyDebug, "1"}, {kPropertyTemperature, std::to_string(kv.first)}})) {
                    done();
                    return 2;
                }
                QueryRow row;
                row.haveTemperature = true;
                row.temperature = kv.first;
                row.result = table.veloEnableFunc(param);
                Conclude(snapshot, key, service->GetThermalLevel(), capture.calls, &row);
                results.push_back(row);
            }
        }
    }
    done();

    bool allAnswered = true;
    // A request made up of events alone counts as answered here, although r.answered stays unset
    // for it.
    for (const QueryRow& r : results) allAnswered = allAnswered && !r.requests.empty() && r.result == 0;
    if (q.json) {
        // The replace handler substitutes invalid UTF-8, for instance in a file or scene name,
        // where the default handler would throw.
        std::printf("%s\n", QueryJson(file, q.scene, scene, results)
                                .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                                .c_str());
        return allAnswered ? 0 : 1;
    }
    if (!rows) {
        // The single request's calls are still in capture, since done() only detaches the hooks.
        // The row itself has them just as text, without the ids and values PrintNamed needs.
        const QueryRow& r = results[0];
        std::printf("veloEnableFunc = %d\n", r.result);
        if (capture.calls.empty()) {
            std::printf("request: none\n");
            return 1;
        }
        if (r.answered) std::printf("answered by: %s\n", Describe(r).c_str());
        for (const VeloCall& c : capture.calls) {
            std::printf("request: %s\n", FormatCall(c).c_str());
            if (!c.isEvent) PrintNamed(c);
        }
        return r.result == 0 ? 0 : 1;
    }
    for (const QueryRow& r : results) {
        std::string head = r.haveTemperature
                               ? "temperature " + std::to_string(r.temperature) + " -> level " + std::to_string(r.level)
                               : "level " + std::to_string(r.level);
        std::printf("%s: %s\n", head.c_str(), Describe(r).c_str());
        for (const std::string& c : r.requests) std::printf("  request: %s\n", c.c_str());
        if (r.requests.empty()) std::printf("  request: none (result %d)\n", r.result);
    }
    return allAnswered ? 0 : 1;
}

}  // namespace camsched_tools
