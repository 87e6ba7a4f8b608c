#include "query.h"

#include <cutils/properties.h>
#include <lumenperf_host.h>

#include "device_root.h"
#include "log_sink.h"
#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloDebug.h"
#include "schedVeloParam.h"
#include "schedVeloParamIndex.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::schedVeloService;

using ZrVeloSched::kPropertyDebug;
using ZrVeloSched::kPropertyTemperature;

// What the library logs and sends while one thing is asked of it.
struct Capture {
    std::vector<std::string>* lines = nullptr;
    std::vector<VeloCall> calls;
};

void Observe(void* user, const VeloHostCall* call) {
    Capture* c = static_cast<Capture*>(user);
    c->calls.push_back(CopyCall(*call));
    c->lines->push_back("  velo: " + FormatCall(c->calls.back()));
}

// After a request: which entry the service used, from its own record of it.
void Conclude(const Snapshot& s, const std::string& key, int askedLevel, QueryRow* row) {
    row->level = askedLevel;
    bool configured = false;
    for (const VeloCall& c : row->calls) configured = configured || (!c.isEvent && !c.IsRelease());
    if (!configured) return;
    schedVeloService* service = schedVeloService::GetInstance();
    const std::string fallbackName = service->GetDefaultSceneModeStr();
    const bool toDefault = fallbackName == DefaultSceneName();
    row->answered = true;
    const EntryRef entry = AnsweringEntry(s, toDefault ? fallbackName : key, service->GetCorrectionLevel());
    row->entryScene = entry.scene;
    row->entryLevel = entry.level;
    row->entryLine = entry.line;
    const bool lower = row->entryLevel != askedLevel;
    row->fallback = FallbackName(toDefault ? (lower ? Fallback::DefaultLowerLevel : Fallback::Default)
                                           : (lower ? Fallback::LowerLevel : Fallback::Own));
}

// A row that reached nothing: why, asked of the library's lookup.
void Explain(const Snapshot& s, int32_t scene, const SceneRequest& request, QueryRow* row) {
    if (!row->calls.empty()) return;
    if (ZrVeloSched::FindSceneName(scene) == nullptr) {
        row->unknownScene = true;
        row->why = "no scene of the library has the number " + std::to_string(scene);
        return;
    }
    const Resolution r = Resolve(s, request, row->level);
    row->cause = r.cause;
    row->causeLine = r.causeLine;
    row->why = r.why;
    // A level past the last one came from the temperature table: name its element.
    if (r.cause == Cause::LevelAboveMaximum && row->haveTemperature) {
        for (const LoadRecord& e : s.events) {
            const Node* n = s.NodeAt(e.node);
            const size_t prefix = ZrVeloSched::kLevelNamePrefixLength;
            if (e.kind != ZrVeloSched::LoadEvent::TemperatureLevel || !n || !n->hasText ||
                ZrVeloSched::AtoiSaturating(n->text.c_str()) != row->temperature ||
                (e.name.size() >= prefix ? ZrVeloSched::AtoiSaturating(e.name.c_str() + prefix) : 0) != row->level)
                continue;
            row->causeLine = e.line;
            row->why += " (temperature " + std::to_string(row->temperature) + " maps to it at line " +
                        std::to_string(e.line) + ")";
            break;
        }
    }
}

