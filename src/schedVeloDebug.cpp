/*
 * Copies debug properties into the service's members, so that values set by hand replace those it
 * holds. The verbose-log switch is read first and works by itself; the main debug switch then
 * decides whether the remaining properties are read. An unset level, temperature or scene leaves
 * its member as it was, while the print flag is rewritten on each pass. The result is 0 with
 * debugging on and -1 with it off.
 */
#include "schedVeloDebug.h"

#include <cutils/properties.h>

#include <cstring>

#include "schedVeloLog.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

int schedVeloService::DebugSettingParam() {
    // Never cleared: once on, verbose lines stay on for the process, as developers expect.
    if (property_get_int32(kPropertyDebugLog, -1) == 1) {
        m_isDebugLogEnable = true;
        VELO_LOGI(kLogDebugLogOn, 1);
    }

    if (property_get_int32(kPropertyDebug, -1) != 1) {
        m_isDebugEnable = false;
        return -1;
    }
    m_isDebugEnable = true;
    VELO_LOGI(kLogDebugCurrentLevel, m_currentLevel);

    // Shows in the log only: the temperature mapping overwrites it right after.
    const int level = property_get_int32(kPropertyLevel, -1);
    VELO_LOGI(kLogDebugLevel, level);
    if (level < 0) {
        VELO_LOGI(kLogDebugLevelUnset);
    } else {
        m_currentLevel = level;
        VELO_LOGI(kLogDebugCurrentLevel, level);
    }

    const int temperature = property_get_int32(kPropertyTemperature, -1);
    VELO_LOGI(kLogDebugTemperatureRead, temperature);
    // Negative stands for unset, so a temperature of -5 is ignored like a missing one.
    if (temperature < 0) {
        VELO_LOGI(kLogDebugTemperatureUnset);
    } else {
        m_debugTemperature = temperature;
        VELO_LOGI(kLogDebugTemperature, temperature);
    }

    const int isPrint = property_get_int32(kPropertyIsPrint, -1);
    VELO_LOGI(kLogDebugPrint, isPrint);
    // Anything but 1, unset included, turns printing off.
    m_isPrint = (isPrint == 1);

    char value[kPropertyBufferSize];
    std::memset(value, 0, sizeof(value));
    property_get(kPropertySceneMode, value, kPropertyUnset);
    if (std::strcmp(value, kPropertyUnset) == 0) {
        VELO_LOGI(kLogDebugSceneUnset);
    } else {
        m_sceneModeStr = value;
        VELO_LOGI(kLogDebugScene, value);
    }

    std::memset(value, 0, sizeof(value));
    property_get(kPropertyThirdPartyApp, value, kPropertyUnset);
    if (std::strcmp(value, kPropertyUnset) == 0) {
        VELO_LOGI(kLogDebugThirdPartyUnset);
    } else {
        // Read after the scene mode and written to the same member, so the third-party app wins
        // when both are set.
        m_sceneModeStr = ThirdPartyKey(value);
        VELO_LOGI(kLogDebugThirdParty, value, m_sceneModeStr.c_str());
    }
    return 0;
}

}  // namespace ZrVeloSched
