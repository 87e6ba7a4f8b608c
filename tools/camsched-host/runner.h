// Drives the library's six entry functions from a scenario on a virtual
// clock and writes everything that happens into the session's record.
#ifndef CAMSCHED_TOOLS_RUNNER_H
#define CAMSCHED_TOOLS_RUNNER_H

#include <cstdint>
#include <string>

#include "schedVelo.h"
#include "session.h"
#include "state.h"

namespace camsched_tools {

class Runner : public SessionListener {
public:
    // realTime: sleep, at and every wait for real as well.
    Runner(Session* session, bool realTime);
    ~Runner() override;

    // Loads the library and fills the entry table; false with a message on stderr.
    bool Load(const std::string& path);

    // Runs every step. False when a step could not be carried out (the
    // message is on stderr); the record then ends there.
    bool Run();

    // True when an init returned something other than 0 and no expectation
    // right after it checked its result.
    bool InitFailed() const { return m_initFailed; }

    void OnEvent(const Session& session, const Event& event) override;

private:
    static void Observe(void* user, const struct VeloHostCall* call);
    void OnLog(int priority, const std::string& tag, const std::string& message);

    bool RunStep(size_t index);
    void AdvanceTo(uint64_t target, size_t index);
    void Escape(size_t index, uint32_t count, bool periodic);
    void Warn(size_t index, const char* name, const std::string& text);
    void Result(const std::string& text, int value);
    Event At(EventKind kind) const;

    Session* m_session;
    bool m_realTime;
    void* m_handle = nullptr;
    SchedVeloEntryTable m_table;
    SessionState m_state;

    uint64_t m_clockMs = 0;
    int m_line = 0;
    size_t m_step = 0;
    uint32_t m_everyMs = 0;
    uint64_t m_nextEscapeMs = 0;
    uint32_t m_escapeCount = 0;
    bool m_idleEscapeWarned = false;
    bool m_initFailed = false;
    int m_level = -1, m_correction = -1;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RUNNER_H
