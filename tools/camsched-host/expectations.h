// Checks the "expect" lines of a scenario against the record as it grows.
#ifndef CAMSCHED_TOOLS_EXPECTATIONS_H
#define CAMSCHED_TOOLS_EXPECTATIONS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "session.h"

namespace camsched_tools {

// One expectation as it was checked, for the reports.
struct CheckedExpectation {
    int line = 0;
    std::string text;      // the line as written
    std::string expected;  // what it asked for
    std::string came;      // empty when it held; otherwise what came
    std::string detail;    // lines that show the difference, each ending in a newline
    bool Passed() const { return came.empty(); }
};

class ExpectationChecker : public SessionListener {
public:
    // Failures are printed to out as they are found.
    explicit ExpectationChecker(std::FILE* out) : m_out(out) {}
    void OnEvent(const Session& session, const Event& event) override;

    size_t Checked() const { return m_results.size(); }
    size_t Failed() const { return m_failed; }
    const std::vector<CheckedExpectation>& Results() const { return m_results; }

private:
    // An empty answer means the expectation held; otherwise what came, and
    // in detail the lines that show the difference.
    std::string Check(const Session& session, const Expectation& e, std::string* detail);
    const Event* NextVelo(const Session& session, size_t* cursor, bool (*wanted)(const VeloCall&));

    std::FILE* m_out;
    size_t m_actionStart = 0;  // the first event of the line expectations look at
    size_t m_configCursor = 0, m_eventCursor = 0, m_releaseCursor = 0;
    size_t m_failed = 0;
    std::vector<CheckedExpectation> m_results;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_EXPECTATIONS_H
