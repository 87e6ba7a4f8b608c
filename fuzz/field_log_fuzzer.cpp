// The field-log reader on any bytes as a device's log, and what is made of
// each session it finds: the session record with its order warnings, the
// trace, the timeline and the desk replay. Every session's times run
// forward, each call points at its own step, and the desk replay is a
// scenario the host reads, whatever the log held; a breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desk_scenario.h"
#include "field_log.h"
#include "order_warnings.h"
#include "scenario.h"
#include "session.h"
#include "timeline.h"
#include "trace.h"

namespace {

using namespace camsched_tools;

// Says which invariant broke before aborting, so a find names its fault.
void CheckAt(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "field_log_fuzzer.cpp:%d: invariant broken\n", line);
    std::abort();
}
#define Check(holds) CheckAt((holds), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FieldLog log = ReadFieldLogText(text, FieldReadOptions{"fuzz.log", nullptr});
    Check(log.garbled.size() <= log.garbledCount);
    for (const FieldSession& s : log.sessions) {
        uint64_t last = 0;
        for (const Event& e : s.events) {
            Check(e.timeMs >= last);
            last = e.timeMs;
        }
        for (const FieldCall& c : s.calls)
            Check(c.event < s.events.size() && s.events[c.event].kind == EventKind::Step);

        Session session;
        session.label = "fuzz.log";
        session.clock = s.clock;
        OrderWarnings warnings(&session);
        session.Listen(&warnings);
        for (const Event& e : s.events) session.Add(e);
        Check(!TraceJson(session).empty());
        const std::string svg = TimelineSvg(session);
        // However far the clock runs, the axis keeps a readable number of ticks.
        size_t ticks = 0;
        for (size_t at = svg.find("class=\"tick time\""); at != std::string::npos;
             at = svg.find("class=\"tick time\"", at + 1))
            ++ticks;
        Check(ticks >= 1 && ticks <= 20);

        const DeskScenario desk = WriteDeskScenario(log, s, "fuzz.log");
        std::vector<Step> steps;
        std::vector<ScenarioError> errors;
        Check(ParseScenario(desk.text, &steps, &errors));
        for (const auto& kv : desk.calls) Check(kv.second < s.calls.size());
    }
    return 0;
}
