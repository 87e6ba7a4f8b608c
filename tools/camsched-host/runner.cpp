/*
 * Plays the steps of a parsed scenario against the library's entry table and turns what happens
 * into events of the session's record. RunStep and Escape make the calls; while one is under way
 * the library's requests to the service come back through Observe and its log lines through OnLog,
 * and t_current tells both which host thread to charge them to. Events pass through Record, which
 * puts them into one order under a mutex. Load has to succeed before Run, since until then the
 * table is zeroed.
 */
#include "runner.h"

#include <android/log.h>
#include <cutils/properties.h>
#include <dlfcn.h>
#include <lumenperf_host.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "log_sink.h"
#include "order_warnings.h"
#include "scene_names.h"
#include "schedVeloDebug.h"
#include "schedVeloLogMatch.h"
#include "schedVeloLogMessages.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

bool IsConfiguredScene(int32_t scene) { return !ZrVeloSched::IsBasicScene(scene) && SceneNameOf(scene) != nullptr; }

// The key under which the library looks a configured scene up.
std::string SceneKey(const Step& s) {
    const char* name = SceneNameOf(s.scene);
    std::string key = name ? name : std::to_string(s.scene);
    if (key == ZrVeloSched::kThirdPartyAppScene) key = ZrVeloSched::ThirdPartyKey(s.app);
    return key;
}

std::string Describe(const Step& s) {
    if (s.kind != StepKind::Enable && s.kind != StepKind::Disable) return s.text;
    std::string d = s.kind == StepKind::Enable ? "enable " : "disable ";
    const char* name = SceneNameOf(s.scene);
    d += name ? std::string(name) + " (scene " + std::to_string(s.scene) + ")"
              : "scene " + std::to_string(s.scene) + " (no such scene)";
    if (!s.app.empty()) d += " app " + s.app;
    if (s.durationMs != 0) d += " duration " + std::to_string(s.durationMs) + " ms";
    return d;
}

// The host thread whose calls are under way on this thread.
thread_local HostThread* t_current = nullptr;

// ChangeService indexes this with the numeric value of a CallFilter, so the order here has to
// follow the enumerators. It hands the service a pointer to one element, which has static storage
// and so stays valid after the step is over.
constexpr CallFilter kFilters[] = {CallFilter::Any, CallFilter::Events, CallFilter::Configs, CallFilter::Releases};

// Answers 1 for a call the refusal applies to and 0 for one it passes over. A configuration
// request is whatever is neither an event nor a release.
int MatchFilter(void* user, const VeloHostCall* call) {
    const VeloCall c = CopyCall(*call);
    switch (*static_cast<const CallFilter*>(user)) {
        case CallFilter::Any:
            return 1;
        case CallFilter::Events:
            return c.isEvent ? 1 : 0;
        case CallFilter::Configs:
            return !c.isEvent && !c.IsRelease() ? 1 : 0;
        case CallFilter::Releases:
            return c.IsRelease() ? 1 : 0;
    }
    return 0;
}

const char* FilterName(CallFilter f) {
    switch (f) {
        case CallFilter::Events:
            return "events";
        case CallFilter::Configs:
            return "configuration requests";
        case CallFilter::Releases:
            return "release requests";
        case CallFilter::Any:
            break;
    }
    return "calls";
}

}  // namespace

// A named thread's time is worked out afresh at each call: with baseMs 500, a reading 30 ms after
// start gives 530. The scenario's own thread returns its counter, which stands still until
// AdvanceTo, Observe or RunJoin moves it.
uint64_t HostThread::Now() const {
    if (!real) return clockMs;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return baseMs + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

Runner::Runner(Session* session, bool realTime) : m_session(session), m_realTime(realTime) {
    std::memset(&m_table, 0, sizeof m_table);
    m_idle.kind = EventKind::IdleEscapes;
    m_idle.count = 0;
    t_current = &m_main;
    SetLogHandler([this](int prio, const std::string& tag, const std::string& msg) { OnLog(prio, tag, msg); });
    veloHostSetObserver(&Runner::Observe, this);
}

// Both callbacks lead back to this object, so they are taken away before it goes; t_current points
// into it as well.
Runner::~Runner() {
    veloHostSetObserver(nullptr, nullptr);
    SetLogHandler(LogHandler());
    t_current = nullptr;
}

bool Runner::Load(const std::string& path) {
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "camsched-host: cannot load %s: %s\n", path.c_str(), why ? why : "?");
        return false;
    }
    dlerror();
    void* sym = dlsym(m_handle, "SchedVeloEntry");
    if (!sym) {
        std::fprintf(stderr, "camsched-host: %s has no SchedVeloEntry\n", path.c_str());
        return false;
    }
    auto entry = reinterpret_cast<SchedVeloEntryFn>(sym);
    entry(&m_table);
    // A size other than this host's means a table laid out differently, whose pointers cannot be
    // used. The functions are checked once here because the steps call them without a null test.
    if (m_table.size != sizeof m_table || !m_table.InitializeFunc || !m_table.IsUseVeloEnabledFunc ||
        !m_table.veloEnableFunc || !m_table.veloDisableFunc || !m_table.RealTimeDetectionEscapeFunc ||
        !m_table.UnInitializeFunc) {
        std::fprintf(stderr, "camsched-host: SchedVeloEntry of %s left the table incomplete\n", path.c_str());
        return false;
    }
    return true;
}