bool SetProps(const std::vector<std::pair<std::string, std::string>>& props, std::string* why) {
    for (const auto& p : props) {
        if (property_set(p.first.c_str(), p.second.c_str()) != 0) {
            *why = "cannot set property '" + p.first + "'";
            return false;
        }
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> TemperatureProps(int temperature) {
    return {{kPropertyDebug, "1"}, {kPropertyTemperature, std::to_string(temperature)}};
}

// The library's log and the Velo service's calls go into capture while it lives.
class Listening {
public:
    explicit Listening(Capture* capture) {
        SetLogHandler([capture](int prio, const std::string& tag, const std::string& msg) {
            capture->lines->push_back("  log: " + FormatLogLine(prio, tag, msg));
        });
        veloHostSetObserver(Observe, capture);
    }
    ~Listening() {
        veloHostSetObserver(nullptr, nullptr);
        SetLogHandler(LogHandler());
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

}  // namespace

bool QueryRun::AllAnswered() const {
    for (const QueryRow& r : rows)
        if (r.calls.empty() || r.result != 0) return false;
    return true;
}

bool AsksAtLevels(const QueryRequest& request) { return request.haveLevel || request.sweep; }

bool RunQuery(const Snapshot& snapshot, const Secret& plain, const QueryRequest& q, QueryRun* run, std::string* why) {
    *run = QueryRun();
    std::vector<std::pair<std::string, std::string>> props;
    if (q.haveTemperature) props = TemperatureProps(q.temperature);
    props.insert(props.end(), q.props.begin(), q.props.end());
    if (!SetProps(props, why)) return false;

    SchedVeloEntryTable table{};
    SchedVeloEntry(&table);
    Capture capture;
    {
        // The scratch device is needed while the library reads it, and no longer.
        ScratchDevice device;
        if (!device.Lay(plain, why)) return false;
        capture.lines = &run->initLines;
        Listening listening(&capture);
        run->init = table.InitializeFunc();
    }
    if (run->init != 0) return true;

    const std::string* known = ZrVeloSched::FindSceneName(q.scene);
    const std::string name = known != nullptr ? *known : std::string();
    VeloSetParam param{};
    param.sceneMode = static_cast<sceneMode>(q.scene);
    param.appName = q.app;
    param.durationMs = q.durationMs;
    const std::string key = name == ZrVeloSched::kThirdPartyAppScene ? ZrVeloSched::ThirdPartyKey(q.app) : name;
    schedVeloService* service = schedVeloService::GetInstance();
    const SceneRequest sceneRequest{name, q.app, q.durationMs};
    // The name the service used: the scene's, or one a debug property forced,
    // which is looked up as it stands.
    auto asServiceAsked = [&](const std::string& used) {
        return used == key ? sceneRequest : SceneRequest{used, std::string(), q.durationMs};
    };

    // One row: ask, with what came meanwhile kept in the row.
    auto ask = [&](QueryRow row, auto&& request) {
        capture.calls.clear();
        capture.lines = &row.lines;
        {
            Listening listening(&capture);
            row.result = request();
        }
        row.calls = capture.calls;
        return row;
    };
    bool ok = true;
    if (!AsksAtLevels(q)) {
        QueryRow row;
        row.haveTemperature = q.haveTemperature;
        row.temperature = q.temperature;
        row = ask(row, [&] { return table.veloEnableFunc(param); });
        Conclude(snapshot, key, service->GetThermalLevel(), &row);
        Explain(snapshot, q.scene, asServiceAsked(service->GetSceneModeStr()), &row);
        run->rows.push_back(row);
    } else {
        std::vector<int> levels;
        if (q.haveLevel) levels.push_back(q.level);
        if (q.sweep)
            for (int l = 0; l < kLevels; ++l) levels.push_back(l);
        for (int level : levels) {
            // The request as the service makes it once the level is known.
            QueryRow row = ask(QueryRow(), [&] {
                std::string requested = name;
                int asked = level;
                return service->veloSetEnable(param, asked, requested);
            });
            Conclude(snapshot, key, level, &row);
            Explain(snapshot, q.scene, sceneRequest, &row);
            run->rows.push_back(row);
        }
        for (const auto& kv : snapshot.temperatureLevels) {
            if (!q.sweep) break;
            if (!SetProps(TemperatureProps(kv.first), why)) {
                ok = false;
                break;
            }
            QueryRow row;
            row.haveTemperature = true;
            row.temperature = kv.first;
            row = ask(row, [&] { return table.veloEnableFunc(param); });
            Conclude(snapshot, key, service->GetThermalLevel(), &row);
            Explain(snapshot, q.scene, asServiceAsked(service->GetSceneModeStr()), &row);
            run->rows.push_back(row);
        }
    }
    // As a host ends: the next query of the process loads its own configuration.
    table.UnInitializeFunc();
    return ok;
}

std::string DescribeAnswer(const QueryRow& r) {
    if (!r.answered) {
        if (!r.calls.empty()) return "boost event";
        return r.why.empty() ? "no request" : "no request: " + r.why;
    }
    std::string s = r.entryScene + " level " + std::to_string(r.entryLevel) + " (line " + std::to_string(r.entryLine);
    if (r.fallback == "lower-level") s += ", the nearest lower level";
    if (r.fallback == "default") s += ", the fall-back to " + r.entryScene;
    if (r.fallback == "default-lower-level") s += ", the fall-back to " + r.entryScene + " at a lower level";
    return s + ")";
}

}  // namespace camsched_tools
