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

// A tool run through /bin/sh: setup runs first (a "ulimit -f 4"), then the
// tool with redirect appended to its command ("> /dev/full", "<&-"). A run
// that takes longer than a minute is killed: a hang fails the test, not CI.
Result RunToolWith(const std::string& setup, const std::string& redirect, const std::vector<std::string>& argv,
                   const std::string& input = std::string(), const std::vector<std::string>& env = {});

// A tool left running with its standard output and error on pipes nobody
// reads, so that it blocks once it has written a pipe's worth.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether it came to block on a full pipe within the time.
    bool BlocksWriting(int timeoutMs) const;
    void Signal(int signal) const;
    // Drains the pipes and waits; the raw wait status.
    int Wait();

private:
    int m_pid = -1;
    int m_out = -1, m_err = -1;
};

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
// The names in a folder, "." and ".." left out.
std::vector<std::string> Entries(const std::string& dir);

// The lines of text.
std::vector<std::string> Lines(const std::string& text);

// 1-based number of the first line that contains needle, 0 when none does.
int LineOf(const std::string& text, const std::string& needle);

// text with the first occurrence of from replaced by to; fails the test when
// from is missing.
std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to);

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_PROCESS_H