// Idle escapes counted so far go in ahead of the event, so they keep their place: three idle
// escapes and then an enable give one event with count 3, followed by the enable's step. The mutex
// is recursive because OnLog and ChangeService call this while holding it.
void Runner::Record(Event e) {
    std::lock_guard<std::recursive_mutex> lock(m_recordMutex);
    if (m_holding) {
        m_held.push_back(std::move(e));
        return;
    }
    if (m_idle.count) {
        m_session->Add(m_idle);
        m_idle.count = 0;
    }
    m_session->Add(std::move(e));
}

Event Runner::At(const HostThread& t, EventKind kind) const {
    Event e;
    e.kind = kind;
    e.timeMs = t.Now();
    e.line = t.line;
    e.step = t.step;
    e.thread = t.name;
    return e;
}

void Runner::Observe(void* user, const VeloHostCall* call) {
    Runner* self = static_cast<Runner*>(user);
    HostThread& t = t_current ? *t_current : self->m_main;
    // A call to the service inside the library is under its lock.
    if (t.inCall && !t.sawLock) {
        // First sign that this call has the lock. The time is taken before the latency below is
        // added, so on a virtual clock the service's answer counts as time the lock is held, not
        // as waiting.
        t.sawLock = true;
        t.lockedMs = t.Now();
    }
    // Moved before the event is stamped: at 100 with a latency of 20 the event is at 120. A real
    // thread's clock runs by itself and needs no addition.
    if (!t.real) t.clockMs += call->latencyMs;
    Event e = self->At(t, EventKind::Velo);
    e.call = CopyCall(*call);
    e.latencyMs = call->latencyMs;
    self->Record(std::move(e));
}

void Runner::OnLog(int priority, const std::string& tag, const std::string& message) {
    HostThread& t = t_current ? *t_current : m_main;
    if (t.inCall && !t.sawLock && tag == ZrVeloSched::kLogTag) {
        t.sawLock = true;
        t.lockedMs = t.Now();
    }
    Event e = At(t, EventKind::Log);
    e.priority = priority;
    e.tag = tag;
    e.text = message;
    // Held to the end so that a Level event follows the log line it was read from with no other
    // thread's event between them, and so that m_level and m_correction change under it.
    std::lock_guard<std::recursive_mutex> lock(m_recordMutex);
    Record(std::move(e));

    // The level the library works out for a request shows in its lookup line:
    // function, line, scene, the level asked, the level of the entry used, ...
    std::vector<std::string> f;
    if (tag == ZrVeloSched::kLogTag && (ZrVeloSched::MatchLogMessage(ZrVeloSched::kLogLookup, message, &f) ||
                                        ZrVeloSched::MatchLogMessage(ZrVeloSched::kLogLookupSetting, message, &f))) {
        const int level = std::atoi(f[3].c_str());
        const int correction = std::atoi(f[4].c_str());
        if (level != m_level || correction != m_correction) {
            m_level = level;
            m_correction = correction;
            Event l = At(t, EventKind::Level);
            l.level = level;
            l.correction = correction;
            Record(std::move(l));
        }
    }
}

// Has to come right before the call and be matched by a Result with locking true, which takes the
// count down again. The count is read and raised in one atomic step, so of two calls starting
// together the later one to raise it sees the other and is marked contended.
void Runner::BeginLockingCall(HostThread& t) {
    t.inCall = true;
    t.sawLock = false;
    t.contended = m_lockingCalls++ > 0;
    t.calledMs = t.Now();
}

