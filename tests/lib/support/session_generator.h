// The session test's generator: long random host sessions against a Velo
// service that refuses at a chosen rate, checked step by step against an
// account of what the service holds (host_session_test.cpp has the rules).
// Other tests replay what it makes the library log and send.
#ifndef CAMSCHED_TESTS_SESSION_GENERATOR_H
#define CAMSCHED_TESTS_SESSION_GENERATOR_H

#include <lumenperf_host.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace camsched_test {

inline bool IsCloseRequest(const VeloCall& c) {
    return c.kind == VELO_HOST_SET_CONFIG && c.a == std::vector<int>{98} && c.b == std::vector<int>{-1};
}

inline bool IsResetRequest(const VeloCall& c) {
    return c.kind == VELO_HOST_SET_CONFIG && c.a == std::vector<int>{98, 1, 4, 7} &&
           c.b == std::vector<int>{0, 0, 0, 0};
}

inline bool IsApplyRequest(const VeloCall& c) {
    return c.kind == VELO_HOST_SET_CONFIG && !IsCloseRequest(c) && !IsResetRequest(c);
}

// What the service holds, rebuilt from the calls it accepted.
struct ServiceState {
    bool configApplied = false;
    std::set<int> boosts;

    void Take(const VeloCall& c) {
        if (c.result != 0) return;
        if (c.kind == VELO_HOST_EVENT) {
            if (c.a.at(0) == 0) {
                boosts.insert(c.first);
            } else {
                boosts.erase(c.first);
            }
        } else if (IsCloseRequest(c)) {
            configApplied = false;
        } else if (IsApplyRequest(c)) {
            configApplied = true;
        }
    }
};

// Every call, in order; the queue of answers is dropped between steps.
class SessionService {
public:
    SessionService() { Restart(); }
    ~SessionService() { veloHostSetObserver(nullptr, nullptr); }

    void Restart() {
        veloHostReset();
        m_calls.clear();
        veloHostSetObserver(&SessionService::Observe, this);
    }
    void Tape(std::vector<VeloCall>* tape) { m_tape = tape; }
    const std::vector<VeloCall>& Calls() const { return m_calls; }

private:
    static void Observe(void* user, const VeloHostCall* call) {
        VeloCall c{call->kind, call->first, call->pkg ? call->pkg : "", {}, {}, call->result};
        if (call->a) c.a.assign(call->a, call->a + call->count);
        if (call->b) c.b.assign(call->b, call->b + call->count);
        SessionService* self = static_cast<SessionService*>(user);
        if (self->m_tape) self->m_tape->push_back(c);
        self->m_calls.push_back(std::move(c));
    }

    std::vector<VeloCall> m_calls;
    std::vector<VeloCall>* m_tape = nullptr;
};

class SessionTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (HasFatalFailure()) return;
        WriteConfig(StandardConfig());
    }

    // Runs the session; returns the first step that broke the account, or -1.
    int Run(unsigned int seed, double refusalRate, int steps);
    // Keeps every line the library logs and every call the service receives,
    // in order, from now on (the session itself drops them step by step).
    void Tape(std::vector<LogLine>* lines, std::vector<VeloCall>* calls);

private:
    bool Step(int step);
    bool CheckBelief(int step);
    void QueueRefusals(int count);

    std::mt19937 m_rng;
    double m_rate = 0;
    ServiceState m_state;
    SessionService m_service;
    bool m_initialised = false;
    bool m_otherFile = false;
    std::string m_where;
};

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_SESSION_GENERATOR_H
