#include "scenario.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "order_warnings.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "schedVeloImpl.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {

namespace {

constexpr uint32_t kMaxSleepMs = 60000;

std::string Trim(const std::string& s) {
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
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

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
    LineParser(int line, ScenarioError* error, uint64_t* clockMs) : m_line(line), m_error(error), m_clockMs(clockMs) {}

    bool Fail(const std::string& message) {
        m_error->line = m_line;
        m_error->message = message;
        return false;
    }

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
            long long v = 0;
            if (w.size() != 2) return Fail("usage: refuse CODE");
            if (!ParseInt(w[1], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
                return Fail("refusal code '" + w[1] + "' is not a 32-bit number");
            if (v == 0) return Fail("refusal code must not be 0 (0 is the service's acceptance)");
            step->kind = StepKind::Refuse;
            step->code = static_cast<int32_t>(v);
            return true;
        }
        if (cmd == "accept") {
            // Queued like a refusal, so that a refusal after it reaches a later call.
            if (w.size() != 1) return Fail("'accept' takes no arguments");
            step->kind = StepKind::Refuse;
            step->code = 0;
            return true;
        }
        if (cmd == "sleep") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: sleep MILLISECONDS");
            if (!ParseInt(w[1], 0, kMaxSleepMs, &v))
                return Fail("sleep '" + w[1] + "' is not a number of milliseconds from 0 to " +
                            std::to_string(kMaxSleepMs));
            if (*m_clockMs + static_cast<uint64_t>(v) > kMaxScenarioClockMs)
                return Fail("sleep " + w[1] + " takes the clock past " + std::to_string(kMaxScenarioClockMs) + " ms");
            step->kind = StepKind::Sleep;
            step->sleepMs = static_cast<uint32_t>(v);
            *m_clockMs += step->sleepMs;
            return true;
        }
        if (cmd == "at") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: at MILLISECONDS");
            if (!ParseInt(w[1], 0, static_cast<long long>(kMaxScenarioClockMs), &v))
                return Fail("at '" + w[1] + "' is not a time in milliseconds from 0 to " +
                            std::to_string(kMaxScenarioClockMs));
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
            if (w.size() == 2 && w[1] == "off") return true;
            if (w.size() != 3 || w[2] != "escape") return Fail("usage: every MILLISECONDS escape, or every off");
            if (!ParseInt(w[1], 1, kMaxSleepMs, &v))
                return Fail("period '" + w[1] + "' is not a number of milliseconds from 1 to " +
                            std::to_string(kMaxSleepMs));
            step->everyMs = static_cast<uint32_t>(v);
            return true;
        }
        if (cmd == "dump") {
            if (w.size() != 1) return Fail("'dump' takes no arguments");
            step->kind = StepKind::Dump;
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
            return true;
        }
        return Fail(
            "unknown command '" + cmd +
            "' (expected init, uninit, use, enable, disable, escape, setprop, refuse, accept, sleep, at, every, "
            "dump or expect)");
    }

private:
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
                    return Fail("boost command '" + w[3] + "' is neither a command name nor a number");
                if (w.size() == 5) {
                    if (w[4] != "start" && w[4] != "end") return Fail("expected start or end after the command");
                    e.eventArg = w[4] == "start" ? ZrVeloSched::kBoostStart : ZrVeloSched::kBoostEnd;
                }
                e.kind = ExpectKind::VeloEvent;
                return true;
            }
            if (sub == "config") {
                if (w.size() < 4) return Fail("usage: expect velo config TAG=VALUE ...");
                for (size_t i = 3; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    int32_t id = 0;
                    if (eq == std::string::npos || !ParseTag(w[i].substr(0, eq), &id))
                        return Fail("'" + w[i] + "' is not TAG=VALUE with a tag name or number");
                    if (!ParseInt(w[i].substr(eq + 1), std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max(), &v))
                        return Fail("value of '" + w[i] + "' is not a 32-bit number");
                    e.settings.emplace_back(id, static_cast<int32_t>(v));
                }
                e.kind = ExpectKind::VeloConfig;
                return true;
            }
            return Fail("usage: expect velo config|event|release|none ...");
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
            size_t pos = line.find(w[2], line.find("log") + 3) + w[2].size();
            e.text = Trim(line.substr(pos));
            e.kind = ExpectKind::Log;
            return true;
        }
        if (what == "warning") {
            if (w.size() != 3 || !IsWarningName(w[2])) {
                std::string names;
                for (const char* const* n = kWarningNames; *n; ++n)
                    names += std::string(names.empty() ? "" : ", ") + *n;
                return Fail("usage: expect warning NAME (one of " + names + ")");
            }
            e.kind = ExpectKind::Warning;
            e.text = w[2];
            return true;
        }
        return Fail("usage: expect result|velo|level|applied|log|warning ...");
    }

    bool ParseScene(const std::vector<std::string>& w, Step* step) {
        if (w.size() < 2) return Fail("usage: " + w[0] + " SCENE [app=NAME] [duration=MS]");
        long long v = 0;
        if (SceneByName(w[1], &step->scene)) {
            step->sceneName = w[1];
        } else if (w[1].find_first_of("0123456789") == std::string::npos) {
            return Fail("unknown scene '" + w[1] + "'");
        } else if (!SceneFromText(w[1], &step->scene)) {
            return Fail("scene '" + w[1] + "' is neither a scene name nor a 32-bit number");
        }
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

}  // namespace

bool ParseScenario(std::string_view all, std::vector<Step>* steps, ScenarioError* error) {
    int line = 0;
    uint64_t clockMs = 0;
    int lastAction = -1;
    for (size_t at = 0; at < all.size();) {
        const size_t nl = all.find('\n', at);
        const std::string raw(all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        at = nl == std::string_view::npos ? all.size() : nl + 1;
        ++line;
        const size_t hash = raw.find('#');
        const std::string text = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (text.empty()) continue;
        Step step;
        step.line = line;
        step.text = text;
        LineParser parser(line, error, &clockMs);
        if (!parser.Parse(Split(text), &step)) return false;
        if (step.kind == StepKind::Expect) {
            if (lastAction < 0) {
                error->line = line;
                error->message = "'expect' needs a line before it to check";
                return false;
            }
            if (step.expect.kind == ExpectKind::Warning)
                (*steps)[static_cast<size_t>(lastAction)].allowedWarnings.push_back(step.expect.text);
        } else {
            lastAction = static_cast<int>(steps->size());
        }
        steps->push_back(std::move(step));
    }
    return true;
}

}  // namespace camsched_tools