void Runner::Result(HostThread& t, const std::string& text, int value, bool locking) {
    Event e = At(t, EventKind::Result);
    e.result = text;
    e.value = value;
    if (locking) {
        --m_lockingCalls;
        // A call that found another under way waited for the lock up to the
        // first thing the library did under it; from then on it held it.
        const uint64_t locked = !t.contended ? t.calledMs : t.sawLock ? t.lockedMs : e.timeMs;
        e.locking = true;
        e.calledMs = t.calledMs;
        // Called at 100, first seen under the lock at 130 and back at 150, a contended call waited
        // 30 ms and held the lock for 20. If it gave no sign, all 50 count as waiting;
        // uncontended, all 50 count as held.
        e.lockWaitMs = locked - t.calledMs;
        e.lockHeldMs = e.timeMs - locked;
    }
    t.inCall = false;
    Record(std::move(e));
}

// A written escape is recorded like other calls; a periodic one is held back until its outcome is
// known, then either counted in m_idle or passed on whole. Periodic escapes run only on the
// scenario's own thread, which waits during a join, so no named thread's events fall among the
// held ones.
void Runner::Escape(HostThread& t, size_t index, uint32_t count, bool periodic) {
    Event e = At(t, EventKind::Step);
    e.what = StepKind::Escape;
    e.periodic = periodic;
    e.count = count;
    e.text = periodic ? "escape " + std::to_string(count) + " (every " + std::to_string(m_everyMs) + " ms)"
                      : m_session->steps[index].text;
    if (!periodic) {
        Record(std::move(e));
        BeginLockingCall(t);
        const bool r = m_table.RealTimeDetectionEscapeFunc(count);
        Result(t, r ? "true" : "false", r ? 1 : 0, true);
        return;
    }
    // What a periodic escape brings is held until it shows it did something.
    OrderWarning warning;
    // Asked before the escape's own events reach the session, since the warning depends on the
    // state the escape finds.
    const bool warns = WarningFor(m_session->State(), e, &warning);
    {
        std::lock_guard<std::recursive_mutex> lock(m_recordMutex);
        m_holding = true;
        m_held.assign(1, e);
    }
    BeginLockingCall(t);
    const bool r = m_table.RealTimeDetectionEscapeFunc(count);
    Result(t, r ? "true" : "false", r ? 1 : 0, true);
    std::vector<Event> held;
    {
        std::lock_guard<std::recursive_mutex> lock(m_recordMutex);
        m_holding = false;
        const Event& result = m_held.back();
        // Idle means that it returned false, draws no order warning, brought nothing but its own
        // step and result, and took no time. A single log line or service call makes three held
        // events and so keeps it in the record.
        if (!r && !warns && m_held.size() == 2 && result.lockWaitMs == 0 && result.lockHeldMs == 0) {
            m_idle.timeMs = e.timeMs;
            m_idle.line = e.line;
            m_idle.step = e.step;
            ++m_idle.count;
            return;
        }
        held.swap(m_held);
    }
    // Replayed after holding is off, or Record would put them back into m_held. The first of them
    // also brings out the idle count from before.
    for (Event& h : held) Record(std::move(h));
}

// Periodic escapes due on the way run first, one due exactly at the target included. With a period
// of 100, the next due at 100 and a target of 250, they run at 100 and 200, the clock ends at 250
// and the next is due at 300. A real thread just sleeps and runs none.
void Runner::AdvanceTo(HostThread& t, uint64_t target, size_t index) {
    if (t.real) {
        const uint64_t now = t.Now();
        if (target > now) std::this_thread::sleep_for(std::chrono::milliseconds(target - now));
        return;
    }
    auto wait = [this, &t](uint64_t until) {
        if (m_realTime && until > t.clockMs) std::this_thread::sleep_for(std::chrono::milliseconds(until - t.clockMs));
        // The clock does not run back: latency during an escape may have carried it past the next
        // due time or the target, and then it stays where it is.
        if (until > t.clockMs) t.clockMs = until;
    };
    while (m_everyMs != 0 && m_nextEscapeMs <= target) {
        wait(m_nextEscapeMs);
        m_nextEscapeMs += m_everyMs;
        Escape(t, index, ++m_escapeCount, true);
    }
    wait(target);
}

bool Runner::Run() {
    for (size_t i = 0; i < m_session->steps.size(); ++i) {
        if (!m_session->steps[i].thread.empty()) continue;  // its join runs it
        // m_failed is looked at as well because a failure on a named thread reaches here only
        // through it; RunStep returns true for the join itself.
        if (!RunStep(m_main, i) || m_failed) return false;
    }
    Record(At(m_main, EventKind::End));
    return true;
}

