#include "trace.h"

#include <nlohmann/json.hpp>

#include "json_text.h"
#include "labels.h"
#include "series.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

constexpr int kPid = 1;
constexpr int kScenesTid = 1;
constexpr int kBoostsTid = 2;
constexpr int kHostTid = 3;

long long Us(uint64_t ms) { return static_cast<long long>(ms) * 1000; }

json Meta(const char* what, int tid, const std::string& name) {
    json m = {{"name", what}, {"ph", "M"}, {"pid", kPid}, {"args", {{"name", name}}}};
    if (tid) m["tid"] = tid;
    return m;
}

}  // namespace

std::string TraceJson(const Session& session) {
    const Series s = BuildSeries(session);
    json events = json::array();
    events.push_back(Meta("process_name", 0, "camsched-host " + session.label));
    events.push_back(Meta("thread_name", kScenesTid, "scenes"));
    events.push_back(Meta("thread_name", kBoostsTid, "boosts"));
    events.push_back(Meta("thread_name", kHostTid, "host"));

    auto slice = [&events](const Slice& sl, int tid, const char* cat) {
        events.push_back({{"name", sl.name},
                          {"cat", cat},
                          {"ph", "X"},
                          {"pid", kPid},
                          {"tid", tid},
                          {"ts", Us(sl.startMs)},
                          {"dur", Us(sl.endMs - sl.startMs)},
                          {"args", {{"line", sl.line}}}});
    };
    for (const Slice& sl : s.scenes) slice(sl, kScenesTid, "scene");
    for (const Slice& sl : s.boosts) slice(sl, kBoostsTid, "boost");

    // Counters have no "unset": a released tag goes back to 0.
    for (const auto& kv : s.tags) {
        const std::string name = TagNameOrNumber(kv.first);
        for (const Point& p : kv.second)
            events.push_back({{"name", name},
                              {"cat", "setting"},
                              {"ph", "C"},
                              {"pid", kPid},
                              {"ts", Us(p.timeMs)},
                              {"args", {{"value", p.set ? p.value : 0}}}});
    }
    for (const Point& p : s.level)
        events.push_back({{"name", "thermal level"},
                          {"cat", "level"},
                          {"ph", "C"},
                          {"pid", kPid},
                          {"ts", Us(p.timeMs)},
                          {"args", {{"value", p.value}}}});

    static const char* const cats[] = {"refusal", "escape", "level", "warning"};
    for (const Mark& m : s.marks)
        events.push_back({{"name", m.text},
                          {"cat", cats[m.kind]},
                          {"ph", "i"},
                          {"s", "p"},
                          {"pid", kPid},
                          {"tid", kHostTid},
                          {"ts", Us(m.timeMs)},
                          {"args", {{"line", m.line}}}});

    const json doc = {{"traceEvents", events}, {"displayTimeUnit", "ms"}, {"otherData", {{"scenario", session.label}}}};
    return JsonText(doc, 1) + "\n";
}

}  // namespace camsched_tools
