// Limits of a request, which the tools that explain a configuration read too.
#ifndef CAMSCHED_SCHEDVELOLIMITS_H
#define CAMSCHED_SCHEDVELOLIMITS_H

namespace ZrVeloSched {

// Levels 0..7 are looked up; a higher one refuses the request.
constexpr int kMaxThermalLevel = 7;
// A request whose duration is above this is refused.
constexpr int kMaxDurationMs = 10000;
// What a configured duration of 0 or less stands for.
constexpr int kDefaultDurationMs = 1000;
// The escape acts on counts that are multiples of this only.
constexpr unsigned int kEscapeCadence = 128;

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOLIMITS_H
