// The calls the library accepts but a camera host should not make, drawn
// into the record as a warning right after the step that makes them.
#ifndef CAMSCHED_TOOLS_ORDER_WARNINGS_H
#define CAMSCHED_TOOLS_ORDER_WARNINGS_H

#include <string>

#include "session.h"

namespace camsched_tools {

extern const char kUninitWhileApplied[];
extern const char kEscapeWithoutScene[];
extern const char kDisableWithoutEnable[];
extern const char kEnableWhileApplied[];

// Every warning's name, as "expect warning" writes it; null at the end.
extern const char* const kWarningNames[];
bool IsWarningName(const std::string& name);

struct OrderWarning {
    const char* name = nullptr;
    std::string text;
};

// The warning a step draws from the state before its call, if any.
bool WarningFor(const SessionState& state, const Event& step, OrderWarning* warning);

class OrderWarnings : public SessionListener {
public:
    explicit OrderWarnings(Session* session) : m_session(session) {}
    void OnEvent(const Session& session, const Event& event) override;

private:
    Session* m_session;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_ORDER_WARNINGS_H
