/*
 * Turns a session into one JSON document of Chrome trace events. BuildSeries first reduces the
 * session to slices, calls, points and marks; TraceJson then writes each group as events on
 * numbered rows, whose names are sent as metadata events. Events are gathered by kind and not by
 * time, since the trace format lets them come in any order. A configuration's call and its service
 * requests share a flow number, which ties them together across the rows. Times arrive in
 * milliseconds and leave in microseconds.
 */
#include "trace.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "json_text.h"
#include "labels.h"
#include "series.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

constexpr int kPid = 1;
constexpr int kScenesTid = 1;
constexpr int kBoostsTid = 2;
constexpr int kHostTid = 3;
constexpr int kServiceTid = 4;
constexpr int kAppliedTid = 5;
// Must stay above the fixed rows' numbers, or a named host thread would be drawn into one of them.
constexpr int kFirstThreadTid = 10;  // the named host threads, in order

// Trace timestamps and durations are in microseconds whatever displayTimeUnit says, so 12 ms is
// written as 12000.
long long Us(uint64_t ms) { return static_cast<long long>(ms) * 1000; }
// A slice of no length is drawn by no viewer; one microsecond is.
long long DurUs(uint64_t fromMs, uint64_t toMs) { return std::max<long long>(1, Us(toMs) - Us(fromMs)); }

// Builds a metadata event, which names the process or one row and needs no timestamp. A tid of 0
// means that the name belongs to the process, and the key is left out; so no row may be numbered
// 0.
json Meta(const char* what, int tid, const std::string& name) {
    json m = {{"name", what}, {"ph", "M"}, {"pid", kPid}, {"args", {{"name", name}}}};
    if (tid) m["tid"] = tid;
    return m;
}

// "VELO_TAG_L_CPU_MIN (kHz)": a counter names the unit its values are in.
std::string CounterName(int32_t tag) {
    const std::string name = TagNameOrNumber(tag);
    // The kind is looked up by the tag's name, not its number. A tag without a unit must come with
    // an empty string and not null, as the first character is read below.
    const char* unit = KindOfTag(name).unit;
    return *unit ? name + " (" + unit + ")" : name;
}

std::string ServiceSliceName(const VeloCall& c) {
    if (c.isEvent) return "event " + CommandName(c.first);
    return c.IsRelease() ? "release" : "configuration";
}

}  // namespace

