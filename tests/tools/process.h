// Runs a tool as its own process and collects what it printed.
#ifndef CAMSCHED_TESTS_TOOLS_PROCESS_H
#define CAMSCHED_TESTS_TOOLS_PROCESS_H

#include <string>
#include <vector>

namespace camsched_tools_test {

struct Result {
    int status = -1;  // exit status; -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is the program. env entries "NAME=VALUE" are added to (or replace
// those of) this process's environment; "NAME=" alone removes NAME.
Result RunTool(const std::vector<std::string>& argv, const std::string& input = std::string(),
               const std::vector<std::string>& env = {});

// The same for a program of the machine the tests run on (xmllint, sh,
// cmake), which a cross build's emulator must not start.
Result RunHostProgram(const std::vector<std::string>& argv, const std::string& input = std::string(),
                      const std::vector<std::string>& env = {});

// A private folder for one test, removed with its content afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return m_path; }
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

std::string ReadText(const std::string& path);
bool Exists(const std::string& path);

// The lines of text.
std::vector<std::string> Lines(const std::string& text);

// 1-based number of the first line that contains needle, 0 when none does.
int LineOf(const std::string& text, const std::string& needle);

// text with the first occurrence of from replaced by to; fails the test when
// from is missing.
std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to);

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_PROCESS_H
