/*
 * Carries out the log command: it reads a device's log into sessions, chooses one and shows it.
 * RunFieldCommand loads the configurations given and claims the output paths before it reads the
 * log, so that trouble with them shows early. The chosen session's events are then added one by
 * one to a Session, to which the warnings and the text view listen. For a what-if, the same calls
 * are written as a scenario, run again on a scratch device and compared. The output files are
 * written last, from texts already complete, and the status returned tells whether a request would
 * change or something failed.
 */
#include "field_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk_scenario.h"
#include "device_root.h"
#include "field_log.h"
#include "file_io.h"
#include "json_text.h"
#include "order_warnings.h"
#include "runner.h"
#include "scenario.h"
#include "schedVeloLogMessages.h"
#include "secret.h"
#include "session.h"
#include "snapshot.h"
#include "summary.h"
#include "text_view.h"
#include "timeline.h"
#include "trace.h"
#include "what_if.h"

namespace camsched_tools {
namespace {

constexpr int kOk = 0;
constexpr int kChanged = 1;
constexpr int kTrouble = 2;
// At most this many garbled lines are printed in full; ReportGarbled gives the rest as a number.
constexpr size_t kGarbledShown = 20;

// Flushes standard output first, so that the message follows what was already printed when both
// streams go to one place. The returned status lets a caller report and leave in one statement.
int Trouble(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "camsched-host: %s\n", why.c_str());
    return kTrouble;
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ProcessText(const FieldSession& s) {
    return s.hasPid ? "process " + std::to_string(s.pid) : std::string("no process (the format has none)");
}

std::string SessionLine(const FieldSession& s) {
    // Event times count from the session's clock, so the last event's time gives the end; a
    // session without events ends where it begins.
    const uint64_t end = s.events.empty() ? 0 : s.events.back().timeMs;
    std::string begins = s.beginsWithLoad ? "with a load" : "mid-session";
    if (s.follows) begins += " (after session " + std::to_string(s.follows) + ")";
    char buf[512];
    std::snprintf(buf, sizeof buf, "%7d  %-8s  %-13s  %-23s  %-23s  %5zu  %5d  %s", s.number,
                  s.hasPid ? std::to_string(s.pid).c_str() : "-",
                  (std::to_string(s.firstLine) + "-" + std::to_string(s.lastLine)).c_str(),
                  FormatClock(s.clock, 0).c_str(), FormatClock(s.clock, end).c_str(), s.calls.size(), s.loads,
                  begins.c_str());
    return buf;
}

void PrintList(const FieldLog& log, std::FILE* out) {
    std::fprintf(
        out,
        "session  process   log lines      from                     to                       calls  loads  begins\n");
    for (const FieldSession& s : log.sessions) std::fprintf(out, "%s\n", SessionLine(s).c_str());
}

void ReportGarbled(const FieldLog& log, const std::string& label) {
    std::fflush(stdout);
    // Bounded by the list as well as by the limit. With 25 garbled lines and 20 of them shown, the
    // closing line speaks of 5 more.
    for (size_t i = 0; i < log.garbled.size() && i < kGarbledShown; ++i)
        std::fprintf(stderr,
                     "%s:%zu: warning: a line of the library that reads as none of its messages (cut or garbled), "
                     "skipped: '%s'\n",
                     label.c_str(), log.garbled[i].line, log.garbled[i].text.c_str());
    if (log.garbledCount > kGarbledShown)
        std::fprintf(stderr, "%s: warning: %zu more such lines\n", label.c_str(), log.garbledCount - kGarbledShown);
}

// The session the options choose, or null with why.
const FieldSession* Choose(const FieldCommand& o, const FieldLog& log, const std::string& label, std::string* why) {
    // Session numbers begin at 1, and 0 means that none was asked for. Number 3 is therefore index
    // 2, and the range is tested before the index is used.
    if (o.session > 0) {
        if (static_cast<size_t>(o.session) > log.sessions.size()) {
            *why = label + " has no session " + std::to_string(o.session) + " (it has " +
                   std::to_string(log.sessions.size()) + "; --list shows them)";
            return nullptr;
        }
        const FieldSession& s = log.sessions[static_cast<size_t>(o.session - 1)];
        // With both options given, the process has to agree too; a session whose log format has no
        // process number cannot satisfy one.
        if (o.havePid && (!s.hasPid || s.pid != o.pid)) {
            *why =
                "session " + std::to_string(o.session) + " of " + label + " is not of process " + std::to_string(o.pid);
            return nullptr;
        }
        return &s;
    }
    // Without a number the choice has to be unambiguous: one session, or one of the process asked
    // for.
    std::vector<const FieldSession*> candidates;
    for (const FieldSession& s : log.sessions)
        if (!o.havePid || (s.hasPid && s.pid == o.pid)) candidates.push_back(&s);
    if (candidates.size() == 1) return candidates[0];
    // Reached only with a process number, since the caller has already turned away a log without
    // sessions.
    if (candidates.empty()) {
        *why = label + " has no line of the library from process " + std::to_string(o.pid);
        return nullptr;
    }
    std::string numbers;
    for (const FieldSession* s : candidates) numbers += (numbers.empty() ? "" : ", ") + std::to_string(s->number);
    *why = label + " holds " + std::to_string(candidates.size()) + " sessions" +
           (o.havePid ? " of process " + std::to_string(o.pid) : std::string()) + " (" + numbers +
           "): choose one with --session N (--list shows them)";
    return nullptr;
}

// The session's calls run again by the library against other: the same
// scenario --to-scenario writes, on a scratch device holding other.
bool Replay(const FieldCommand& o, const DeskScenario& desk, const Secret& plain, Session* replay, std::string* why) {
    std::vector<ScenarioError> errors;
    // The scenario is parsed from its text just as a written file would be. The message below
    // reads errors.front(), so a failed parse has to leave at least one error.
    if (!ParseScenario(desk.text, &replay->steps, &errors)) {
        *why = "the replay's scenario does not read (line " + std::to_string(errors.front().line) + ": " +
               errors.front().message + ")";
        return false;
    }
    // The configuration is laid on the device before the library is loaded, and the device stays
    // in scope until the run is over, because the run works on it.
    ScratchDevice device;
    if (!device.Lay(plain, why)) return false;
    Runner runner(replay, false);
    if (!runner.Load(o.lib)) {
        *why = "the replay cannot load the library";
        return false;
    }
    runner.Run();
    return true;
}

}  // namespace

int RunFieldCommand(const FieldCommand& o) {
    const std::string label = DisplayName(o.log);
    std::string why;
    // The desk's properties are the replay's own, whatever the environment seeds.
    unsetenv("CAMSCHED_PROPERTY_FILE");
    FieldConfig given;
    if (!o.config.empty() && !LoadFieldConfig(o.config, &given, &why)) return Trouble(why);
    Secret other;
    Snapshot otherSnapshot;
    // The other configuration is read before the log, so a file that fails ends the command
    // without any output. The last argument of TakeSnapshot receives the form that Replay later
    // lays on its device.
    if (!o.whatIf.empty()) {
        Secret input;
        if (!ReadInput(o.whatIf, InputKind::Configuration, &input, &why) ||
            !TakeSnapshot(input, DisplayName(o.whatIf), &otherSnapshot, &why, LogHandler(), &other))
            return Trouble(why);
        // A snapshot can be taken of a configuration that the library refuses; a replay against it
        // would have nothing to compare, so it ends here with the refusal.
        if (!otherSnapshot.loaded)
            return Trouble(DisplayName(o.whatIf) + ": the library does not load it: " + otherSnapshot.refusal);
        NoteInput(o.lib);
    }
    NoteInput(o.log);
    // Each comparison adds 0 or 1. A trace to "-" together with JSON makes 2 and is refused, since
    // two texts on one stream could not be told apart.
    const int outputs = (o.trace == "-") + (o.timeline == "-") + (o.toScenario == "-") + (o.json ? 1 : 0);
    if (outputs > 1)
        return Trouble("only one of --trace, --timeline, --to-scenario and --json can go to standard output");
    for (const std::string* out : {&o.trace, &o.timeline, &o.toScenario})
        if (!out->empty() && !ClaimOutput(*out, &why)) return Trouble(why);

    FieldReadOptions options;
    options.label = label;
    // The reader gets a pointer to given, which therefore has to live until Finish has been
    // called.
    options.config = o.config.empty() ? nullptr : &given;
    FieldLogReader reader(options);
    if (!ReadInputLines(
            o.log, InputKind::Log, [&reader](std::string_view line, size_t number) { reader.Line(line, number); },
            &why))
        return Trouble(why);
    const FieldLog log = reader.Finish();
    ReportGarbled(log, label);
    if (log.sessions.empty())
        return Trouble(label + " has no line of the library (tag " + ZrVeloSched::kLogTag + ") among its " +
                       Plural(log.lines, "line", "lines"));
    // Listing comes before choosing, so it works on a log with several sessions, where Choose
    // would ask for a number.
    if (o.list) {
        PrintList(log, stdout);
        return kOk;
    }
    // Points into log.sessions, so log has to stay unchanged as long as chosen is used.
    const FieldSession* chosen = Choose(o, log, label, &why);
    if (!chosen) {
        const int status = Trouble(why);
        if (log.sessions.size() > 1) PrintList(log, stderr);
        return status;
    }

    // When a trace, timeline, scenario or JSON goes to standard output, nothing else may be
    // printed there: the heading, the view and the summary are left out, and warnings go to the
    // error stream.
    const bool outputTaken = outputs > 0;
    // Counts the library's lines of all sessions but the chosen one, including other sessions of
    // the same process.
    size_t otherProcesses = 0;
    for (const FieldSession& s : log.sessions)
        if (&s != chosen) otherProcesses += s.libraryLines;
    if (!o.check && !outputTaken) {
        std::printf("camsched-host: %s: %s; the library's %zu in %s; skipped %zu of other tags, %zu not from logcat",
                    label.c_str(), Plural(log.lines, "line", "lines").c_str(), log.libraryLines,
                    Plural(log.sessions.size(), "session", "sessions").c_str(), log.otherTags, log.otherText);
        if (log.garbledCount) std::printf(", %zu cut or garbled", log.garbledCount);
        std::printf("\ncamsched-host: session %d, %s, log lines %zu-%zu (the other sessions' %zu lines not shown)\n",
                    chosen->number, ProcessText(*chosen).c_str(), chosen->firstLine, chosen->lastLine, otherProcesses);
    }

    Session session;
    session.label = label;
    session.clock = chosen->clock;
    TextOptions textOptions;
    textOptions.printLog = !o.noLog;
    textOptions.briefInit = o.briefInit;
    textOptions.quiet = o.check || outputTaken;
    textOptions.warnings = outputTaken ? stderr : stdout;
    TextView view(textOptions);
    // Both listeners are attached before the first Add, so that they follow the record from its
    // first event.
    OrderWarnings warnings(&session);
    session.Listen(&warnings);
    session.Listen(&view);
    for (const Event& e : chosen->events) session.Add(e);
    if (!outputTaken) PrintSummary(session, nullptr);

    int status = kOk;
    // Written whether or not a file was asked for, because the replay and its comparison work from
    // it as well.
    const DeskScenario desk = WriteDeskScenario(log, *chosen, label);
    // Declared outside the block because the timeline further down draws it beside the session.
    Session replay;
    if (!o.whatIf.empty()) {
        replay.label = DisplayName(o.whatIf);
        replay.clock = chosen->clock;
        // A replay that fails returns before any output file is written.
        if (!Replay(o, desk, other, &replay, &why)) return Trouble(why);
        const WhatIf w = CompareWhatIf(*chosen, replay, desk, DisplayName(o.whatIf));
        if (o.json) {
            std::printf("%s\n", JsonText(WhatIfJson(w, *chosen, label), 2).c_str());
        } else {
            std::printf("\n%s", WhatIfText(w, *chosen, label).c_str());
        }
        if (!w.changes.empty()) status = kChanged;
    }
    struct Output {
        const std::string* path;
        std::string text;
    };
    // The paths point into the command's options, while the texts are held here until the loop
    // below writes them.
    std::vector<Output> writes;
    if (!o.toScenario.empty()) writes.push_back({&o.toScenario, desk.text});
    if (!o.trace.empty()) writes.push_back({&o.trace, TraceJson(session)});
    if (!o.timeline.empty())
        writes.push_back({&o.timeline, o.whatIf.empty() ? TimelineSvg(session) : TimelineSvg(session, &replay)});
    // One failed write does not keep the others from being tried. It sets the status to trouble,
    // which replaces a "changed" from the comparison.
    for (const Output& w : writes)
        if (!WriteOutput(*w.path, w.text, &why)) status = Trouble(why);
    return status;
}

}  // namespace camsched_tools