std::string TraceJson(const Session& session) {
    const Series s = BuildSeries(session);
    // An empty thread name means the host's own row. The others are numbered by their place in
    // s.threads: the second one gets 10 + 1 = 11.
    auto tidOf = [&s](const std::string& thread) {
        if (thread.empty()) return kHostTid;
        const auto it = std::find(s.threads.begin(), s.threads.end(), thread);
        return kFirstThreadTid + static_cast<int>(it - s.threads.begin());
    };
    json events = json::array();
    events.push_back(Meta("process_name", 0, "camsched-host " + session.label));
    events.push_back(Meta("thread_name", kScenesTid, "scenes"));
    events.push_back(Meta("thread_name", kBoostsTid, "boosts"));
    events.push_back(Meta("thread_name", kHostTid, "host"));
    events.push_back(Meta("thread_name", kServiceTid, "Velo service"));
    events.push_back(Meta("thread_name", kAppliedTid, "applied configuration"));
    for (const std::string& t : s.threads) events.push_back(Meta("thread_name", tidOf(t), "host thread " + t));

    // A complete event (ph X) carries its start and length together, so no end event has to be
    // matched to it. A slice from 5 to 7 ms gets ts 5000 and dur 2000.
    auto slice = [&events](const Slice& sl, int tid, const char* cat) {
        events.push_back({{"name", sl.name},
                          {"cat", cat},
                          {"ph", "X"},
                          {"pid", kPid},
                          {"tid", tid},
                          {"ts", Us(sl.startMs)},
                          {"dur", DurUs(sl.startMs, sl.endMs)},
                          {"args", {{"line", sl.line}}}});
    };
    for (const Slice& sl : s.scenes) slice(sl, kScenesTid, "scene");
    for (const Slice& sl : s.boosts) slice(sl, kBoostsTid, "boost");
    for (const Slice& sl : s.applied) slice(sl, kAppliedTid, "applied");

    // The host's calls, the wait for the lock inside them, and the service's
    // answers; a configuration's flow runs from the call that had it applied
    // to its request and on to the release that ended it.
    for (const HostCall& c : s.calls) {
        json e = {{"name", c.name},
                  {"cat", "call"},
                  {"ph", "X"},
                  {"pid", kPid},
                  {"tid", tidOf(c.thread)},
                  {"ts", Us(c.startMs)},
                  {"dur", DurUs(c.startMs, c.endMs)},
                  {"args", {{"line", c.line}, {"result", c.result}}}};
        if (c.locking) {
            e["args"]["lock wait (ms)"] = c.lockWaitMs;
            e["args"]["lock held (ms)"] = c.lockHeldMs;
        }
        // Flow 0 means that the call belongs to no flow. The viewer joins events by equal bind_id,
        // so this must be the number that the service requests carry.
        if (c.flow) {
            e["bind_id"] = c.flow;
            e["flow_out"] = true;
        }
        events.push_back(e);
        // The wait starts with its call and on the same row, so it is drawn nested in the call's
        // slice. Only a positive wait gets here, so Us is enough and the minimum of DurUs is not
        // needed.
        if (c.lockWaitMs > 0)
            events.push_back({{"name", "waiting for the lock"},
                              {"cat", "lock"},
                              {"ph", "X"},
                              {"pid", kPid},
                              {"tid", tidOf(c.thread)},
                              {"ts", Us(c.startMs)},
                              {"dur", Us(c.lockWaitMs)},
                              {"args", {{"line", c.line}}}});
    }
    for (const ServiceCall& c : s.service) {
        json e = {{"name", ServiceSliceName(c.call)},
                  {"cat", "velo"},
                  {"ph", "X"},
                  {"pid", kPid},
                  {"tid", kServiceTid},
                  {"ts", Us(c.startMs)},
                  {"dur", DurUs(c.startMs, c.endMs)},
                  {"args",
                   {{"line", c.line},
                    {"request", FormatCall(c.call)},
                    {"code", c.call.result},
                    {"answered after (ms)", c.endMs - c.startMs},
                    {"host thread", c.thread.empty() ? "host" : c.thread}}}};
        if (c.flow) {
            e["bind_id"] = c.flow;
            e["flow_in"] = true;
            // The request that ends the flow only receives it; the others also pass it on.
            if (!c.flowEnd) e["flow_out"] = true;
        }
        events.push_back(e);
    }

    // Counters have no "unset": a released tag goes back to 0.
    auto counter = [&events](const std::string& name, const char* cat, const Point& p) {
        // Counter events carry no tid: the viewer tells them apart by process and name, so two
        // tags must not end up with the same CounterName.
        events.push_back({{"name", name},
                          {"cat", cat},
                          {"ph", "C"},
                          {"pid", kPid},
                          {"ts", Us(p.timeMs)},
                          {"args", {{"value", p.set ? p.value : 0}}}});
    };
    for (const auto& kv : s.tags)
        for (const Point& p : kv.second) counter(CounterName(kv.first), "setting", p);
    for (const Point& p : s.level) counter("thermal level", "level", p);
    for (const Point& p : s.temperature) counter("forced temperature", "temperature", p);

    // Indexed by the mark's kind, so the order must follow Mark's enumerators, and a new kind
    // needs an entry here.
    static const char* const cats[] = {"refusal", "escape", "level", "warning", "service"};
    for (const Mark& m : s.marks) {
        // An instant event; the scope t keeps the mark on its own thread's row instead of drawing
        // it across the process.
        json e = {{"name", m.text}, {"cat", cats[m.kind]},    {"ph", "i"},          {"s", "t"},
                  {"pid", kPid},    {"tid", tidOf(m.thread)}, {"ts", Us(m.timeMs)}, {"args", {{"line", m.line}}}};
        if (m.kind == Mark::Refusal) e["args"]["code"] = m.code;
        if (m.kind == Mark::Warning) e["args"]["expected"] = m.allowed;
        events.push_back(e);
    }

    const SessionState& st = session.State();
    const json doc = {{"traceEvents", events},
                      {"displayTimeUnit", "ms"},
                      {"otherData",
                       {{"scenario", session.label},
                        {"waiting on the service (ms)", st.serviceWaitMs},
                        {"lock held (ms)", st.lockHeldMs},
                        {"lock wait (ms)", st.lockWaitMs},
                        {"calls that found the lock taken", st.contended}}}};
    return JsonText(doc, 1) + "\n";
}

}  // namespace camsched_tools
