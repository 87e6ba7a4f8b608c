// camsched-host: a camera host on a desktop. Loads libcamschedVelo.so the way
// the camera host process does and drives its six entry functions from a
// scenario, printing what the library logged and what reached the Velo service.

#include <android/log.h>
#include <cutils/properties.h>
#include <dlfcn.h>
#include <lumenperf_host.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_sink.h"
#include "scenario.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "velo_trace.h"

namespace {

using namespace camsched_tools;

const char kUsage[] =
    "Usage: camsched-host [OPTIONS] [SCENARIO]\n"
    "\n"
    "Loads libcamschedVelo.so with dlopen, resolves SchedVeloEntry, fills the\n"
    "entry table and drives its six functions as a camera host does, one\n"
    "scenario line at a time. SCENARIO is a file; without one, or with \"-\",\n"
    "the scenario is read from standard input. The whole scenario is checked\n"
    "before its first line runs.\n"
    "\n"
    "Options:\n"
    "  --lib PATH          library to load (default: ../lib/libcamschedVelo.so\n"
    "                      beside this program's folder)\n"
    "  --device-root DIR   folder that stands for the device's \"/\"; the library\n"
    "                      reads DIR/odm/etc/camera/zrSched/camerapowerconfig.xml\n"
    "                      (sets CAMSCHED_DEVICE_ROOT)\n"
    "  --key FILE          key file of the encrypted configuration, 64 hex digits\n"
    "                      (sets CAMSCHED_KEY_FILE)\n"
    "  --properties FILE   seed system properties from FILE, one NAME=VALUE a\n"
    "                      line (sets CAMSCHED_PROPERTY_FILE)\n"
    "  --no-log            do not print the log lines\n"
    "  --brief-init        during init, print only warning and error lines and a\n"
    "                      count of the others (loading the configuration logs\n"
    "                      every setting it reads)\n"
    "  -h, --help          show this help\n"
    "\n"
    "Scenario lines ('#' starts a comment; blank lines are ignored):\n"
    "  init                        InitializeFunc\n"
    "  uninit                      UnInitializeFunc\n"
    "  use                         IsUseVeloEnabledFunc\n"
    "  enable SCENE [app=NAME] [duration=MS]\n"
    "                              veloEnableFunc with that request\n"
    "  disable SCENE [app=NAME] [duration=MS]\n"
    "                              veloDisableFunc with that request\n"
    "  escape COUNT                RealTimeDetectionEscapeFunc(COUNT); the library\n"
    "                              looks at multiples of 128 only\n"
    "  setprop NAME [VALUE]        set a system property; without VALUE, unset it\n"
    "  refuse CODE                 the Velo service answers its next call with\n"
    "                              CODE (non-zero) instead of accepting it\n"
    "  sleep MS                    wait MS milliseconds (at most 60000)\n"
    "\n"
    "SCENE is a scene name such as backNormalPreview or thirdPartyApp, or a\n"
    "number (any 32-bit value, also ones the library refuses). app= is the\n"
    "application name (used for thirdPartyApp), duration= the request's\n"
    "duration in ms (0, the default, keeps the configured one).\n"
    "\n"
    "The library takes no temperature from the host: to change the thermal\n"
    "level, force a temperature through the debug properties, e.g.\n"
    "  setprop vendor.debug.camera.sched.debug.enable 1\n"
    "  setprop vendor.debug.camera.sched.temperature 44\n"
    "The level is worked out again on the next enable of a configured scene.\n"
    "\n"
    "Output, in order: each scenario line as \"[FILE:LINE] text\", then the log\n"
    "lines written meanwhile (\"log: I/ZrVeloSched: ...\"), the calls that\n"
    "reached the Velo service (\"velo: event ...\", \"velo: config ...\",\n"
    "\"velo: release ...\") and the function's result (\"=> ...\"). A summary\n"
    "closes the run: requests sent and refused, and the configuration applied\n"
    "now (the last accepted configuration request not followed by an accepted\n"
    "release).\n"
    "\n"
    "Exit status: 0 when the scenario ran to its end, 1 for a bad scenario line\n"
    "or a step the host could not carry out, 2 for bad options or a library\n"
    "that cannot be loaded.\n";

struct Options {
    std::string lib;
    std::string scenario = "-";
    bool printLog = true;
    bool briefInit = false;
};

void Usage(const char* problem) {
    std::fprintf(stderr, "camsched-host: %s\nTry 'camsched-host --help'.\n", problem);
}

std::string DefaultLibrary() {
    char self[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "libcamschedVelo.so";
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/'));
    std::string lib = dir + "/../lib/libcamschedVelo.so";
    char* real = realpath(lib.c_str(), nullptr);
    if (!real) return lib;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// 0: go on, 1: done (help shown), 2: bad options.
int ParseOptions(int argc, char** argv, Options* o) {
    bool haveScenario = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* env) -> bool {
            if (i + 1 >= argc) {
                Usage(("option " + a + " needs a value").c_str());
                return false;
            }
            const char* v = argv[++i];
            if (env)
                setenv(env, v, 1);
            else
                o->lib = v;
            return true;
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (a == "--lib") {
            if (!value(nullptr)) return 2;
        } else if (a == "--device-root") {
            if (!value("CAMSCHED_DEVICE_ROOT")) return 2;
        } else if (a == "--key") {
            if (!value("CAMSCHED_KEY_FILE")) return 2;
        } else if (a == "--properties") {
            if (!value("CAMSCHED_PROPERTY_FILE")) return 2;
        } else if (a == "--no-log") {
            o->printLog = false;
        } else if (a == "--brief-init") {
            o->briefInit = true;
        } else if (a.size() > 1 && a[0] == '-') {
            Usage(("unknown option " + a).c_str());
            return 2;
        } else if (haveScenario) {
            Usage("only one scenario file may be given");
            return 2;
        } else {
            o->scenario = a;
            haveScenario = true;
        }
    }
    if (o->lib.empty()) o->lib = DefaultLibrary();
    return 0;
}

class Host {
public:
    Host(const std::string& label, const Options& o) : m_label(label), m_printLog(o.printLog), m_briefInit(o.briefInit) {}

    bool Load(const std::string& path) {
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
        std::memset(&m_table, 0, sizeof m_table);
        entry(&m_table);
        if (m_table.size != sizeof m_table || !m_table.InitializeFunc || !m_table.IsUseVeloEnabledFunc ||
            !m_table.veloEnableFunc || !m_table.veloDisableFunc || !m_table.RealTimeDetectionEscapeFunc ||
            !m_table.UnInitializeFunc) {
            std::fprintf(stderr, "camsched-host: SchedVeloEntry of %s left the table incomplete\n", path.c_str());
            return false;
        }
        std::printf("camsched-host: loaded %s\n", path.c_str());
        return true;
    }

    void Attach() {
        SetLogHandler([this](int prio, const std::string& tag, const std::string& msg) {
            if (!m_printLog) return;
            if (m_folding && prio < ANDROID_LOG_WARN) {
                ++m_folded;
                return;
            }
            std::printf("  log: %s\n", FormatLogLine(prio, tag, msg).c_str());
        });
        veloHostSetObserver(&Host::Observe, this);
    }

    void Detach() {
        veloHostSetObserver(nullptr, nullptr);
        SetLogHandler(LogHandler());
    }

    // False when the host could not carry the step out.
    bool Run(const Step& s) {
        m_where = m_label + ":" + std::to_string(s.line);
        std::printf("[%s] %s\n", m_where.c_str(), Describe(s).c_str());
        switch (s.kind) {
            case StepKind::Init: {
                m_folding = m_briefInit;
                m_folded = 0;
                const int r = m_table.InitializeFunc();
                m_folding = false;
                if (m_folded) std::printf("  log: (%zu info lines not shown)\n", m_folded);
                std::printf("  => %d\n", r);
                break;
            }
            case StepKind::Uninit:
                m_table.UnInitializeFunc();
                std::printf("  => done\n");
                break;
            case StepKind::Use:
                std::printf("  => %s\n", m_table.IsUseVeloEnabledFunc() ? "true" : "false");
                break;
            case StepKind::Enable:
            case StepKind::Disable: {
                VeloSetParam p{};
                p.sceneMode = static_cast<sceneMode>(s.scene);
                p.appName = s.app;
                p.durationMs = s.durationMs;
                const int r = s.kind == StepKind::Enable ? m_table.veloEnableFunc(p) : m_table.veloDisableFunc(p);
                std::printf("  => %d\n", r);
                break;
            }
            case StepKind::Escape:
                std::printf("  => %s\n", m_table.RealTimeDetectionEscapeFunc(s.count) ? "true" : "false");
                break;
            case StepKind::SetProp:
                if (property_set(s.propName.c_str(), s.propValue.c_str()) != 0) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "camsched-host: %s: cannot set property '%s'\n", m_where.c_str(),
                                 s.propName.c_str());
                    return false;
                }
                break;
            case StepKind::Refuse:
                veloHostQueueResult(s.code);
                break;
            case StepKind::Sleep:
                std::this_thread::sleep_for(std::chrono::milliseconds(s.sleepMs));
                break;
        }
        return true;
    }

