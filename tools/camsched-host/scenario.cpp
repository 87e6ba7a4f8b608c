#include "scenario.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "scene_names.h"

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

class LineParser {
public:
    LineParser(int line, ScenarioError* error) : m_line(line), m_error(error) {}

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
        if (cmd == "sleep") {
            long long v = 0;
            if (w.size() != 2) return Fail("usage: sleep MILLISECONDS");
            if (!ParseInt(w[1], 0, kMaxSleepMs, &v))
                return Fail("sleep '" + w[1] + "' is not a number of milliseconds from 0 to " +
                            std::to_string(kMaxSleepMs));
            step->kind = StepKind::Sleep;
            step->sleepMs = static_cast<uint32_t>(v);
            return true;
        }
        if (cmd == "setprop") {
            if (w.size() < 2 || w.size() > 3) return Fail("usage: setprop NAME [VALUE]");
            step->kind = StepKind::SetProp;
            step->propName = w[1];
            if (w.size() == 3) step->propValue = w[2];
            return true;
        }
        return Fail("unknown command '" + cmd +
                    "' (expected init, uninit, use, enable, disable, escape, setprop, refuse or sleep)");
    }

private:
    bool ParseScene(const std::vector<std::string>& w, Step* step) {
        if (w.size() < 2) return Fail("usage: " + w[0] + " SCENE [app=NAME] [duration=MS]");
        long long v = 0;
        if (SceneByName(w[1], &step->scene)) {
            step->sceneName = w[1];
        } else if (w[1].find_first_of("0123456789") == std::string::npos) {
            return Fail("unknown scene '" + w[1] + "'");
        } else if (ParseInt(w[1], std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), &v)) {
            // Values past the signed range reach the library as the same 32 bits.
            step->scene = static_cast<int32_t>(static_cast<uint32_t>(v));
        } else {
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
                if (!ParseInt(opt.substr(9), std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max(), &v))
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
};

}  // namespace

bool ParseScenario(std::istream& in, std::vector<Step>* steps, ScenarioError* error) {
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const size_t hash = raw.find('#');
        const std::string text = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (text.empty()) continue;
        Step step;
        step.line = line;
        step.text = text;
        LineParser parser(line, error);
        if (!parser.Parse(Split(text), &step)) return false;
        steps->push_back(std::move(step));
    }
    if (in.bad()) {
        error->line = line;
        error->message = "read error";
        return false;
    }
    return true;
}

}  // namespace camsched_tools
