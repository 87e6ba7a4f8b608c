/*
 * Turns the text of a scenario into steps the runner can carry out, reporting a bad line and
 * reading on. ParseScenario cuts off comments, splits a line into words and has a LineParser fill
 * one step from them. It then ties steps to each other itself: thread lines to the join that runs
 * them, and an expected warning to the step it is allowed for. A clock is kept along the way, so
 * that a time before it or past the limit is refused before anything runs.
 */
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

#include "order_warnings.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "schedVeloDebug.h"
#include "schedVeloImpl.h"
#include "schedVeloVocabulary.h"
#include "suggest.h"

namespace camsched_tools {

namespace {

// Bounds a single wait: a sleep, a period, a ramp's step or the service's latency. The length of a
// whole ramp is held to kMaxClockMs instead.
constexpr uint32_t kMaxSleepMs = 60000;
constexpr uint64_t kMaxClockMs = 3600ull * 1000;  // one hour
constexpr uint32_t kDefaultRampStepMs = 1000;

// This list and the four after it only feed hints and suggestions; the parser compares words on
// its own. A new command needs a test in Parse as well as an entry here, and thread is taken by
// ParseScenario before Parse sees the line.
const std::vector<std::string> kCommands = {"init",    "uninit",  "use",         "enable", "disable", "escape",
                                            "setprop", "refuse",  "sleep",       "at",     "every",   "dump",
                                            "expect",  "service", "temperature", "ramp",   "thread",  "join"};
const std::vector<std::string> kExpectKinds = {"result", "velo", "level", "applied", "log", "warning"};
const std::vector<std::string> kVeloKinds = {"config", "event", "release", "none"};
const std::vector<std::string> kServiceChanges = {"down", "up", "slow", "refuse"};
const std::vector<std::string> kFilters = {"events", "configs", "releases"};
// The lines a named thread may run: calls of the entry table and what the
// host and the service do meanwhile, not the scenario's clock or checks.
const std::vector<std::string> kThreadCommands = {"init",    "uninit", "use",   "enable",  "disable",    "escape",
                                                  "setprop", "refuse", "sleep", "service", "temperature"};

const std::vector<std::string>& PropertyNames() {
    static const std::vector<std::string> names = {
        ZrVeloSched::kPropertyDebugLog,     ZrVeloSched::kPropertyDebug,   ZrVeloSched::kPropertyLevel,
        ZrVeloSched::kPropertyTemperature,  ZrVeloSched::kPropertyIsPrint, ZrVeloSched::kPropertySceneMode,
        ZrVeloSched::kPropertyThirdPartyApp};
    return names;
}

// The prefix the names of the library's debug properties share.
const std::string& PropertyPrefix() {
    // Starts from the first name and drops characters from its end until each name begins with it,
    // stopping at the empty string at the latest. The result may end inside a word: a.b.log and
    // a.b.level would give a.b.l.
    static const std::string prefix = [] {
        std::string p = PropertyNames().front();
        for (const std::string& name : PropertyNames())
            while (name.compare(0, p.size(), p) != 0) p.pop_back();
        return p;
    }();
    return prefix;
}

const std::vector<std::string>& AllSceneNames() {
    static const std::vector<std::string> names = [] {
        size_t n = 0;
        const SceneName* all = SceneNames(&n);
        std::vector<std::string> v;
        v.reserve(n);
        for (size_t i = 0; i < n; ++i) v.push_back(all[i].name);
        return v;
    }();
    return names;
}

const std::vector<std::string>& CommandNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        v.reserve(ZrVeloSched::boostCmdMap.size());
        for (const auto& kv : ZrVeloSched::boostCmdMap) v.push_back(kv.second.second);
        return v;
    }();
    return names;
}

// "; did you mean 'x'?" when a candidate is close to name.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string near = Nearest(name, candidates);
    return near.empty() ? std::string() : "; did you mean '" + near + "'?";
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    // Joins as in 'down, up or slow'. The first name is tested for before the last, so a single
    // name gets no 'or' in front.
    for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