void Runner::RunJoin(size_t index) {
    // Each thread's lines in scenario order; all start together.
    std::vector<std::string> names;
    std::map<std::string, std::vector<size_t>> lines;
    for (const size_t s : m_session->steps[index].threadSteps) {
        const std::string& name = m_session->steps[s].thread;
        if (!lines.count(name)) names.push_back(name);
        lines[name].push_back(s);
    }
    // Threads race for real: the service's answers take real time too.
    veloHostSetLatency(m_slowMs, 1);
    // Sized once before a thread starts: each running thread keeps a reference and its t_current
    // into it, which a reallocation would break.
    std::vector<HostThread> threads(names.size());
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < names.size(); ++i) {
        threads[i].name = names[i];
        threads[i].real = true;
        threads[i].baseMs = m_main.clockMs;
        threads[i].start = start;
        threads[i].step = index;
        threads[i].line = m_session->steps[index].line;
    }
    std::vector<std::thread> running;
    for (size_t i = 0; i < names.size(); ++i) {
        running.emplace_back([this, &threads, &lines, &names, i] {
            HostThread& t = threads[i];
            t_current = &t;
            // The name is already in the map, so the lookup inserts nothing and the threads can do
            // it at once. m_failed makes the others stop before their next line.
            for (const size_t s : lines[names[i]])
                if (m_failed || !RunStep(t, s)) {
                    m_failed = true;
                    break;
                }
            t_current = nullptr;
        });
    }
    uint64_t end = m_main.clockMs;
    for (size_t i = 0; i < running.size(); ++i) {
        running[i].join();
        // Read after its join, so the scenario's clock goes on from when the last thread was done:
        // from 1000, threads taking 40 and 70 ms bring it to about 1070.
        end = std::max(end, threads[i].Now());
    }
    veloHostSetLatency(m_slowMs, m_realTime ? 1 : 0);
    m_main.clockMs = end;
}

bool Runner::SetProperty(HostThread& t, const std::string& name, const std::string& value) {
    if (property_set(name.c_str(), value.c_str()) == 0) return true;
    std::fflush(stdout);
    std::fprintf(stderr, "camsched-host: %s:%d: cannot set property '%s'\n", m_session->label.c_str(), t.line,
                 name.c_str());
    return false;
}

void Runner::ForceTemperature(HostThread& t, int32_t temperature) {
    Event e = At(t, EventKind::Temperature);
    e.temperature = temperature;
    Record(std::move(e));
}

void Runner::ChangeService(HostThread& t, const Step& s) {
    // Threads of a join may change the service at once.
    std::lock_guard<std::recursive_mutex> lock(m_recordMutex);
    const SessionState& state = m_session->State();
    Event e = At(t, EventKind::Service);
    e.down = state.serviceDown;
    e.latencyMs = m_slowMs;
    switch (s.service) {
        case ServiceChange::Down:
            veloHostSetDown(1);
            e.down = true;
            e.text = "the Velo service is down: every call is refused with " + std::to_string(VELO_HOST_SERVICE_DOWN);
            break;
        case ServiceChange::Up:
            veloHostSetDown(0);
            e.down = false;
            e.text = "the Velo service is up";
            break;
        case ServiceChange::Slow:
            m_slowMs = s.sleepMs;
            // On a named thread the wait has to be real even in a virtual run, as its clock is the
            // real one.
            veloHostSetLatency(m_slowMs, m_realTime || t.real ? 1 : 0);
            e.latencyMs = m_slowMs;
            e.text = m_slowMs ? "the Velo service takes " + std::to_string(m_slowMs) + " ms to answer each call"
                              : "the Velo service answers at once";
            break;
        case ServiceChange::RefuseNext:
            veloHostRefuseNext(s.count, s.code, &MatchFilter,
                               const_cast<CallFilter*>(&kFilters[static_cast<int>(s.filter)]));
            e.text = "the Velo service refuses the next " + std::to_string(s.count) + " " + FilterName(s.filter) +
                     " with " + std::to_string(s.code);
            break;
    }
    Record(std::move(e));
}

