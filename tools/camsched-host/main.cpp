// camsched-host: a camera host on a desktop. Loads libcamschedVelo.so the way
// the camera host process does and drives its six entry functions from a
// scenario on a virtual clock. The run is kept as one record of the session;
// the printed output, the expectations, the trace and the timeline are views
// over it.

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <lumenperf_host.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dump.h"
#include "expectations.h"
#include "file_io.h"
#include "isolated_run.h"
#include "labels.h"
#include "order_warnings.h"
#include "reports.h"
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
// The numbers are for the caller of the program only and don't rise with severity: kInitFailed is
// 3 but gives way to kTrouble, which is 2. Combine two statuses with Worse(), not with std::max.
constexpr int kExpectationFailed = 1;
constexpr int kTrouble = 2;
constexpr int kInitFailed = 3;

// Built by concatenation before main runs, so the cadence, the service-down code and the default
// refusal code in the help come from the same constants the code uses and follow them when they
// change.
const std::string kFooter =
    "\n"
    "SCENARIO is a file, or \"-\" for standard input (read when no SCENARIO is\n"
    "given and standard input is not a terminal). Several run one after the\n"
    "other, each in a fresh process, with one exit status. Each scenario is\n"
    "checked whole before its first line runs, and every bad line is reported.\n"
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
    "  service down | service up   from now on the service refuses every call with\n"
    "                              " +
    std::to_string(VELO_HOST_SERVICE_DOWN) +
    ", or answers again\n"
    "  service slow MS             each call takes MS to answer (0: at once)\n"
    "  service refuse next N [events|configs|releases] [code CODE]\n"
    "                              refuse the next N such calls (code " +
    std::to_string(kDefaultRefusalCode) +
    ")\n"
    "  temperature T               force temperature T (the debug properties)\n"
    "  ramp temperature FROM TO over MS [step MS]\n"
    "                              force a temperature moving from FROM to TO\n"
    "                              while the clock moves on by MS, a step every\n"
    "                              1000 ms unless given\n"
    "  thread NAME: LINE           LINE runs on the host thread NAME at the next\n"
    "                              join, beside the other threads' lines\n"
    "  join                        run the thread lines before it, each thread on\n"
    "                              a real thread in real time, and wait for all\n"
    "  sleep MS                    advance the clock by MS (at most 60000)\n"
    "  at MS                       advance the clock to MS after the start\n"
    "  every MS escape             from now on, an escape every MS of the clock\n"
    "                              with the running count 1, 2, 3, ...\n"
    "  every off                   stop the periodic escape\n"
    "  dump                        print the state a host would want to know\n"
    "  expect result VALUE         the line before returned VALUE\n"
    "  expect velo config TAG=VALUE ...\n"
    "                              its next configuration request is exactly this\n"
    "  expect velo config contains TAG=VALUE ...\n"
    "                              ... holds these settings, in any order\n"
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
    "--junit FILE writes a JUnit XML report and --tap a TAP report on standard\n"
    "output: one test case per scenario and per expectation.\n"
    "\n"
    "Exit status: 0 every line ran and every expectation held; 1 an expectation\n"
    "failed; 2 bad options, a bad or unreadable scenario, a library that cannot\n"
    "be loaded, a property that cannot be set or an output that cannot be\n"
    "written; 3 an init failed and no expectation checked its result.\n";