std::string Trim(const std::string& s) {
    // The carriage return is among the blanks so that a file with CRLF line ends reads the same.
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Whole-token decimal integer within [lo, hi].
bool ParseInt(const std::string& text, long long lo, long long hi, long long* out) {
    // strtoll would skip leading blanks and stop at the first odd character, so the characters are
    // checked first and the end afterwards. '+5' gives 5; '5-3' passes the first check but stops
    // at the '-' and fails.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number. The output is written only when the checks have passed, so the
    // caller's value survives a failure.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A known name wins; otherwise a 32-bit number is taken as it is, whether or not a tag has it, so
// that a scenario can use tags the map lacks.
bool ParseTag(const std::string& text, int32_t* id) {
    const auto it = ZrVeloSched::tagIdMap.find(text);
    if (it != ZrVeloSched::tagIdMap.end()) {
        *id = it->second;
        return true;
    }
    long long v = 0;
    if (!ParseInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v)) return false;
    *id = static_cast<int32_t>(v);
    return true;
}

// Looks through the entries one by one, since the name is part of the value and not the key. As
// with a tag, a number is taken without a check that a command has it.
bool ParseCommand(const std::string& text, int32_t* id) {
    for (const auto& kv : ZrVeloSched::boostCmdMap) {
        if (kv.second.second == text) {
            *id = kv.second.first;
            return true;
        }
    }
    long long v = 0;
    if (!ParseInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v)) return false;
    *id = static_cast<int32_t>(v);
    return true;
}

// Matches exactly, so 'w' or 'Warning' gives 0, which ParseExpect takes as no priority at all.
char PriorityLetterOf(const std::string& w) {
    static const std::pair<const char*, char> names[] = {
        {"E", 'E'},    {"error", 'E'}, {"W", 'W'},     {"warning", 'W'}, {"warn", 'W'},   {"I", 'I'},
        {"info", 'I'}, {"D", 'D'},     {"debug", 'D'}, {"V", 'V'},       {"verbose", 'V'}};
    for (const auto& n : names)
        if (w == n.first) return n.second;
    return 0;
}

class LineParser {
public:
    // The clock belongs to ParseScenario and outlives this line: it is the scenario's own, or that
    // of the thread the line runs on.
    LineParser(int line, ScenarioError* error, uint64_t* clockMs) : m_line(line), m_error(error), m_clockMs(clockMs) {}

    bool Fail(const std::string& message) {
        m_error->line = m_line;
        m_error->message = message;
        return false;
    }

