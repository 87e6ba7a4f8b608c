// Checks the "expect" lines of a scenario against the record as it grows.
#ifndef CAMSCHED_TOOLS_EXPECTATIONS_H
#define CAMSCHED_TOOLS_EXPECTATIONS_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "session.h"

namespace camsched_tools {

class ExpectationChecker : public SessionListener {
public:
    // Failures are printed to out as they are found.
    explicit ExpectationChecker(std::FILE* out) : m_out(out) {}
    void OnEvent(const Session& session, const Event& event) override;

    size_t Checked() const { return m_checked; }
    size_t Failed() const { return m_failed; }

private:
    // An empty answer means the expectation held; otherwise what came.
    std::string Check(const Session& session, const Expectation& e);
    const Event* NextVelo(const Session& session, size_t* cursor, bool (*wanted)(const VeloCall&));

    std::FILE* m_out;
    size_t m_actionStart = 0;  // the first event of the line expectations look at
    size_t m_configCursor = 0, m_eventCursor = 0, m_releaseCursor = 0;
    size_t m_checked = 0, m_failed = 0;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_EXPECTATIONS_H
