// Drives the library's six entry functions from a scenario on a virtual
// clock and adds everything that happens to the session's record.
#ifndef CAMSCHED_TOOLS_RUNNER_H
#define CAMSCHED_TOOLS_RUNNER_H

#include <cstdint>
#include <string>
#include <vector>

#include "schedVelo.h"
#include "session.h"

namespace camsched_tools {

class Runner {
public:
    // realTime: sleep, at and every wait for real as well.
    Runner(Session* session, bool realTime);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Loads the library and fills the entry table; false with a message on stderr.
    bool Load(const std::string& path);

    // Runs every step. False when a step could not be carried out (the
    // message is on stderr); the record then ends there.
    bool Run();

    // True when an init returned something other than 0 and no expectation
    // right after it checked its result.
    bool InitFailed() const { return m_initFailed; }

private:
    static void Observe(void* user, const struct VeloHostCall* call);
    void OnLog(int priority, const std::string& tag, const std::string& message);

    bool RunStep(size_t index);
    void AdvanceTo(uint64_t target, size_t index);
    void Escape(size_t index, uint32_t count, bool periodic);
    void Result(const std::string& text, int value);
    Event At(EventKind kind) const;
    // Adds e to the record, or holds it while a periodic escape may yet
    // turn out to have done nothing.
    void Record(Event e);

    Session* m_session;
    bool m_realTime;
    void* m_handle = nullptr;
    SchedVeloEntryTable m_table;

    uint64_t m_clockMs = 0;
    int m_line = 0;
    size_t m_step = 0;
    uint32_t m_everyMs = 0;
    uint64_t m_nextEscapeMs = 0;
    uint32_t m_escapeCount = 0;
    bool m_initFailed = false;
    int m_level = -1, m_correction = -1;

    // A periodic escape that did nothing is counted, not recorded, so that a
    // long session at a short period stays small.
    bool m_holding = false;
    std::vector<Event> m_held;
    Event m_idle;  // IdleEscapes not yet recorded; its count 0 when none
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RUNNER_H
