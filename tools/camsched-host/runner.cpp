#include "runner.h"

#include <android/log.h>
#include <cutils/properties.h>
#include <dlfcn.h>
#include <lumenperf_host.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "log_sink.h"
#include "order_warnings.h"
#include "scene_names.h"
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

}  // namespace

Runner::Runner(Session* session, bool realTime) : m_session(session), m_realTime(realTime) {
    std::memset(&m_table, 0, sizeof m_table);
    m_idle.kind = EventKind::IdleEscapes;
    m_idle.count = 0;
    SetLogHandler([this](int prio, const std::string& tag, const std::string& msg) { OnLog(prio, tag, msg); });
    veloHostSetObserver(&Runner::Observe, this);
}

Runner::~Runner() {
    veloHostSetObserver(nullptr, nullptr);
    SetLogHandler(LogHandler());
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
    if (m_table.size != sizeof m_table || !m_table.InitializeFunc || !m_table.IsUseVeloEnabledFunc ||
        !m_table.veloEnableFunc || !m_table.veloDisableFunc || !m_table.RealTimeDetectionEscapeFunc ||
        !m_table.UnInitializeFunc) {
        std::fprintf(stderr, "camsched-host: SchedVeloEntry of %s left the table incomplete\n", path.c_str());
        return false;
    }
    return true;
}

void Runner::Record(Event e) {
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

Event Runner::At(EventKind kind) const {
    Event e;
    e.kind = kind;
    e.timeMs = m_clockMs;
    e.line = m_line;
    e.step = m_step;
    return e;
}

void Runner::Observe(void* user, const VeloHostCall* call) {
    Runner* self = static_cast<Runner*>(user);
    Event e = self->At(EventKind::Velo);
    e.call = CopyCall(*call);
    self->Record(std::move(e));
}

void Runner::OnLog(int priority, const std::string& tag, const std::string& message) {
    Event e = At(EventKind::Log);
    e.priority = priority;
    e.tag = tag;
    e.text = message;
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
            Event l = At(EventKind::Level);
            l.level = level;
            l.correction = correction;
            Record(std::move(l));
        }
    }
}

void Runner::Result(const std::string& text, int value) {
    Event e = At(EventKind::Result);
    e.result = text;
    e.value = value;
    Record(std::move(e));
}

void Runner::Escape(size_t index, uint32_t count, bool periodic) {
    Event e = At(EventKind::Step);
    e.what = StepKind::Escape;
    e.periodic = periodic;
    e.count = count;
    e.text = periodic ? "escape " + std::to_string(count) + " (every " + std::to_string(m_everyMs) + " ms)"
                      : m_session->steps[index].text;
    if (!periodic) {
        Record(std::move(e));
        const bool r = m_table.RealTimeDetectionEscapeFunc(count);
        Result(r ? "true" : "false", r ? 1 : 0);
        return;
    }
    // What a periodic escape brings is held until it shows it did something.
    OrderWarning warning;
    const bool warns = WarningFor(m_session->State(), e, &warning);
    m_holding = true;
    m_held.assign(1, e);
    const bool r = m_table.RealTimeDetectionEscapeFunc(count);
    Result(r ? "true" : "false", r ? 1 : 0);
    m_holding = false;
    if (!r && !warns && m_held.size() == 2) {
        m_idle.timeMs = e.timeMs;
        m_idle.line = e.line;
        m_idle.step = e.step;
        ++m_idle.count;
        return;
    }
    std::vector<Event> held;
    held.swap(m_held);
    for (Event& h : held) Record(std::move(h));
}

void Runner::AdvanceTo(uint64_t target, size_t index) {
    auto wait = [this](uint64_t until) {
        if (m_realTime && until > m_clockMs) std::this_thread::sleep_for(std::chrono::milliseconds(until - m_clockMs));
        m_clockMs = until;
    };
    while (m_everyMs != 0 && m_nextEscapeMs <= target) {
        wait(m_nextEscapeMs);
        m_nextEscapeMs += m_everyMs;
        Escape(index, ++m_escapeCount, true);
    }
    wait(target);
}

bool Runner::Run() {
    for (size_t i = 0; i < m_session->steps.size(); ++i)
        if (!RunStep(i)) return false;
    Record(At(EventKind::End));
    return true;
}

bool Runner::RunStep(size_t index) {
    const Step& s = m_session->steps[index];
    m_step = index;
    m_line = s.line;
    Event e = At(EventKind::Step);
    e.what = s.kind;
    e.text = Describe(s);
    e.sceneMode = s.scene;
    e.count = s.count;
    const bool sceneStep = s.kind == StepKind::Enable || s.kind == StepKind::Disable;
    if (sceneStep) {
        e.configured = IsConfiguredScene(s.scene);
        e.scene = e.configured ? SceneKey(s) : std::string(SceneNameOf(s.scene) ? SceneNameOf(s.scene) : "");
    }
    if (s.kind != StepKind::Escape) Record(std::move(e));

    switch (s.kind) {
        case StepKind::Init: {
            const int r = m_table.InitializeFunc();
            Result(std::to_string(r), r);
            if (r == 0) {
                Event u = At(EventKind::UseSwitch);
                u.use = m_table.IsUseVeloEnabledFunc();
                Record(std::move(u));
            } else {
                const bool checked = index + 1 < m_session->steps.size() &&
                                     m_session->steps[index + 1].kind == StepKind::Expect &&
                                     m_session->steps[index + 1].expect.kind == ExpectKind::Result;
                if (!checked) m_initFailed = true;
            }
            break;
        }
        case StepKind::Uninit:
            m_table.UnInitializeFunc();
            Result("done", 0);
            break;
        case StepKind::Use: {
            const bool r = m_table.IsUseVeloEnabledFunc();
            Result(r ? "true" : "false", r ? 1 : 0);
            break;
        }
        case StepKind::Enable:
        case StepKind::Disable: {
            VeloSetParam p{};
            p.sceneMode = static_cast<sceneMode>(s.scene);
            p.appName = s.app;
            p.durationMs = s.durationMs;
            const int r = s.kind == StepKind::Enable ? m_table.veloEnableFunc(p) : m_table.veloDisableFunc(p);
            Result(std::to_string(r), r);
            break;
        }
        case StepKind::Escape:
            Escape(index, s.count, false);
            break;
        case StepKind::SetProp:
            if (property_set(s.propName.c_str(), s.propValue.c_str()) != 0) {
                std::fflush(stdout);
                std::fprintf(stderr, "camsched-host: %s:%d: cannot set property '%s'\n", m_session->label.c_str(),
                             s.line, s.propName.c_str());
                return false;
            }
            break;
        case StepKind::Refuse:
            veloHostQueueResult(s.code);
            break;
        case StepKind::Sleep:
            AdvanceTo(m_clockMs + s.sleepMs, index);
            break;
        case StepKind::At:
            AdvanceTo(s.atMs, index);
            break;
        case StepKind::Every:
            m_everyMs = s.everyMs;
            m_nextEscapeMs = m_clockMs + s.everyMs;
            break;
        case StepKind::Dump:
        case StepKind::Expect:
            break;
    }
    return true;
}

}  // namespace camsched_tools
