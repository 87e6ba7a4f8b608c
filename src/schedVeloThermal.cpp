// The thermal level of a configured request: the temperature it stands for
// (0, or the developer's debug temperature) mapped through the
// configuration's temperature table, else through the built-in steps of
// levelValueMap; levels above kMaxThermalLevel refuse the request.
#include "schedVeloService.h"

#include "schedVeloLimits.h"
#include "schedVeloLog.h"
#include "schedVeloParam.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

int schedVeloService::TemperatureMapLevel(int& temperature) {
    if (m_isDebugEnable && m_debugTemperature != -1) temperature = m_debugTemperature;

    int& level = m_currentLevel;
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
    if (m_isDebugEnable && m_isPrint) {
        VELO_LOGI(kLogThermalPrint, m_sceneModeStr.c_str(), temperature, level);
    }
    return result;
}

}  // namespace ZrVeloSched
