// Running camsched-config in the tests, and reading its findings.
#ifndef CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H
#define CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"

namespace camsched_tools_test {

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
    argv.insert(argv.end(), args.begin(), args.end());
    // The caller's own key setting must not leak into a test.
    std::vector<std::string> e = {"CAMSCHED_KEY_FILE=", "CAMSCHED_DEVICE_ROOT=", "CAMSCHED_PROPERTY_FILE="};
    e.insert(e.end(), env.begin(), env.end());
    return RunTool(argv, std::string(), e);
}

struct Finding {
    int line;
    bool error;
    std::string text;
};

// "FILE:LINE: error: text" and "FILE: warning: text" lines of a check.
inline std::vector<Finding> Findings(const std::string& out, const std::string& file) {
    std::vector<Finding> found;
    for (const std::string& l : Lines(out)) {
        if (l.compare(0, file.size(), file) != 0) continue;
        std::string rest = l.substr(file.size());
        int line = 0;
        if (rest.size() > 1 && rest[0] == ':' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
            line = std::atoi(rest.c_str() + 1);
            rest = rest.substr(rest.find(':', 1));
        }
        if (rest.rfind(": error: ", 0) == 0)
            found.push_back({line, true, rest.substr(9)});
        else if (rest.rfind(": warning: ", 0) == 0)
            found.push_back({line, false, rest.substr(11)});
    }
    return found;
}

inline std::string Show(const std::vector<Finding>& f) {
    std::string s;
    for (const Finding& x : f) s += std::to_string(x.line) + (x.error ? " error: " : " warning: ") + x.text + "\n";
    return s;
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_CONFIG_RUN_H
