/*
 * Takes events through one queue, so a nested Add only queues and m_events cannot reallocate under
 * the reference the listeners are being given.
 */
#include "session.h"

#include <utility>

namespace camsched_tools {

void Session::Add(Event e) {
    m_queue.push_back(std::move(e));
    if (m_telling) return;
    m_telling = true;
    while (!m_queue.empty()) {
        m_events.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
        const Event& added = m_events.back();
        m_state.Apply(added);
        for (SessionListener* l : m_listeners) l->OnEvent(*this, added);
    }
    m_telling = false;
}

}  // namespace camsched_tools
