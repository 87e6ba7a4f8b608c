// camsched-host: a camera host on a desktop. Loads libcamschedVelo.so the way
// the camera host process does and drives its six entry functions from a
// scenario on a virtual clock. The run is kept as one record of the session;
// the printed output, the expectations, the trace and the timeline are views
// over it.

#include <limits.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bounded.h"
#include "dump.h"
#include "expectations.h"
#include "file_io.h"
#include "labels.h"
#include "order_warnings.h"
#include "runner.h"
#include "scenario.h"
#include "schedVeloConfigFile.h"
#include "schedVeloLimits.h"
#include "session.h"
#include "state.h"
#include "text_view.h"
#include "timeline.h"
#include "trace.h"

namespace {

using namespace camsched_tools;

// Exit statuses.
constexpr int kOk = 0;
constexpr int kExpectationFailed = 1;
constexpr int kTrouble = 2;
constexpr int kInitFailed = 3;

const std::string kFooter =
    "\n"
    "SCENARIO is a file; without one, or with \"-\", the scenario is read from\n"
    "standard input. The whole scenario is checked before its first line runs.\n"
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
    "                              looks at multiples of " +
    std::to_string(ZrVeloSched::kEscapeCadence) +
    " only\n"
    "  setprop NAME [VALUE]        set a system property; without VALUE, unset it\n"
    "  refuse CODE                 the Velo service answers its next call with\n"
    "                              CODE (non-zero) instead of accepting it\n"
    "  sleep MS                    advance the clock by MS (at most 60000)\n"
    "  at MS                       advance the clock to MS after the start\n"
    "  every MS escape             from now on, an escape every MS of the clock\n"
    "                              with the running count 1, 2, 3, ...\n"
    "  every off                   stop the periodic escape\n"
    "  dump                        print the state a host would want to know\n"
    "  expect result VALUE         the line before returned VALUE\n"
    "  expect velo config TAG=VALUE ...\n"
    "                              its next configuration request is exactly this\n"
    "  expect velo event CMD [start|end]\n"
    "  expect velo release         its next release\n"
    "  expect velo none            it sent nothing to the Velo service\n"
    "  expect level N              the thermal level is N now\n"
    "  expect applied none|SCENE   the applied configuration is SCENE's, or none\n"
    "  expect log PRIORITY TEXT    it logged a line at PRIORITY (E, W, I, D, V)\n"
    "                              containing TEXT\n"
    "  expect warning NAME         it drew the order warning NAME (which is then\n"
    "                              not shown)\n"
    "\n"
    "SCENE is a scene name such as backNormalPreview or thirdPartyApp, or a\n"
    "number. Output lines carry the virtual time, \"[  1.250 s]\"; the summary\n"
    "closes the run.\n"
    "\n"
    "Exit status: 0 every line ran and every expectation held; 1 an expectation\n"
    "failed; 2 bad options, a bad or unreadable scenario, a library that cannot\n"
    "be loaded, a property that cannot be set or an output that cannot be\n"
    "written; 3 an init failed and no expectation checked its result.\n";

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

std::string VersionText() {
    unsigned short number = 0;
    const char* text = GetZrTesselVersion(&number);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", number);
    return std::string("camsched-host ") + (text ? text : "?") + " (" + buf + ")";
}

struct Options {
    std::string lib;
    std::string scenario = "-";
    std::string deviceRoot, key, properties;
    std::string trace, timeline;
    bool noLog = false;
    bool briefInit = false;
    bool check = false;
    bool realTime = false;
};

std::string Trimmed(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

void Summary(const Session& session, const ExpectationChecker& checker) {
    const SessionState& s = session.State();
    std::printf("\nsummary: requests sent %zu, refused %zu (events %zu, configurations %zu, releases %zu)\n", s.sent,
                s.refusedCount, s.events, s.configurations, s.releases);
    if (s.applied)
        std::printf("applied configuration: %s (sent at %s:%d)\n", FormatSettings(s.appliedCall).c_str(),
                    session.label.c_str(), s.appliedLine);
    else
        std::printf("applied configuration: none\n");
    std::string boosts;
    for (const auto& b : s.boosts)
        boosts += (boosts.empty() ? "" : ", ") + std::to_string(b.first) + " (sent at " + session.label + ":" +
                  std::to_string(s.boostLines.at(b.first)) + ")";
    std::printf("active boosts: %s\n", boosts.empty() ? "none" : boosts.c_str());
    std::printf("order warnings: %zu\n", s.unexpectedWarnings);
    std::printf("expectations: %zu checked, %zu failed\n", checker.Checked(), checker.Failed());
    std::printf("state at the end (%s):\n%s", Trimmed(FormatTime(s.timeMs)).c_str(),
                FormatDump(s, session.label).c_str());
}

}  // namespace

int Run(int argc, char** argv) {
    Options o;
    CLI::App app(
        "Loads libcamschedVelo.so with dlopen, resolves SchedVeloEntry and drives its six entry\n"
        "functions as a camera host does, one scenario line at a time, on a virtual clock.",
        "camsched-host");
    app.add_option("--lib", o.lib, "library to load (default: ../lib/libcamschedVelo.so beside this program's folder)")
        ->type_name("PATH");
    app.add_option("--device-root", o.deviceRoot,
                   "folder that stands for the device's \"/\"; the library reads "
                   "DIR/odm/etc/camera/zrSched/camerapowerconfig.xml (sets CAMSCHED_DEVICE_ROOT)")
        ->type_name("DIR");
    app.add_option("--key", o.key, "key file of the encrypted configuration, 64 hex digits (sets CAMSCHED_KEY_FILE)")
        ->type_name("FILE");
    app.add_option("--properties", o.properties,
                   "seed system properties from FILE, one NAME=VALUE a line (sets CAMSCHED_PROPERTY_FILE)")
        ->type_name("FILE");
    app.add_flag("--no-log", o.noLog, "do not print the log lines");
    app.add_flag("--brief-init", o.briefInit,
                 "during init, print only warning and error lines and a count of the others");
    app.add_flag("--check", o.check, "run quietly: print only failed expectations, order warnings and the summary");
    app.add_flag("--real-time", o.realTime, "sleep, at and every wait for real, not only on the virtual clock");
    app.add_option("--trace", o.trace, "write the session as Chrome trace-event JSON to FILE (\"-\": stdout)")
        ->type_name("FILE");
    app.add_option("--timeline", o.timeline, "draw the session as an SVG picture into FILE")->type_name("FILE.svg");
    app.set_version_flag("--version", VersionText());
    app.add_option("scenario", o.scenario, "scenario file, or - for standard input")->type_name("SCENARIO");
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return kOk;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", VersionText().c_str());
        return kOk;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "camsched-host: %s\nTry 'camsched-host --help'.\n", e.what());
        return kTrouble;
    }
    if (o.lib.empty()) o.lib = DefaultLibrary();
    if (!o.deviceRoot.empty()) setenv("CAMSCHED_DEVICE_ROOT", o.deviceRoot.c_str(), 1);
    if (!o.key.empty()) setenv("CAMSCHED_KEY_FILE", o.key.c_str(), 1);
    if (o.trace == "-" && o.timeline == "-") {
        std::fprintf(stderr, "camsched-host: only one of --trace and --timeline can go to standard output\n");
        return kTrouble;
    }

    // What the library and its platform read count as inputs too: no output replaces them.
    NoteInput(o.lib);
    if (const char* key = std::getenv("CAMSCHED_KEY_FILE")) NoteInput(key);
    const char* root = std::getenv("CAMSCHED_DEVICE_ROOT");
    NoteInput(std::string(root && *root ? root : "") + ZrVeloSched::xmlConfigPath);
    Session session;
    session.label = DisplayName(o.scenario);
    Secret text, properties;
    std::string why;
    // The property store reads its file itself, later: it is checked here first.
    const bool read = (o.properties.empty() || ReadInput(o.properties, InputKind::Properties, &properties, &why)) &&
                      ReadInput(o.scenario, InputKind::Scenario, &text, &why) &&
                      (o.trace.empty() || ClaimOutput(o.trace, &why)) &&
                      (o.timeline.empty() || ClaimOutput(o.timeline, &why));
    if (!read) {
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        return kTrouble;
    }
    if (!o.properties.empty()) setenv("CAMSCHED_PROPERTY_FILE", o.properties.c_str(), 1);
    std::vector<ScenarioError> errors;
    if (!ParseScenario(text.text(), &session.steps, &errors)) {
        for (const ScenarioError& err : errors)
            std::fprintf(stderr, "camsched-host: %s:%d: %s\n", session.label.c_str(), err.line, err.message.c_str());
        return kTrouble;
    }

    // A picture or trace on standard output takes it whole.
    const bool outputTaken = o.trace == "-" || o.timeline == "-";
    TextOptions textOptions;
    textOptions.printLog = !o.noLog;
    textOptions.briefInit = o.briefInit;
    textOptions.quiet = o.check || outputTaken;
    textOptions.warnings = outputTaken ? stderr : stdout;
    TextView view(textOptions);
    ExpectationChecker checker(outputTaken ? stderr : stdout);
    OrderWarnings warnings(&session);
    session.Listen(&warnings);
    session.Listen(&view);
    session.Listen(&checker);

    bool ran = false;
    bool initFailed = false;
    {
        Runner runner(&session, o.realTime);
        if (!runner.Load(o.lib)) return kTrouble;
        if (!textOptions.quiet) std::printf("camsched-host: loaded %s\n", o.lib.c_str());
        ran = runner.Run();
        initFailed = runner.InitFailed();
    }
    if (!outputTaken) Summary(session, checker);

    int status = kOk;
    for (const auto& output : {std::make_pair(&o.trace, TraceJson), std::make_pair(&o.timeline, TimelineSvg)}) {
        if (output.first->empty() || WriteOutput(*output.first, output.second(session), &why)) continue;
        std::fflush(stdout);
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        status = kTrouble;
    }
    if (!ran) return kTrouble;
    if (status != kOk) return status;
    if (initFailed) return kInitFailed;
    return checker.Failed() ? kExpectationFailed : kOk;
}

// Only the option parser throws, and only for a fault of this program's own
// option table; report it as trouble instead of aborting.
int main(int argc, char** argv) {
    PrepareProcessFiles();
    int status = kTrouble;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "camsched-host: %s\n", e.what());
    }
    // A report that did not reach its reader is trouble, whatever it said.
    std::string why;
    if (!FinishStandardOutput(&why)) {
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        status = kTrouble;
    }
    return status;
}