    // Needs at least one word; ParseScenario skips empty lines and sees to it that a thread line
    // has a command. On failure the step may be half filled, and the caller drops it.
    bool Parse(const std::vector<std::string>& w, Step* step) {
        const std::string& cmd = w[0];
        if (cmd == "init" || cmd == "uninit" || cmd == "use") {
            if (w.size() != 1) return Fail("'" + cmd + "' takes no arguments");
            step->kind = cmd == "init" ? StepKind::Init : cmd == "uninit" ? StepKind::Uninit : StepKind::Use;
            return true;
        }
        if (cmd == "enable" || cmd == "disable") {
            step->kind = cmd == "enable" ? StepKind::Enable : StepKind::Disable;
            return ParseScene(w, step);
        }
        if (cmd == "escape") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: escape COUNT");
            if (!ParseInt(w[1], 0, std::numeric_limits<uint32_t>::max(), &v))
                return Fail("escape count '" + w[1] + "' is not a number from 0 to 4294967295");
            step->kind = StepKind::Escape;
            step->count = static_cast<uint32_t>(v);
            return true;
        }
        if (cmd == "refuse") {
            if (w.size() != 2) return Fail("usage: refuse CODE");
            step->kind = StepKind::Refuse;
            return ParseCode(w[1], &step->code);
        }
        if (cmd == "sleep") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: sleep MILLISECONDS");
            if (!ParseInt(w[1], 0, kMaxSleepMs, &v))
                return Fail("sleep '" + w[1] + "' is not a number of milliseconds from 0 to " +
                            std::to_string(kMaxSleepMs));
            step->kind = StepKind::Sleep;
            step->sleepMs = static_cast<uint32_t>(v);
            return Advance(step->sleepMs, "sleep " + w[1]);
        }
        if (cmd == "at") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: at MILLISECONDS");
            if (!ParseInt(w[1], 0, static_cast<long long>(kMaxClockMs), &v))
                return Fail("at '" + w[1] + "' is not a time in milliseconds from 0 to " + std::to_string(kMaxClockMs));
            // The present is allowed: with the clock at 500, 'at 500' passes and 'at 499' is
            // refused. This clock leaves out the service's latency, so when the scenario runs the
            // time may already be past; the runner then leaves its clock as it is.
            if (static_cast<uint64_t>(v) < *m_clockMs)
                return Fail("at " + w[1] + " is before the clock (" + std::to_string(*m_clockMs) +
                            " ms); the clock only runs forward");
            step->kind = StepKind::At;
            step->atMs = static_cast<uint64_t>(v);
            *m_clockMs = step->atMs;
            return true;
        }
        if (cmd == "every") {
            long long v = 0;
            step->kind = StepKind::Every;
            // Sets no period. The form below takes 1 as the least, since the runner reads a period
            // of 0 as no periodic escapes.
            if (w.size() == 2 && w[1] == "off") return true;
            if (w.size() != 3 || w[2] != "escape") return Fail("usage: every MILLISECONDS escape, or every off");
            if (!ParseInt(w[1], 1, kMaxSleepMs, &v))
                return Fail("period '" + w[1] + "' is not a number of milliseconds from 1 to " +
                            std::to_string(kMaxSleepMs));
            step->everyMs = static_cast<uint32_t>(v);
            return true;
        }
        if (cmd == "dump" || cmd == "join") {
            if (w.size() != 1) return Fail("'" + cmd + "' takes no arguments");
            step->kind = cmd == "dump" ? StepKind::Dump : StepKind::Join;
            return true;
        }
        if (cmd == "expect") {
            step->kind = StepKind::Expect;
            return ParseExpect(w, step);
        }
        if (cmd == "setprop") {
            if (w.size() < 2 || w.size() > 3) return Fail("usage: setprop NAME [VALUE]");
            step->kind = StepKind::SetProp;
            step->propName = w[1];
            if (w.size() == 3) step->propValue = w[2];
            return CheckProperty(w[1]);
        }
        if (cmd == "service") {
            step->kind = StepKind::Service;
            return ParseService(w, step);
        }
        if (cmd == "temperature") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: temperature T");
            if (!ParseInt(w[1], 0, std::numeric_limits<int32_t>::max(), &v))
                return Fail("temperature '" + w[1] + "' is not a number from 0 to 2147483647");
            step->kind = StepKind::Temperature;
            step->temperature = static_cast<int32_t>(v);
            return true;
        }
        if (cmd == "ramp") {
            step->kind = StepKind::Ramp;
            return ParseRamp(w, step);
        }
        return Fail("unknown command '" + cmd + "'" + Hint(cmd, kCommands, "expected"));
    }

