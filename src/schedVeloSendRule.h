// When the service sends a configured request: what an entry found must
// hold and the duration the request runs for. The tools that explain a
// configuration decide by the same rule.
#ifndef CAMSCHED_SCHEDVELOSENDRULE_H
#define CAMSCHED_SCHEDVELOSENDRULE_H

#include <cstdint>

#include "schedVeloLimits.h"
#include "schedVeloParam.h"

namespace ZrVeloSched {

// An entry gives settings only when enabled and not empty; otherwise the
// lookup retries under the fall-back name.
inline bool IsUsableEntry(const xmlOutputInfo& out) { return out.enable && !out.params.empty(); }

// The host's duration when it gives one, else the entry's, else the default.
constexpr int32_t RequestDurationMs(int32_t configuredMs, int32_t hostMs) {
    return hostMs != 0 ? hostMs : (configuredMs <= 0 ? kDefaultDurationMs : configuredMs);
}

constexpr bool IsWithinDurationLimit(int32_t durationMs) { return durationMs <= kMaxDurationMs; }

// out's duration is the request's, as RequestDurationMs decides it.
inline bool IsSendable(const xmlOutputInfo& out) { return IsUsableEntry(out) && IsWithinDurationLimit(out.durationMs); }

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOSENDRULE_H