    void Summary() const {
        std::printf("\nsummary: requests sent %zu, refused %zu (events %zu, configurations %zu, releases %zu)\n",
                    m_trace.Sent(), m_trace.Refused(), m_trace.Events(), m_trace.Configurations(),
                    m_trace.Releases());
        if (m_trace.HasApplied())
            std::printf("applied configuration: %s (sent at %s)\n", FormatSettings(m_trace.Applied()).c_str(),
                        m_trace.AppliedWhere().c_str());
        else
            std::printf("applied configuration: none\n");
        if (m_trace.ActiveBoosts().empty()) {
            std::printf("active boosts: none\n");
        } else {
            std::string list;
            for (const auto& b : m_trace.ActiveBoosts())
                list += (list.empty() ? "" : ", ") + std::to_string(b.first) + " (sent at " + b.second + ")";
            std::printf("active boosts: %s\n", list.c_str());
        }
    }

private:
    static void Observe(void* user, const VeloHostCall* call) {
        Host* self = static_cast<Host*>(user);
        const VeloCall c = CopyCall(*call);
        self->m_trace.Add(c, self->m_where);
        std::printf("  velo: %s\n", FormatCall(c).c_str());
    }

    static std::string Describe(const Step& s) {
        if (s.kind != StepKind::Enable && s.kind != StepKind::Disable) return s.text;
        std::string d = s.kind == StepKind::Enable ? "enable " : "disable ";
        const char* name = SceneNameOf(s.scene);
        d += name ? std::string(name) + " (scene " + std::to_string(s.scene) + ")"
                  : "scene " + std::to_string(s.scene) + " (no such scene)";
        if (!s.app.empty()) d += " app " + s.app;
        if (s.durationMs != 0) d += " duration " + std::to_string(s.durationMs) + " ms";
        return d;
    }

