// The session as it happens, on standard output: each scenario line with its
// virtual time, the log lines, the Velo calls and the result.
#ifndef CAMSCHED_TOOLS_TEXT_VIEW_H
#define CAMSCHED_TOOLS_TEXT_VIEW_H

#include <cstdio>
#include <string>
#include <vector>

#include "session.h"

namespace camsched_tools {

struct TextOptions {
    bool printLog = true;
    bool briefInit = false;
    bool quiet = false;            // --check: only unexpected warnings
    std::FILE* warnings = stdout;  // where a quiet run prints them
};

class TextView : public SessionListener {
public:
    explicit TextView(const TextOptions& options) : m_options(options) {}
    void OnEvent(const Session& session, const Event& event) override;

private:
    void Print(const Event& e, const std::string& text);
    void Flush();

    TextOptions m_options;
    bool m_folding = false;
    size_t m_folded = 0;
    // A periodic escape is shown only when it did something.
    bool m_holding = false;
    bool m_heldMatters = false;
    std::vector<std::string> m_held;
    size_t m_quietEscapes = 0;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TEXT_VIEW_H
