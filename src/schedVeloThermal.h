// The thermal level of a configured request: the temperature it stands for
// (0, or the developer's debug temperature) mapped through the
// configuration's temperature table, else through the built-in steps of
// levelValueMap; levels above kMaxThermalLevel refuse the request.
#ifndef CAMSCHED_SCHEDVELOTHERMAL_H
#define CAMSCHED_SCHEDVELOTHERMAL_H

#include <string>

#include "schedVeloDebug.h"

namespace ZrVeloSched {

// Sets `level` in every case and returns 0, or -1 when the level is above
// kMaxThermalLevel. `temperature` becomes the debug temperature when one is
// in force; `sceneName` only names the request in the debug print line.
int TemperatureMapLevel(int& temperature, const schedVeloDebugSettings& debug, const std::string& sceneName,
                        int& level);

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOTHERMAL_H
