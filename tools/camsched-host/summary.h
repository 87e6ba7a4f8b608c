// The lines that close a run, from the session's state: what was sent and
// refused, what is applied at the end, the order warnings and the
// expectations, then the state as dump shows it.
#ifndef CAMSCHED_TOOLS_SUMMARY_H
#define CAMSCHED_TOOLS_SUMMARY_H

#include "expectations.h"
#include "session.h"

namespace camsched_tools {

// checker: the scenario's expectations; null for a device's log, which has none.
void PrintSummary(const Session& session, const ExpectationChecker* checker);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SUMMARY_H
