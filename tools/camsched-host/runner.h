// Drives the library's six entry functions from a scenario on a virtual
// clock and adds everything that happens to the session's record. The lines
// of named threads run on real threads, in real time, when their join comes.
#ifndef CAMSCHED_TOOLS_RUNNER_H
#define CAMSCHED_TOOLS_RUNNER_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "schedVelo.h"
#include "session.h"

namespace camsched_tools {

// One host thread: the scenario's own, or a named one during a join.
struct HostThread {
    std::string name;  // empty: the scenario's own
    uint64_t clockMs = 0;
    int line = 0;
    size_t step = 0;
    // A named thread runs in real time: its clock is baseMs and the real
    // time since start.
    bool real = false;
    uint64_t baseMs = 0;
    std::chrono::steady_clock::time_point start;

    // The call of the entry table under way that takes the library's lock;
    // contended: another thread's such call was under way when it began.
    bool inCall = false, sawLock = false, contended = false;
    uint64_t calledMs = 0, lockedMs = 0;

    uint64_t Now() const;
};

class Runner {
public:
    // realTime: sleep, at, every and a slow service wait for real as well.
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

    bool RunStep(HostThread& t, size_t index);
    void RunJoin(size_t index);
    void AdvanceTo(HostThread& t, uint64_t target, size_t index);
    void Escape(HostThread& t, size_t index, uint32_t count, bool periodic);
    // Before a call of the entry table that takes the library's lock.
    void BeginLockingCall(HostThread& t);
    void Result(HostThread& t, const std::string& text, int value, bool locking);
    bool SetProperty(HostThread& t, const std::string& name, const std::string& value);
    void ForceTemperature(HostThread& t, int32_t temperature);
    void ChangeService(HostThread& t, const Step& s);
    Event At(const HostThread& t, EventKind kind) const;
    // Adds e to the record, or holds it while a periodic escape may yet
    // turn out to have done nothing.
    void Record(Event e);

    Session* m_session;
    bool m_realTime;
    void* m_handle = nullptr;
    SchedVeloEntryTable m_table;

    HostThread m_main;
    uint32_t m_everyMs = 0;
    uint64_t m_nextEscapeMs = 0;
    uint32_t m_escapeCount = 0;
    std::atomic<bool> m_initFailed{false};
    uint32_t m_slowMs = 0;
    std::atomic<bool> m_failed{false};   // a thread's step could not be carried out
    std::atomic<int> m_lockingCalls{0};  // under way, on every thread

    // Events come from every thread; one at a time into the record.
    std::recursive_mutex m_recordMutex;
    int m_level = -1, m_correction = -1;

    // A periodic escape that did nothing is counted, not recorded, so that a
    // long session at a short period stays small.
    bool m_holding = false;
    std::vector<Event> m_held;
    Event m_idle;  // IdleEscapes not yet recorded; its count 0 when none
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RUNNER_H
