// Reading what the tools print: steps of camsched-host, findings of check.
#ifndef CAMSCHED_TESTS_TOOLS_TOOL_OUTPUT_H
#define CAMSCHED_TESTS_TOOLS_TOOL_OUTPUT_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "process.h"

namespace camsched_tools_test {

// One scenario line's block: its "[FILE:LINE] text" header and what followed.
class Step {
public:
    std::string header;
    std::vector<std::string> lines;

    // What "=> " reported; empty when the step reports nothing.
    std::string Result() const {
        for (const std::string& l : lines)
            if (l.rfind("  => ", 0) == 0) return l.substr(5);
        return std::string();
    }

    // The calls that reached the Velo service, without the "velo: " prefix.
    std::vector<std::string> Velo() const { return Prefixed("  velo: "); }

    // A "log: P/tag: function<line>: text" line, matched by everything but the line.
    bool HasLog(char priority, const std::string& function, const std::string& text) const {
        for (const std::string& l : lines) {
            const std::string head = std::string("  log: ") + priority + "/";
            if (l.rfind(head, 0) != 0) continue;
            const size_t colon = l.find(": ", head.size());
            if (colon == std::string::npos) continue;
            const std::string rest = l.substr(colon + 2);
            const size_t lt = rest.find('<'), gt = rest.find(">: ");
            if (lt == std::string::npos || gt == std::string::npos || lt > gt) continue;
            if (rest.substr(0, lt) == function && rest.substr(gt + 3) == text) return true;
        }
        return false;
    }

    std::string Dump() const {
        std::string s = header + "\n";
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }

    std::vector<std::string> Prefixed(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }
};

class StepOutput {
public:
    // label: the scenario as the host names it; empty accepts any.
    explicit StepOutput(const std::string& out, const std::string& label = std::string()) {
        Step* current = nullptr;
        for (std::string l : Lines(out)) {
            // camsched-host puts the virtual time, "[  1.250 s] ", before every line.
            if (l.size() > 3 && l[0] == '[' && l.find(" s] ") != std::string::npos && l.find(" s] ") < l.find(']'))
                l.erase(0, l.find(" s] ") + 4);
            if (!l.empty() && l[0] == '[') {
                const size_t close = l.find("] ");
                const size_t colon = l.rfind(':', close);
                if (close != std::string::npos && colon != std::string::npos &&
                    (label.empty() || l.compare(1, colon - 1, label) == 0)) {
                    const int line = std::atoi(l.c_str() + colon + 1);
                    current = &m_steps[line];
                    current->header = l;
                    continue;
                }
            }
            if (l.empty() || l[0] != ' ') {
                current = nullptr;
                continue;
            }
            if (current) current->lines.push_back(l);
        }
    }

    const Step& At(int line) const {
        const auto it = m_steps.find(line);
        if (it != m_steps.end()) return it->second;
        ADD_FAILURE() << "no output for scenario line " << line;
        static const Step none;
        return none;
    }

private:
    std::map<int, Step> m_steps;
};

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_TOOL_OUTPUT_H