std::string DefaultLibrary() {
    char self[PATH_MAX] = {0};
    // readlink writes no terminating zero, so the length it returns is what bounds the string
    // below; one byte of the buffer is held back as well.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // Without /proc the bare file name is left, which dlopen looks for along its own search path.
    if (n <= 0) return "libcamschedVelo.so";
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/'));
    std::string lib = dir + "/../lib/libcamschedVelo.so";
    // realpath allocates the result, which is copied and freed here. It returns null when the file
    // is missing; the unresolved path is then returned, so that the later load failure can name
    // the place that was tried.
    char* real = realpath(lib.c_str(), nullptr);
    if (!real) return lib;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// The tool's own version and that of the library it loads, asked of the
// library itself.
std::string VersionText(const std::string& lib, bool* loaded) {
    std::string text = std::string("camsched-host ") + CAMSCHED_VERSION + "\n";
    // RTLD_NOW resolves all undefined functions at once, so a library with a missing dependency
    // fails here with a message and not in the middle of the call below.
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    using VersionFn = const char* (*)(unsigned short*);
    // dlsym is skipped without a handle: a null handle could stand for the default search scope
    // and find a symbol of that name elsewhere.
    void* sym = handle ? dlsym(handle, "GetZrTesselVersion") : nullptr;
    *loaded = sym != nullptr;
    if (!sym) {
        // dlerror tells of the latest failure, be it dlopen's or dlsym's, and clears it. It may
        // return null, and adding a null char pointer to a string is undefined, hence the fallback
        // text.
        const char* why = dlerror();
        text += "library " + lib + ": cannot load it (" + (why ? why : "no GetZrTesselVersion") + ")\n";
    } else {
        unsigned short number = 0;
        const char* version = reinterpret_cast<VersionFn>(sym)(&number);
        // An unsigned short prints as at most four hex digits, so \"0x\", the digits and the final
        // zero need 7 of the 16 bytes. The value 0x12 would print as 0x0012.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04x", number);
        text += "library " + lib + ": " + (version ? version : "?") + " (" + hex + ")\n";
    }
    // Closed only after the version is copied into text: the pointer the library returned may lead
    // into its own memory, which can be unmapped by this call.
    if (handle) dlclose(handle);
    return text;
}

// Filled once by the option parser in Run and then read only, apart from the defaults for lib and
// scenarios. An empty string means that the option was not given; \"-\" as an output means
// standard output.
struct Options {
    std::string lib;
    std::vector<std::string> scenarios;
    std::string deviceRoot, key, properties;
    std::string trace, timeline, junit;
    bool tap = false;
    bool version = false;
    bool noLog = false;
    bool briefInit = false;
    bool check = false;
    bool realTime = false;
};

// Drops leading spaces, here the padding of a formatted time. The string must hold some other
// character: on an empty or all-space one the search gives npos and substr throws.
std::string Trimmed(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

// Prints the totals from the session's final state and the checker's counts. It must come after
// the run, and only when standard output is not reserved for a report, since it writes there
// unconditionally.
void Summary(const Session& session, const ExpectationChecker& checker) {
    const SessionState& s = session.State();
    std::printf("\nsummary: requests sent %zu, refused %zu (events %zu, configurations %zu, releases %zu)\n", s.sent,
                s.refusedCount, s.events, s.configurations, s.releases);
    // The settings and the line they were sent at are read only while a configuration is applied;
    // otherwise they have no meaning for the reader.
    if (s.applied)
        std::printf("applied configuration: %s (sent at %s:%d)\n", FormatSettings(s.appliedCall).c_str(),
                    session.label.c_str(), s.appliedLine);
    else
        std::printf("applied configuration: none\n");
    // Joins the active boosts with commas, such as \"4 (sent at a.txt:7), 9 (sent at a.txt:12)\".
    // Each key in boosts needs its partner in boostLines, because at() throws on a missing one.
    std::string boosts;
    for (const auto& b : s.boosts)
        boosts += (boosts.empty() ? "" : ", ") + std::to_string(b.first) + " (sent at " + session.label + ":" +
                  std::to_string(s.boostLines.at(b.first)) + ")";
    std::printf("active boosts: %s\n", boosts.empty() ? "none" : boosts.c_str());
    std::printf("order warnings: %zu\n", s.unexpectedWarnings);
    // The casts make the millisecond counts match %llu on platforms where a 64-bit integer is an
    // unsigned long.
    std::printf("waiting on the service: %llu ms; refused while it was down: %zu\n",
                static_cast<unsigned long long>(s.serviceWaitMs), s.downRefusals);
    std::printf("the library's lock: held %llu ms by %zu calls; found taken by %zu, which waited %llu ms for it\n",
                static_cast<unsigned long long>(s.lockHeldMs), s.lockedCalls, s.contended,
                static_cast<unsigned long long>(s.lockWaitMs));
    std::printf("expectations: %zu checked, %zu failed\n", checker.Checked(), checker.Failed());
    std::printf("state at the end (%s):\n%s", Trimmed(FormatTime(s.timeMs)).c_str(),
                FormatDump(s, session.label).c_str());
}

}  // namespace

// Status order when several apply: trouble, then a failed init, then a
// failed expectation.
int Worse(int a, int b) {
    // Maps each status to a rank and compares ranks, so Worse(kTrouble, kInitFailed) compares 3
    // with 2 and gives kTrouble, though its number is the smaller. A status not listed ranks with
    // kOk, and on a tie the first argument is returned.
    auto rank = [](int s) { return s == kTrouble ? 3 : s == kInitFailed ? 2 : s == kExpectationFailed ? 1 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

// Runs one scenario whose text has been read; the trace and timeline are
// written when asked for (with a single scenario).
ScenarioReport RunScenario(const Options& o, const std::string& path, const Secret& text) {
    // Parses, runs, prints and writes one scenario, and puts the outcome into the report that
    // JUnit, TAP and the final status are made from. It may run in a child process, so what the
    // caller needs must be in the returned report and not in a global.
    ScenarioReport report;
    Session session;
    session.label = DisplayName(path);
    report.label = session.label;
    // Set to trouble first, so that the early returns for a bad scenario or a library that won't
    // load need not set it. The full path replaces it at the end.
    report.status = kTrouble;
    std::vector<ScenarioError> errors;
    if (!ParseScenario(text.text(), &session.steps, &errors)) {
        for (const ScenarioError& err : errors)
            std::fprintf(stderr, "camsched-host: %s:%d: %s\n", session.label.c_str(), err.line, err.message.c_str());
        report.trouble = std::to_string(errors.size()) + " bad line" + (errors.size() == 1 ? "" : "s") +
                         ", the first at line " + std::to_string(errors.front().line) + ": " + errors.front().message;
        return report;
    }

    // A picture, trace or report on standard output takes it whole.
    const bool outputTaken = o.trace == "-" || o.timeline == "-" || o.junit == "-" || o.tap;
    // With standard output taken, the view is quiet and both warnings and failed expectations move
    // to stderr, as a single stray line would spoil the JSON, SVG, XML or TAP. With --check alone
    // they stay on stdout.
    TextOptions textOptions;
    textOptions.printLog = !o.noLog;
    textOptions.briefInit = o.briefInit;
    textOptions.quiet = o.check || outputTaken;
    textOptions.warnings = outputTaken ? stderr : stdout;
    TextView view(textOptions);
    ExpectationChecker checker(outputTaken ? stderr : stdout);
    // The session is given pointers to these three locals. They are declared outside the runner's
    // block and so outlive it, and must go on doing so as long as the runner can add events.
    OrderWarnings warnings(&session);
    session.Listen(&warnings);
    session.Listen(&view);
    session.Listen(&checker);

    // Declared out here because the runner is destroyed at the end of the block below, before the
    // session is summed up and written out.
    bool ran = false;
    bool initFailed = false;
    {
        Runner runner(&session, o.realTime);
        // A library that cannot be loaded ends the scenario before any line runs: no summary is
        // printed and no trace or timeline is written.
        if (!runner.Load(o.lib)) {
            report.trouble = "cannot load " + o.lib;
            return report;
        }
        if (!textOptions.quiet) std::printf("camsched-host: loaded %s\n", o.lib.c_str());
        ran = runner.Run();
        initFailed = runner.InitFailed();
    }
    // Tests outputTaken and not quiet, because --check still promises the summary.
    if (!outputTaken) Summary(session, checker);

    int status = kOk;
    std::string why;
    // Pairs each path with the function that draws it; both functions need the same signature for
    // the list to have one element type. The session is drawn only if a path was given, since the
    // || chain stops at an empty one.
    for (const auto& output : {std::make_pair(&o.trace, TraceJson), std::make_pair(&o.timeline, TimelineSvg)}) {
        if (output.first->empty() || WriteOutput(*output.first, output.second(session), &why)) continue;
        // stdout is buffered and stderr is not: without the flush the error could show up ahead of
        // output printed earlier.
        std::fflush(stdout);
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        report.trouble = why;
        status = kTrouble;
    }
    // Copied even when the run stopped early, so the expectations checked up to that point still
    // reach the reports.
    report.expectations = checker.Results();
    report.warnings = session.State().unexpectedWarnings;
    // A failed, unchecked init counts as not having run, which makes the \"runs\" test case of the
    // reports fail even though the lines were carried out.
    report.ran = ran && !initFailed;
    // This trouble text replaces one left by a failed output: the line that stopped the run is
    // what the report shows. The status is kTrouble in either case.
    if (!ran) {
        report.trouble = "a line could not be carried out; the run stopped there";
        status = kTrouble;
    } else if (initFailed) {
        report.trouble = "an init failed and no expectation checked its result";
        // Goes through Worse so that a trace that could not be written stays kTrouble and is not
        // lowered to a failed init.
        status = Worse(status, kInitFailed);
    }
    // A failed expectation shows in the status only when nothing worse happened: kInitFailed with
    // one failed expectation stays kInitFailed.
    report.status = Worse(status, checker.Failed() ? kExpectationFailed : kOk);
    return report;
}

// Works in stages whose order counts: parse the options, refuse combinations that cannot work, set
// the environment, read all inputs, claim the outputs, and only then run scenarios. A mistake
// found in the early stages therefore costs no half-done run.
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
    app.add_flag("--real-time", o.realTime,
                 "sleep, at, every and a slow service wait for real, not only on the virtual clock");
    app.add_option("--trace", o.trace, "write the session as Chrome trace-event JSON to FILE (\"-\": stdout)")
        ->type_name("FILE");
    app.add_option("--timeline", o.timeline, "draw the session as an SVG picture into FILE")->type_name("FILE.svg");
    app.add_option("--junit", o.junit, "write a JUnit XML report of the run to FILE (\"-\": stdout)")
        ->type_name("FILE");
    app.add_flag("--tap", o.tap, "write a TAP report of the run on standard output, and nothing else there");
    app.add_flag("--version", o.version, "print the tool's version and the loaded library's");
    app.add_option("scenario", o.scenarios, "scenario files, or - for standard input")->type_name("SCENARIO...");
    app.footer(kFooter);
    try {
        // The help request is itself a kind of ParseError, so its handler must stand first; the
        // other one would report it as an error with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return kOk;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "camsched-host: %s\nTry 'camsched-host --help'.\n", e.what());
        return kTrouble;
    }
    // Done after parsing and before --version, so that the version printed is that of the library
    // a run would load.
    if (o.lib.empty()) o.lib = DefaultLibrary();
    // Handled before the scenario checks, so it needs no scenario and doesn't wait on standard
    // input. The status tells whether the library answered.
    if (o.version) {
        bool loaded = false;
        std::fputs(VersionText(o.lib, &loaded).c_str(), stdout);
        return loaded ? kOk : kTrouble;
    }
    if (o.scenarios.empty()) {
        // Nobody types a scenario at a prompt: say how to give one.
        if (isatty(STDIN_FILENO)) {
            // Goes to stderr with a trouble status because nothing was run; the same text asked
            // for with --help goes to stdout with status 0.
            std::fputs(app.help().c_str(), stderr);
            return kTrouble;
        }
        o.scenarios.push_back("-");
    }
    // The last argument lets the option win over a variable inherited from the shell. The
    // variables are set before the library is loaded, and the children of a run with several
    // scenarios inherit them.
    if (!o.deviceRoot.empty()) setenv("CAMSCHED_DEVICE_ROOT", o.deviceRoot.c_str(), 1);
    if (!o.key.empty()) setenv("CAMSCHED_KEY_FILE", o.key.c_str(), 1);
    // Each comparison adds 0 or 1: --tap with --junit - gives 2 and is refused, as two documents
    // on one stream could not be told apart.
    const int onStdout = (o.trace == "-") + (o.timeline == "-") + (o.junit == "-") + (o.tap ? 1 : 0);
    if (onStdout > 1) {
        std::fprintf(stderr,
                     "camsched-host: only one of --trace, --timeline, --junit and --tap can go to standard output\n");
        return kTrouble;
    }
    // RunScenario writes these two files itself, so a second scenario would write over the picture
    // of the first. JUnit and TAP are written once from all the reports and have no such limit.
    if (o.scenarios.size() > 1 && (!o.trace.empty() || !o.timeline.empty())) {
        std::fprintf(stderr, "camsched-host: --trace and --timeline draw one scenario; %zu were given\n",
                     o.scenarios.size());
        return kTrouble;
    }

    // What the library and its platform read count as inputs too: no output replaces them.
    NoteInput(o.lib);
    // Read back from the environment and not from the options, so that a key file or device root
    // set in the shell is noted too.
    if (const char* key = std::getenv("CAMSCHED_KEY_FILE")) NoteInput(key);
    const char* root = std::getenv("CAMSCHED_DEVICE_ROOT");
    // An unset and an empty root both leave the plain path on this machine. With --device-root
    // /tmp/dev the noted file is /tmp/dev/odm/etc/camera/zrSched/camerapowerconfig.xml.
    NoteInput(std::string(root && *root ? root : "") + ZrVeloSched::xmlConfigPath);
    Secret properties;
    // All scenarios are read before the first one runs: if the third is unreadable, none is run.
    // The vector has its full size from the start, so texts[i] belongs to scenarios[i].
    std::vector<Secret> texts(o.scenarios.size());
    std::string why;
    // The property store reads its file itself, later: it is checked here first.
    bool read = o.properties.empty() || ReadInput(o.properties, InputKind::Properties, &properties, &why);
    // Stops at the first failure, so why still holds the message for that file when it is printed
    // below.
    for (size_t i = 0; read && i < o.scenarios.size(); ++i)
        read = ReadInput(o.scenarios[i], InputKind::Scenario, &texts[i], &why);
    // Outputs are claimed only once the inputs are noted and read, since a claim can be checked
    // only against inputs already known. The && chain leaves later outputs unclaimed after a
    // failure.
    read = read && (o.trace.empty() || ClaimOutput(o.trace, &why)) &&
           (o.timeline.empty() || ClaimOutput(o.timeline, &why)) && (o.junit.empty() || ClaimOutput(o.junit, &why));
    if (!read) {
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        return kTrouble;
    }
    // Set only after the file has passed the check above, and before a scenario can make the
    // property store read it.
    if (!o.properties.empty()) setenv("CAMSCHED_PROPERTY_FILE", o.properties.c_str(), 1);

    std::vector<ScenarioReport> reports;
    // A single scenario runs in this process, which has no earlier run whose state could leak into
    // it.
    if (o.scenarios.size() == 1) {
        reports.push_back(RunScenario(o, o.scenarios[0], texts[0]));
    } else {
        // Each in a fresh process: the library, the service and the property
        // store keep their state for the life of a process.
        for (size_t i = 0; i < o.scenarios.size(); ++i) {
            std::string answer;
            ScenarioReport report;
            // The child's report comes back as JSON text because its memory is not shared with
            // this process. Both steps must succeed: a child that ended early and an answer that
            // doesn't parse are treated alike.
            const bool done =
                RunIsolated([&] { return ReportJson(RunScenario(o, o.scenarios[i], texts[i])); }, &answer, &why) &&
                ReportFromJson(answer, &report);
            if (!done) {
                // Starts from a new report because ReportFromJson may have filled part of the old
                // one before it failed. The scenario still gets an entry, so the totals count it
                // and the remaining ones still run.
                report = ScenarioReport();
                report.label = DisplayName(o.scenarios[i]);
                report.status = kTrouble;
                report.trouble = why.empty() ? "the scenario's report could not be read" : why;
                std::fprintf(stderr, "camsched-host: %s: %s\n", report.label.c_str(), report.trouble.c_str());
            }
            reports.push_back(report);
        }
    }

    // Folds the statuses into one: 0, 1 and 3 give 3, and a further 2 turns that into 2. Only a
    // status of kOk counts as passed.
    int status = kOk;
    size_t passed = 0;
    for (const ScenarioReport& r : reports) {
        status = Worse(status, r.status);
        passed += r.status == kOk ? 1 : 0;
    }
    // Printed only for several scenarios, where no single summary covers them all, and only while
    // standard output is free of a report.
    if (reports.size() > 1 && !o.tap && o.junit != "-" && o.trace != "-" && o.timeline != "-") {
        std::string failed;
        for (const ScenarioReport& r : reports)
            if (r.status != kOk)
                failed += (failed.empty() ? "" : ", ") + r.label + " (" + std::to_string(r.status) + ")";
        // The list of failures names each label with its status, as in \"scenarios: 3 run, 1
        // passed, 2 failed: a.txt (1), b.txt (3)\"; without failures both the colon and the list
        // are empty.
        std::printf("\nscenarios: %zu run, %zu passed, %zu failed%s%s\n", reports.size(), passed,
                    reports.size() - passed, failed.empty() ? "" : ": ", failed.c_str());
    }
    // Written after all scenarios, as the totals at the top of the XML need every report. A
    // failure here makes the status kTrouble but doesn't hold back the TAP report below.
    if (!o.junit.empty() && !WriteOutput(o.junit, JunitXml(reports), &why)) {
        std::fflush(stdout);
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        status = kTrouble;
    }
    if (o.tap) std::fputs(TapText(reports).c_str(), stdout);
    return status;
}

// Only the option parser throws, and only for a fault of this program's own
// option table; report it as trouble instead of aborting.
int main(int argc, char** argv) {
    // Comes before anything else in main, so its effect is in place before this program reads an
    // input or prints.
    PrepareProcessFiles();
    // Starts as trouble so that an exception, which skips the assignment below, leaves the right
    // exit status.
    int status = kTrouble;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "camsched-host: %s\n", e.what());
    }
    // A report that did not reach its reader is trouble, whatever it said.
    std::string why;
    // Has to follow the last print to standard output. Even a status of 0 becomes 2 here, since a
    // script reading a cut-off report must not take it for a good one.
    if (!FinishStandardOutput(&why)) {
        std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
        status = kTrouble;
    }
    return status;
}