private:
    // "; did you mean ..." or, without a near name, the list to choose from.
    static std::string Hint(const std::string& word, const std::vector<std::string>& names, const char* lead) {
        const std::string near = DidYouMean(word, names);
        return near.empty() ? " (" + std::string(lead) + " " + JoinNames(names) + ")" : near;
    }

    bool ParseCode(const std::string& text, int32_t* code) {
        long long v = 0;
        if (!ParseInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
            return Fail("refusal code '" + text + "' is not a 32-bit number");
        if (v == 0) return Fail("refusal code must not be 0 (0 is the service's acceptance)");
        *code = static_cast<int32_t>(v);
        return true;
    }

    bool Advance(uint64_t ms, const std::string& what) {
        // Checked before the clock moves, so a refused line leaves it as it was. At 3599000 a
        // sleep of 1000 lands on the limit and passes; one of 2000 would reach 3601000 and fails.
        if (*m_clockMs + ms > kMaxClockMs)
            return Fail(what + " takes the clock past " + std::to_string(kMaxClockMs) + " ms");
        *m_clockMs += ms;
        return true;
    }

    // A property the library reads, or one outside its prefix; a name under
    // the prefix that it does not read is a slip.
    bool CheckProperty(const std::string& name) {
        const std::vector<std::string>& names = PropertyNames();
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
        const std::string near = DidYouMean(name, names);
        // Comes before the prefix is looked at, so a slip inside the prefix itself can be caught
        // as well. A name that is neither near a known one nor under the prefix passes, since a
        // scenario may set properties the library does not read.
        if (!near.empty()) return Fail("unknown property '" + name + "'" + near);
        if (name.compare(0, PropertyPrefix().size(), PropertyPrefix()) == 0)
            return Fail("the library reads no property '" + name + "' (it reads " + JoinNames(names) + ")");
        return true;
    }

    bool ParseService(const std::vector<std::string>& w, Step* step) {
        const std::string what = w.size() > 1 ? w[1] : std::string();
        long long v = 0;
        if (what == "down" || what == "up") {
            if (w.size() != 2) return Fail("'service " + what + "' takes no arguments");
            step->service = what == "down" ? ServiceChange::Down : ServiceChange::Up;
            return true;
        }
        if (what == "slow") {
            if (w.size() != 3 || !ParseInt(w[2], 0, kMaxSleepMs, &v))
                return Fail("usage: service slow MILLISECONDS (0 to " + std::to_string(kMaxSleepMs) + ")");
            step->service = ServiceChange::Slow;
            step->sleepMs = static_cast<uint32_t>(v);
            return true;
        }
        if (what == "refuse") {
            const char* usage = "usage: service refuse next N [events|configs|releases] [code CODE]";
            if (w.size() < 4 || w[2] != "next" || !ParseInt(w[3], 1, std::numeric_limits<int32_t>::max(), &v))
                return Fail(usage);
            step->service = ServiceChange::RefuseNext;
            step->count = static_cast<uint32_t>(v);
            step->code = kDefaultRefusalCode;
            // Walks the optional words: first a filter, then code and its number. In 'service
            // refuse next 3 events code -5' i goes from 4 to 5, where 'code' must be the last word
            // but one of seven. With no code given, the default set above stands.
            size_t i = 4;
            if (i < w.size() && w[i] != "code") {
                if (w[i] == "events")
                    step->filter = CallFilter::Events;
                else if (w[i] == "configs")
                    step->filter = CallFilter::Configs;
                else if (w[i] == "releases")
                    step->filter = CallFilter::Releases;
                else
                    return Fail("calls '" + w[i] + "' are none of events, configs or releases" +
                                DidYouMean(w[i], kFilters));
                ++i;
            }
            if (i < w.size()) {
                if (w[i] != "code" || i + 2 != w.size()) return Fail(usage);
                return ParseCode(w[i + 1], &step->code);
            }
            return true;
        }
        return Fail("usage: service down|up|slow MS|refuse next N ..." +
                    (what.empty() ? std::string() : DidYouMean(what, kServiceChanges)));
    }

    bool ParseRamp(const std::vector<std::string>& w, Step* step) {
        const char* usage = "usage: ramp temperature FROM TO over MILLISECONDS [step MILLISECONDS]";
        if ((w.size() != 6 && w.size() != 8) || w[1] != "temperature" || w[4] != "over" ||
            (w.size() == 8 && w[6] != "step"))
            return Fail(usage);
        long long from = 0, to = 0, over = 0, every = kDefaultRampStepMs;
        const long long maxT = std::numeric_limits<int32_t>::max();
        if (!ParseInt(w[2], 0, maxT, &from) || !ParseInt(w[3], 0, maxT, &to))
            return Fail("ramp temperatures '" + w[2] + "' and '" + w[3] + "' must be numbers from 0 to 2147483647");
        if (!ParseInt(w[5], 1, static_cast<long long>(kMaxClockMs), &over))
            return Fail("ramp time '" + w[5] + "' is not a number of milliseconds from 1 to " +
                        std::to_string(kMaxClockMs));
        if (w.size() == 8 && !ParseInt(w[7], 1, kMaxSleepMs, &every))
            return Fail("ramp step '" + w[7] + "' is not a number of milliseconds from 1 to " +
                        std::to_string(kMaxSleepMs));
        step->temperature = static_cast<int32_t>(from);
        step->rampTo = static_cast<int32_t>(to);
        step->rampMs = static_cast<uint32_t>(over);
        // A step longer than the ramp is cut to its length: over 500 ms with the default step of
        // 1000 gives a single step of 500.
        step->rampStepMs = static_cast<uint32_t>(std::min(every, over));
        return Advance(step->rampMs, "ramp over " + w[5]);
    }

    bool ParseExpect(const std::vector<std::string>& w, Step* step) {
        Expectation& e = step->expect;
        const std::string what = w.size() > 1 ? w[1] : std::string();
        long long v = 0;
        if (what == "result") {
            if (w.size() != 3) return Fail("usage: expect result VALUE");
            if (w[2] != "true" && w[2] != "false" &&
                !ParseInt(w[2], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
                return Fail("result '" + w[2] + "' is neither a 32-bit number nor true or false");
            e.kind = ExpectKind::Result;
            // The number is written out anew so that '+5' and '007' become '5' and '7', the form
            // in which the runner records a result.
            e.result = w[2] == "true" || w[2] == "false" ? w[2] : std::to_string(v);
            return true;
        }
        if (what == "velo") {
            const std::string sub = w.size() > 2 ? w[2] : std::string();
            if (sub == "release" || sub == "none") {
                if (w.size() != 3) return Fail("usage: expect velo " + sub);
                e.kind = sub == "release" ? ExpectKind::VeloRelease : ExpectKind::VeloNone;
                return true;
            }
            if (sub == "event") {
                if (w.size() < 4 || w.size() > 5) return Fail("usage: expect velo event CMD [start|end]");
                if (!ParseCommand(w[3], &e.command))
                    return Fail("boost command '" + w[3] + "' is neither a command name nor a number" +
                                DidYouMean(w[3], CommandNames()));
                if (w.size() == 5) {
                    if (w[4] != "start" && w[4] != "end") return Fail("expected start or end after the command");
                    e.eventArg = w[4] == "start" ? ZrVeloSched::kBoostStart : ZrVeloSched::kBoostEnd;
                }
                e.kind = ExpectKind::VeloEvent;
                return true;
            }
            if (sub == "config") {
                size_t first = 3;
                if (w.size() > 3 && w[3] == "contains") {
                    e.contains = true;
                    ++first;
                }
                if (w.size() <= first) return Fail("usage: expect velo config [contains] TAG=VALUE ...");
                // Faults of all the pairs are gathered so that one message shows them together. A
                // bad pair adds nothing to the settings, and the line fails after the loop if
                // there was one.
                std::string bad;
                for (size_t i = first; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    int32_t id = 0;
                    if (eq == std::string::npos || !ParseTag(w[i].substr(0, eq), &id)) {
                        const std::string tag = w[i].substr(0, eq);
                        bad += (bad.empty() ? "" : "; ") +
                               ("'" + w[i] + "' is not TAG=VALUE with a tag name or number") +
                               (eq == std::string::npos ? std::string() : DidYouMean(tag, TagNames()));
                        continue;
                    }
                    if (!ParseInt(w[i].substr(eq + 1), std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max(), &v)) {
                        bad += (bad.empty() ? "" : "; ") + ("value of '" + w[i] + "' is not a 32-bit number");
                        continue;
                    }
                    // Kept in the order written, and a tag given twice is kept twice.
                    e.settings.emplace_back(id, static_cast<int32_t>(v));
                }
                if (!bad.empty()) return Fail(bad);
                e.kind = ExpectKind::VeloConfig;
                return true;
            }
            return Fail("usage: expect velo config|event|release|none ..." +
                        (sub.empty() ? std::string() : DidYouMean(sub, kVeloKinds)));
        }
        if (what == "level") {
            if (w.size() != 3 ||
                !ParseInt(w[2], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
                return Fail("usage: expect level N");
            e.kind = ExpectKind::Level;
            e.level = static_cast<int>(v);
            return true;
        }
        if (what == "applied") {
            if (w.size() != 3) return Fail("usage: expect applied none|SCENE");
            e.kind = ExpectKind::Applied;
            e.applied = w[2];
            return true;
        }
        if (what == "log") {
            if (w.size() < 4) return Fail("usage: expect log PRIORITY TEXT");
            e.priority = PriorityLetterOf(w[2]);
            if (!e.priority) return Fail("log priority '" + w[2] + "' is not one of E, W, I, D, V");
            // The text as written, inner blanks kept.
            const std::string& line = step->text;
            // The first 'log' in the line is the kind, since 'expect' does not contain it, and the
            // priority is looked for after it. In 'expect log W low  memory' 'log' is at 7, the
            // search starts at 10 and finds W at 11, and the rest from 12 on is trimmed to 'low
            // memory'. The split words would not do, as they have lost the double blank.
            size_t pos = line.find(w[2], line.find("log") + 3) + w[2].size();
            e.text = Trim(line.substr(pos));
            e.kind = ExpectKind::Log;
            return true;
        }
        if (what == "warning") {
            std::vector<std::string> names;
            for (const char* const* n = kWarningNames; *n; ++n) names.emplace_back(*n);
            if (w.size() != 3 || !IsWarningName(w[2]))
                return Fail("usage: expect warning NAME (one of " + JoinNames(names) + ")" +
                            (w.size() == 3 ? DidYouMean(w[2], names) : std::string()));
            e.kind = ExpectKind::Warning;
            e.text = w[2];
            return true;
        }
        return Fail("usage: expect result|velo|level|applied|log|warning ..." +
                    (what.empty() ? std::string() : DidYouMean(what, kExpectKinds)));
    }

    bool ParseScene(const std::vector<std::string>& w, Step* step) {
        if (w.size() < 2) return Fail("usage: " + w[0] + " SCENE [app=NAME] [duration=MS]");
        long long v = 0;
        // A name is tried first, then a number. A word without a digit cannot be a number, so it
        // is reported as an unknown scene and not as a malformed number. sceneName is set only
        // when the line gave a name.
        if (SceneByName(w[1], &step->scene)) {
            step->sceneName = w[1];
        } else if (w[1].find_first_of("0123456789") == std::string::npos) {
            return Fail("unknown scene '" + w[1] + "'" + DidYouMean(w[1], AllSceneNames()));
        } else if (!SceneFromText(w[1], &step->scene)) {
            return Fail("scene '" + w[1] + "' is neither a scene name nor a 32-bit number" +
                        DidYouMean(w[1], AllSceneNames()));
        }
        // The two options may come in either order but once each. The flags tell a repeated option
        // from a first one even when that gave an empty app or a duration of 0.
        bool haveApp = false, haveDuration = false;
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string& opt = w[i];
            if (opt.compare(0, 4, "app=") == 0) {
                if (haveApp) return Fail("app= given twice");
                haveApp = true;
                step->app = opt.substr(4);
            } else if (opt.compare(0, 9, "duration=") == 0) {
                if (haveDuration) return Fail("duration= given twice");
                haveDuration = true;
                if (!ParseInt(opt.substr(9), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                              &v))
                    return Fail("duration '" + opt.substr(9) + "' is not a 32-bit number of milliseconds");
                step->durationMs = static_cast<int32_t>(v);
            } else {
                return Fail("unexpected '" + opt + "' (expected app=NAME or duration=MS)");
            }
        }
        return true;
    }

    int m_line;
    ScenarioError* m_error;
    uint64_t* m_clockMs;
};

// Takes from 1 to 32 characters. No colon gets through, which lets ParseScenario take the first
// colon in the line as the end of the name. The cast is needed because isalnum is undefined for a
// negative char.
bool ValidThreadName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

// True only when errors is empty at the end, so it has to be empty when passed in. After false,
// steps holds just the lines that parsed, and links between them may be incomplete. The links are
// indices into steps, so inserting or removing a step later would make them point at the wrong
// ones.
bool ParseScenario(std::string_view all, std::vector<Step>* steps, std::vector<ScenarioError>* errors) {
    int line = 0;
    uint64_t clockMs = 0;
    // Index of the last step an expect can refer to, -1 before there is one. Lines on named
    // threads and the expects themselves do not count.
    int lastAction = -1;
    std::vector<size_t> pending;  // thread lines not yet joined
    std::map<std::string, uint64_t> threadClocks;
    auto fail = [errors](int at, const std::string& message) { errors->push_back(ScenarioError{at, message}); };
    for (size_t at = 0; at < all.size();) {
        const size_t nl = all.find('\n', at);
        const std::string raw(all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        at = nl == std::string_view::npos ? all.size() : nl + 1;
        // Blank and comment lines count too, so that the number in a message is the line's number
        // in the text.
        ++line;
        // Cuts at the first '#' anywhere, so neither a property value nor the text of an expected
        // log line can hold one.
        const size_t hash = raw.find('#');
        const std::string text = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (text.empty()) continue;
        Step step;
        step.line = line;
        step.text = text;
        std::vector<std::string> words = Split(text);
        if (words[0] == "thread") {
            // The colon has to touch the name: 'thread a : use' leaves the name empty and gets the
            // usage message.
            const std::string name = words.size() > 1 && !words[1].empty() && words[1].back() == ':'
                                         ? words[1].substr(0, words[1].size() - 1)
                                         : std::string();
            if (words.size() < 3 || !ValidThreadName(name)) {
                fail(line, "usage: thread NAME: LINE (NAME of letters, digits, '_' and '-')");
                continue;
            }
            if (std::find(kThreadCommands.begin(), kThreadCommands.end(), words[2]) == kThreadCommands.end()) {
                fail(line, "'" + words[2] + "' cannot run on a thread of its own (a thread runs " +
                               JoinNames(kThreadCommands) + ")" + DidYouMean(words[2], kThreadCommands));
                continue;
            }
            step.thread = name;
            // Leaves the command as if it stood alone: 'thread cam: sleep 50' becomes the text
            // 'sleep 50' and, after the erase, the words 'sleep' and '50'.
            step.text = Trim(text.substr(text.find(':') + 1));
            words.erase(words.begin(), words.begin() + 2);
        }
        ScenarioError error;
        // A thread's sleeps run on its own clock, which the join waits for.
        uint64_t* clock = step.thread.empty() ? &clockMs : &threadClocks[step.thread];
        // A new entry in the map starts from 0, so it is brought up to the scenario's clock: with
        // that at 1000, 'thread cam: sleep 50' leaves cam at 1050.
        if (!step.thread.empty() && *clock < clockMs) *clock = clockMs;
        LineParser parser(line, &error, clock);
        if (!parser.Parse(words, &step)) {
            errors->push_back(error);
            continue;
        }
        if (!step.thread.empty()) {
            pending.push_back(steps->size());
        } else if (step.kind == StepKind::Join) {
            if (pending.empty()) {
                fail(line, "'join' with no thread line before it to run");
                continue;
            }
            // The runner starts its threads from this list, while the join field of each line
            // leads back to this step. The join is not appended yet, so the size of steps is the
            // index it will get.
            step.threadSteps = pending;
            for (const size_t t : pending) (*steps)[t].join = steps->size();
            pending.clear();
            // The join waits for the slowest thread: with one at 1050 and another at 1200 the
            // scenario goes on from 1200. Clearing the clocks lets a name be used again later,
            // starting from there.
            for (const auto& kv : threadClocks) clockMs = std::max(clockMs, kv.second);
            threadClocks.clear();
        } else if (step.kind == StepKind::Expect) {
            if (lastAction < 0) {
                fail(line, "'expect' needs a line before it to check");
                continue;
            }
            if (!pending.empty()) {
                fail(line, "'expect' after a thread line checks nothing until 'join' has run it: put it after 'join'");
                continue;
            }
            // The permission is stored with the step being checked, so it is known when that step
            // runs and not only once the expect is reached.
            if (step.expect.kind == ExpectKind::Warning)
                (*steps)[static_cast<size_t>(lastAction)].allowedWarnings.push_back(step.expect.text);
        }
        // Comes before the append, while the size is still this step's index. A join counts, so an
        // expect after it refers to the join and not to one of its thread lines.
        if (step.thread.empty() && step.kind != StepKind::Expect) lastAction = static_cast<int>(steps->size());
        steps->push_back(std::move(step));
    }
    // Given once, at the first such line, however many are waiting. It comes after the other
    // errors even if its line is earlier than theirs.
    if (!pending.empty()) fail((*steps)[pending.front()].line, "thread line with no 'join' after it to run it");
    return errors->empty();
}

}  // namespace camsched_tools