    std::string m_label;
    bool m_printLog;
    bool m_briefInit;
    bool m_folding = false;
    size_t m_folded = 0;
    void* m_handle = nullptr;
    SchedVeloEntryTable m_table;
    std::string m_where = "load";
    VeloTracker m_trace;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int parsed = ParseOptions(argc, argv, &o);
    if (parsed == 1) return 0;
    if (parsed != 0) return 2;

    std::vector<Step> steps;
    ScenarioError err;
    const std::string label = o.scenario == "-" ? "<stdin>" : o.scenario;
    bool ok;
    if (o.scenario == "-") {
        ok = ParseScenario(std::cin, &steps, &err);
    } else {
        std::ifstream in(o.scenario);
        if (!in) {
            std::fprintf(stderr, "camsched-host: cannot open scenario %s: %s\n", o.scenario.c_str(),
                         std::strerror(errno));
            return 2;
        }
        ok = ParseScenario(in, &steps, &err);
    }
    if (!ok) {
        std::fprintf(stderr, "camsched-host: %s:%d: %s\n", label.c_str(), err.line, err.message.c_str());
        return 1;
    }

    Host host(label, o);
    host.Attach();
    if (!host.Load(o.lib)) {
        host.Detach();
        return 2;
    }
    int status = 0;
    for (const Step& s : steps) {
        if (!host.Run(s)) {
            status = 1;
            break;
        }
    }
    host.Detach();
    host.Summary();
    std::fflush(stdout);
    return status;
}
