#include "schedVeloThermal.h"

#include "schedVeloLimits.h"
#include "schedVeloLog.h"
#include "schedVeloParam.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

int TemperatureMapLevel(int& temperature, const schedVeloDebugSettings& debug, const std::string& sceneName,
                        int& level) {
    if (debug.IsDebugEnable() && debug.DebugTemperature() != -1) temperature = debug.DebugTemperature();

    level = schedVeloParam::GetInstance()->GetLevelByTemperation(temperature);
    if (level == -1) {
        const auto exact = levelValueMap.find(temperature);
        if (exact != levelValueMap.end()) {
            level = exact->second;
        } else {
            // Nearest step below; a temperature below every step gets the top level.
            // A lambda on purpose: its lines log as "operator()", which log readers know.
            // NOLINTBEGIN(bugprone-lambda-function-name)
            auto nearestLevel = [](int temp) {
                int index = 0;
                for (const auto& step : levelValueMap) VELO_LOGI(kLogLevelValue, index++, step.first);
                for (auto it = levelValueMap.rbegin(); it != levelValueMap.rend(); ++it) {
                    if (it->first < temp) {
                        VELO_LOGI(kLogNearestStep, it->first);
                        return it->second;
                    }
                }
                const auto top = levelValueMap.rbegin();
                VELO_LOGE(kLogBelowEveryStep, temp, top->first);
                return top->second;
            };
            // NOLINTEND(bugprone-lambda-function-name)
            level = nearestLevel(temperature);
            VELO_LOGE(kLogStepLevel, temperature, level);
        }
    }

    int result = 0;
    if (level > kMaxThermalLevel) {
        VELO_LOGE(kLogLevelTooHigh);
        result = -1;
    }
    if (debug.IsDebugEnable() && debug.IsPrint()) {
        VELO_LOGI(kLogThermalPrint, sceneName.c_str(), temperature, level);
    }
    return result;
}

}  // namespace ZrVeloSched
