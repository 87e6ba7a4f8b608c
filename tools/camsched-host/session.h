// The record of one session: every timed thing that happened, in order, and
// the state a host can know, folded once as each thing is added. The record
// only grows. The text output, the expectations, the order warnings, the
// trace and the timeline are listeners and views over it; whatever feeds it
// (the scenario runner today) adds events and nothing else.
#ifndef CAMSCHED_TOOLS_SESSION_H
#define CAMSCHED_TOOLS_SESSION_H

#include <deque>
#include <string>
#include <vector>

#include "event.h"
#include "scenario.h"
#include "state.h"

namespace camsched_tools {

class Session;

class SessionListener {
public:
    virtual ~SessionListener() = default;
    // After the event is in the record and in the state.
    virtual void OnEvent(const Session& session, const Event& event) = 0;
};

class Session {
public:
    std::string label;  // the scenario as named on the command line
    std::vector<Step> steps;

    // Appends e, folds it into the state and tells every listener. An event a
    // listener adds meanwhile comes next, once all have seen this one.
    void Add(Event e);

    const std::vector<Event>& Events() const { return m_events; }
    const SessionState& State() const { return m_state; }

    // Listeners hear of events in the order they were added.
    void Listen(SessionListener* listener) { m_listeners.push_back(listener); }

private:
    std::vector<Event> m_events;
    SessionState m_state;
    std::vector<SessionListener*> m_listeners;
    std::deque<Event> m_queue;
    bool m_telling = false;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SESSION_H