bool Runner::RunStep(HostThread& t, size_t index) {
    const Step& s = m_session->steps[index];
    t.step = index;
    t.line = s.line;
    Event e = At(t, EventKind::Step);
    e.what = s.kind;
    e.text = Describe(s);
    e.sceneMode = s.scene;
    e.count = s.count;
    const bool sceneStep = s.kind == StepKind::Enable || s.kind == StepKind::Disable;
    if (sceneStep) {
        e.configured = IsConfiguredScene(s.scene);
        e.scene = e.configured ? SceneKey(s) : std::string(SceneNameOf(s.scene) ? SceneNameOf(s.scene) : "");
    }
    // Recorded before the call so that what the call brings comes after it. Escape makes its own
    // step event, which would otherwise appear twice.
    if (s.kind != StepKind::Escape) Record(std::move(e));

    switch (s.kind) {
        case StepKind::Init: {
            BeginLockingCall(t);
            const int r = m_table.InitializeFunc();
            Result(t, std::to_string(r), r, true);
            if (r == 0) {
                Event u = At(t, EventKind::UseSwitch);
                u.use = m_table.IsUseVeloEnabledFunc();
                Record(std::move(u));
            } else {
                // A failed init counts against the run unless the very next step is an expect
                // result, which then judges it; a line in between, even another expect, leaves it
                // unchecked.
                const bool checked = index + 1 < m_session->steps.size() &&
                                     m_session->steps[index + 1].kind == StepKind::Expect &&
                                     m_session->steps[index + 1].expect.kind == ExpectKind::Result;
                if (!checked) m_initFailed = true;
            }
            break;
        }
        case StepKind::Uninit:
            m_table.UnInitializeFunc();
            Result(t, "done", 0, false);
            break;
        case StepKind::Use: {
            const bool r = m_table.IsUseVeloEnabledFunc();
            Result(t, r ? "true" : "false", r ? 1 : 0, false);
            break;
        }
        case StepKind::Enable:
        case StepKind::Disable: {
            VeloSetParam p{};
            p.sceneMode = static_cast<sceneMode>(s.scene);
            p.appName = s.app;
            p.durationMs = s.durationMs;
            BeginLockingCall(t);
            const int r = s.kind == StepKind::Enable ? m_table.veloEnableFunc(p) : m_table.veloDisableFunc(p);
            Result(t, std::to_string(r), r, true);
            break;
        }
        case StepKind::Escape:
            Escape(t, index, s.count, false);
            break;
        case StepKind::SetProp:
            if (!SetProperty(t, s.propName, s.propValue)) return false;
            // Nine digits at most, so atoi stays within an int: 999999999 fits. Other values are
            // set but record no temperature.
            if (s.propName == ZrVeloSched::kPropertyTemperature && !s.propValue.empty() &&
                s.propValue.find_first_not_of("0123456789") == std::string::npos && s.propValue.size() < 10)
                ForceTemperature(t, std::atoi(s.propValue.c_str()));
            break;
        case StepKind::Temperature:
            if (!SetProperty(t, ZrVeloSched::kPropertyDebug, "1") ||
                !SetProperty(t, ZrVeloSched::kPropertyTemperature, std::to_string(s.temperature)))
                return false;
            ForceTemperature(t, s.temperature);
            break;
        case StepKind::Ramp: {
            const uint64_t from = t.Now();
            int32_t last = s.temperature;
            if (!SetProperty(t, ZrVeloSched::kPropertyDebug, "1") ||
                !SetProperty(t, ZrVeloSched::kPropertyTemperature, std::to_string(last)))
                return false;
            ForceTemperature(t, last);
            for (uint64_t done = 0; done < s.rampMs;) {
                done = std::min<uint64_t>(done + s.rampStepMs, s.rampMs);
                AdvanceTo(t, from + done, index);
                const int64_t span = static_cast<int64_t>(s.rampTo) - s.temperature;
                // Worked out in 64 bits, as span times done need not fit in 32. From 30 to 40 over
                // 5000 ms in steps of 2000, done is 2000, 4000 and 5000 and the temperatures are
                // 34, 38 and 40.
                const int32_t now = static_cast<int32_t>(s.temperature + span * static_cast<int64_t>(done) /
                                                                             static_cast<int64_t>(s.rampMs));
                if (now == last) continue;
                last = now;
                if (!SetProperty(t, ZrVeloSched::kPropertyTemperature, std::to_string(now))) return false;
                ForceTemperature(t, now);
            }
            break;
        }
        case StepKind::Service:
            ChangeService(t, s);
            break;
        case StepKind::Refuse:
            veloHostQueueResult(s.code);
            break;
        case StepKind::Sleep:
            AdvanceTo(t, t.Now() + s.sleepMs, index);
            break;
        case StepKind::At:
            AdvanceTo(t, s.atMs, index);
            break;
        case StepKind::Every:
            // A period of 0 turns periodic escapes off in AdvanceTo. Otherwise the first comes one
            // full period from now, whatever an earlier schedule had due.
            m_everyMs = s.everyMs;
            m_nextEscapeMs = t.clockMs + s.everyMs;
            break;
        case StepKind::Join:
            RunJoin(index);
            break;
        case StepKind::Dump:
        case StepKind::Expect:
            break;
    }
    return true;
}

}  // namespace camsched_tools
