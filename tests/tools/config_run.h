// Running camsched-config in the tests, and reading its findings.
#ifndef CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H
#define CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"

namespace camsched_tools_test {

// Builds command lines for the configuration tool, runs them through RunTool, and turns the text
// of a check into records a test can compare. Config supplies the program and the environment,
// Findings parses captured output, and Show writes the records back as lines, so that two lists
// can be compared as one string. The paths come from macros set by the build. The later constants
// are built from the earlier ones and have to stay below them.
inline const std::string kConfig = CAMSCHED_CONFIG_EXE;
inline const std::string kHost = CAMSCHED_HOST_EXE;
inline const std::string kExamples = CAMSCHED_EXAMPLES_DIR;
inline const std::string kDevice = CAMSCHED_EXAMPLE_DEVICE;
inline const std::string kKey = kExamples + "/demo.key";
inline const std::string kPlain = kExamples + "/camerapowerconfig.xml";
inline const std::string kSealed = kDevice + "/odm/etc/camera/zrSched/camerapowerconfig.xml";
inline const std::string kOtherKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

inline Result Config(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {kConfig};
    // The caller's entries follow the blank ones, so a test that passes CAMSCHED_KEY_FILE has its
    // own setting later in the list.
    argv.insert(argv.end(), args.begin(), args.end());
    // The caller's own key setting must not leak into a test.
    std::vector<std::string> e = {"CAMSCHED_KEY_FILE=", "CAMSCHED_DEVICE_ROOT=", "CAMSCHED_PROPERTY_FILE="};
    e.insert(e.end(), env.begin(), env.end());
    return RunTool(argv, std::string(), e);
}

struct Finding {
    int line;
    int column;  // 0: none given
    bool error;
    std::string text;
    std::string severity;  // "error", "warning" or "note"
    std::string rule;
    std::string suggestion;  // of the "note: did you mean" line after it
};

// "FILE:LINE:COL: error: text [rule]", "FILE: warning: text [rule]" and
// "note: did you mean 'X'?" lines of a check; with notes, its notes too.
inline std::vector<Finding> Findings(const std::string& out, const std::string& file, bool notes = false) {
    std::vector<Finding> found;
    bool last = false;
    for (const std::string& l : Lines(out)) {
        const std::string did = "note: did you mean '";
        if (l.rfind(did, 0) == 0) {
            // The last two characters, the quote and the question mark, are cut off. The flag
            // holds only while the latest finding was kept, so a hint behind a dropped note is not
            // pinned to an earlier finding.
            if (last && !found.empty()) found.back().suggestion = l.substr(did.size(), l.size() - did.size() - 2);
            continue;
        }
        if (!l.empty() && l[0] == ' ') continue;  // the source line and its caret
        last = false;
        if (l.compare(0, file.size(), file) != 0) continue;
        std::string rest = l.substr(file.size());
        int numbers[2] = {0, 0};
        // For ":12:5: error: x" this takes 12 and 5 and leaves ": error: x". In ": warning: x" a
        // space follows the colon, so both stay 0.
        for (int& n : numbers) {
            if (rest.size() > 1 && rest[0] == ':' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
                n = std::atoi(rest.c_str() + 1);
                rest = rest.substr(rest.find_first_not_of("0123456789", 1));
            }
        }
        Finding f{numbers[0], numbers[1], false, "", "", "", ""};
        for (const char* severity : {"error", "warning", "note"}) {
            const std::string tag = std::string(": ") + severity + ": ";
            if (rest.rfind(tag, 0) == 0) {
                f.severity = severity;
                f.text = rest.substr(tag.size());
            }
        }
        if (f.severity.empty() || (f.severity == "note" && !notes)) continue;
        f.error = f.severity == "error";
        // Searching from the end keeps brackets inside the message: "bad [x] here [range]" gives
        // the rule "range" and the text "bad [x] here".
        const size_t open = f.text.rfind(" [");
        if (open != std::string::npos && f.text.back() == ']') {
            f.rule = f.text.substr(open + 2, f.text.size() - open - 3);
            f.text = f.text.substr(0, open);
        }
        found.push_back(f);
        last = true;
    }
    return found;
}

inline std::string Show(const std::vector<Finding>& f) {
    std::string s;
    for (const Finding& x : f)
        s += std::to_string(x.line) + ":" + std::to_string(x.column) + " " + x.severity + ": " + x.text + " [" +
             x.rule + "]" + (x.suggestion.empty() ? "" : " (" + x.suggestion + ")") + "\n";
    return s;
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H
