#include "schedVeloService.h"

#include <cutils/properties.h>

#include <cstring>
#include <string>

#include "schedVeloImpl.h"
#include "schedVeloLog.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {
namespace {

// Marker of an applied configuration: replaced when the Velo service accepts a
// request, kept when it refuses one, never lowered by a release.
unsigned long long PerfHandle = 0;

const std::string xmlConfigPath = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

// Configuration entry that power-hint scenes fall back to.
const std::string defaultSceneModeHint = "defaultSceneModeHint";

const std::string kThirdPartyApp = "thirdPartyApp";

// The escape looks at every 128th count only.
constexpr unsigned int kEscapeCountMask = 0x7F;

constexpr char kPropDebugLog[] = "vendor.debug.camera.sched.debug.log.enable";
constexpr char kPropDebug[] = "vendor.debug.camera.sched.debug.enable";
constexpr char kPropLevel[] = "vendor.debug.camera.sched.service.level";
constexpr char kPropTemperature[] = "vendor.debug.camera.sched.temperature";
constexpr char kPropIsPrint[] = "vendor.debug.camera.sched.isprint";
constexpr char kPropSceneMode[] = "vendor.debug.camera.sched.service.scenemode";
constexpr char kPropThirdPartyApp[] = "vendor.debug.camera.sched.third.partyapp";
constexpr char kPropUnset[] = "false";
constexpr size_t kPropBufferSize = 256;

bool IsBasicScene(sceneMode mode) { return static_cast<uint32_t>(mode) <= kLastBasicScene; }

}  // namespace

schedVeloService::schedVeloService() = default;

schedVeloService::~schedVeloService() {
    if (m_isInitialized) m_isInitialized = false;
}

schedVeloService* schedVeloService::GetInstance() {
    static schedVeloService instance;
    return &instance;
}

int schedVeloService::Initialize() {
    // Loading rebuilds the parameter tree that requests read under the same lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_isInitialized) return 0;

    if (schedVeloParam::GetInstance()->GetParamFromXML(xmlConfigPath.c_str()) != 0) {
        VELO_LOGE("XML GetInstance failed");
        m_isInitialized = false;
        return -1;
    }
    m_isUseVeloEnabled = schedVeloParam::GetInstance()->IsUseXMLParam();

    const int result = schedVeloImpl::GetInstance()->Initialize();
    if (result == -1) {
        VELO_LOGE("schedVeloImpl GetInstance failed");
        m_isInitialized = false;
    } else {
        VELO_LOGI("OK!!!");
        m_isInitialized = true;
    }
    return result;
}

void schedVeloService::UnInitialize() {
    // Releases nothing: configuration, handle and levels stay for the next run.
    if (m_isInitialized) m_isInitialized = false;
}

bool schedVeloService::IsUseVeloEnabled() const { return m_isUseVeloEnabled; }

std::string schedVeloService::GetSceneModeStr() { return m_sceneModeStr; }

std::string schedVeloService::GetDefaultSceneModeStr() { return m_defaultSceneModeStr; }

int schedVeloService::GetThermalLevel() { return m_currentLevel; }

int schedVeloService::GetCorrectionLevel() { return m_correctionLevel; }

bool schedVeloService::IsDebugLogEnable() { return m_isDebugLogEnable; }

int schedVeloService::veloEnable(VeloSetParam& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_isInitialized) {
        VELO_LOGE("Schedveloservice init failed !!!");
        return -1;
    }
    if (IsBasicScene(param.sceneMode)) return schedVeloImpl::GetInstance()->EnablePerfMode(param.sceneMode);

    const auto it = sceneNameMap.find(param.sceneMode);
    if (it == sceneNameMap.end()) {
        VELO_LOGE("dont find sceneMode: %d !!!", static_cast<int>(param.sceneMode));
        return -1;
    }
    m_sceneModeStr = it->second;

    DebugSettingParam();

    // The host sends no temperature; only the debug property replaces 0.
    int temperature = 0;
    if (TemperatureMapLevel(temperature) != 0) return -1;

    const int result = veloSetEnable(param, m_currentLevel, m_sceneModeStr);
    if (result != 0) return result;

    m_lastSetParam.sceneMode = param.sceneMode;
    m_lastSetParam.appName = param.appName;
    m_lastSetParam.durationMs = param.durationMs;
    m_lastLevel = m_currentLevel;
    VELO_LOGI("%s process veloEnable OK", m_sceneModeStr.c_str());
    return 0;
}

int schedVeloService::veloSetEnable(VeloSetParam& param, int& level, std::string& sceneName) {
    // Done on the name as given, before a third-party name is extended.
    bool found = false;
    sceneMode modeId = VELO_MODE_OPEN_CAMERA;
    for (const auto& entry : sceneNameMap) {
        if (entry.second == sceneName) {
            found = true;
            modeId = entry.first;
            break;
        }
    }

    if (sceneName.empty() || level > kMaxThermalLevel) {
        VELO_LOGE("dont find sceneMode or thermal level: %s %d, please check it !!!", sceneName.c_str(), level);
        return -1;
    }

    PerRequstVeloParam p{};
    if (found) {
        p.outputInfo.isPowerHint = !IsBasicScene(modeId);
        VELO_LOGI("isPowerHint %d modeID %d", p.outputInfo.isPowerHint ? 1 : 0, static_cast<int>(modeId));
    }

    // sceneName is m_sceneModeStr for both callers, so this extends the service's
    // own name: the actuator's lines and a later escape must see the extended one.
    if (sceneName == kThirdPartyApp) sceneName = kThirdPartyApp + kThirdPartyAppSeparator + param.appName;

    GetXMLParam(sceneName, level, p);

    if (p.outputInfo.durationMs <= 0) p.outputInfo.durationMs = kDefaultDurationMs;
    if (param.durationMs != 0) p.outputInfo.durationMs = param.durationMs;

    if (m_isDebugLogEnable) {
        for (const OutputInfo& setting : p.outputInfo.params) VELO_LOGI("id %d value %d", setting.id, setting.value);
    }

    if (!p.outputInfo.params.empty() && p.outputInfo.enable && p.outputInfo.durationMs <= kMaxDurationMs) {
        VELO_LOGI("current level: %d correction Level: %d", m_currentLevel, p.inputInfo.thermalLevel);
        m_correctionLevel = p.inputInfo.thermalLevel;
        // level is m_currentLevel for both callers; kept for a caller passing another.
        m_currentLevel = level;
        // The request counts from 0, as the handle line has always shown; only an
        // accepted one replaces the handle, so a refusal keeps the release of the
        // configuration still in force.
        unsigned long long handle = 0;
        const int result = schedVeloImpl::GetInstance()->EnablePerfMode(p.outputInfo, handle);
        if (result != 0) return result;
        if (handle == 0) return -1;
        PerfHandle = handle;
        return 0;
    }

    VELO_LOGE("%s enable : %d size: %d durationMs: %d app: %s , please check it!!! ", p.inputInfo.sceneName.c_str(),
              p.outputInfo.enable ? 1 : 0, static_cast<int>(p.outputInfo.params.size()), p.outputInfo.durationMs,
              param.appName.c_str());
    return -1;
}

void schedVeloService::GetXMLParam(std::string& sceneName, int& level, PerRequstVeloParam& p) {
    xmlInputInfo in{sceneName, level};
    xmlOutputInfo out{};
    schedVeloParam* config = schedVeloParam::GetInstance();

    m_defaultSceneModeStr = "None";
    config->GetParamFromParameterTree(in, &out);
    VELO_LOGI("levelValue: %d sceneMode: %s enable: %d size %d", in.thermalLevel, in.sceneName.c_str(),
              out.enable ? 1 : 0, static_cast<int>(out.params.size()));

    if (!out.enable || out.params.empty()) {
        // Scenes outside the power-hint family retry under the empty name.
        m_defaultSceneModeStr.clear();
        if (p.outputInfo.isPowerHint) m_defaultSceneModeStr = defaultSceneModeHint;
        in.thermalLevel = level;
        in.sceneName = m_defaultSceneModeStr;
        out.durationMs = 0;
        out.enable = false;
        out.params.clear();
        config->GetParamFromParameterTree(in, &out);
    }

    p.outputInfo.params.reserve(p.outputInfo.params.size() + out.params.size());
    for (const OutputInfo& setting : out.params) {
        p.outputInfo.params.push_back(setting);
        if (m_isDebugLogEnable) {
            VELO_LOGI(
                "scenemode: %s thermalLevel: %d input Level: %d enable: %d durationMs: %d {size: %d (ID: %d value: "
                "%d)}",
                in.sceneName.c_str(), level, in.thermalLevel, out.enable ? 1 : 0, out.durationMs,
                static_cast<int>(p.outputInfo.params.size()), setting.id, setting.value);
        }
    }
    if (!m_isDebugLogEnable) {
        VELO_LOGI("scenemode: %s thermalLevel: %d input Level: %d enable: %d durationMs: %d", in.sceneName.c_str(),
                  level, in.thermalLevel, out.enable ? 1 : 0, out.durationMs);
    }

    p.outputInfo.enable = out.enable;
    p.outputInfo.durationMs = out.durationMs;
    p.inputInfo.sceneName = in.sceneName;
    p.inputInfo.thermalLevel = in.thermalLevel;
}

int schedVeloService::veloDisable(VeloSetParam& param) {
    if (!m_isInitialized) {
        VELO_LOGE("Schedveloservice init failed !!!");
        return -1;
    }
    if (IsBasicScene(param.sceneMode)) return schedVeloImpl::GetInstance()->DisablePerfMode(param.sceneMode);

    const auto it = sceneNameMap.find(param.sceneMode);
    if (it == sceneNameMap.end()) {
        VELO_LOGE("dont find sceneMode: %d !!!", static_cast<int>(param.sceneMode));
        return -1;
    }

    // Any configured scene releases whatever configuration is active.
    if (PerfHandle != 0) {
        const int result = schedVeloImpl::GetInstance()->DisablePerfMode(PerfHandle);
        if (result != 0) return result;
    } else {
        VELO_LOGE("PerfHandle: %llu please check it !!!", PerfHandle);
    }
    VELO_LOGI("%s process veloDisable OK", it->second.c_str());
    return 0;
}

int schedVeloService::veloHostDisable(VeloSetParam& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return veloDisable(param);
}

int schedVeloService::TemperatureMapLevel(int& temperature) {
    if (m_isDebugEnable && m_debugTemperature != -1) temperature = m_debugTemperature;

    m_currentLevel = schedVeloParam::GetInstance()->GetLevelByTemperation(temperature);
    if (m_currentLevel == -1) {
        const auto exact = levelValueMap.find(temperature);
        if (exact != levelValueMap.end()) {
            m_currentLevel = exact->second;
        } else {
            // Nearest step below; a temperature below every step gets the top level.
            // A lambda on purpose: its lines log as "operator()", which log readers know.
            // NOLINTBEGIN(bugprone-lambda-function-name)
            auto nearestLevel = [](int temp) {
                int index = 0;
                for (const auto& step : levelValueMap) VELO_LOGI("levelValue[%d] %d", index++, step.first);
                for (auto it = levelValueMap.rbegin(); it != levelValueMap.rend(); ++it) {
                    if (it->first < temp) {
                        VELO_LOGI("map temperature is %d", it->first);
                        return it->second;
                    }
                }
                const auto top = levelValueMap.rbegin();
                VELO_LOGE("dont find temperature Level: %d please check it!!! force get the maximum level: %d", temp,
                          top->first);
                return top->second;
            };
            // NOLINTEND(bugprone-lambda-function-name)
            m_currentLevel = nearestLevel(temperature);
            VELO_LOGE("dont find temperature Level: %d please check it!!! tolerance errors level is :%d", temperature,
                      m_currentLevel);
        }
    }

    int result = 0;
    if (m_currentLevel > kMaxThermalLevel) {
        VELO_LOGE("level exceeds the maximum number of xml(7) !!!");
        result = -1;
    }
    if (m_isDebugEnable && m_isPrint) {
        VELO_LOGI("%s temperatureLevel: %d m_currentLevel: %d", m_sceneModeStr.c_str(), temperature, m_currentLevel);
    }
    return result;
}

int schedVeloService::DebugSettingParam() {
    // Never cleared: once on, verbose lines stay on for the process, as developers expect.
    if (property_get_int32(kPropDebugLog, -1) == 1) {
        m_isDebugLogEnable = true;
        VELO_LOGI("m_isDebugLogEnable = %d", 1);
    }

    if (property_get_int32(kPropDebug, -1) != 1) {
        m_isDebugEnable = false;
        return -1;
    }
    m_isDebugEnable = true;
    VELO_LOGI("m_currentLevel = %d", m_currentLevel);

    // Shows in the log only: the temperature mapping overwrites it right after.
    const int level = property_get_int32(kPropLevel, -1);
    VELO_LOGI("level is = %d", level);
    if (level < 0) {
        VELO_LOGI("thermal level not set.");
    } else {
        m_currentLevel = level;
        VELO_LOGI("m_currentLevel = %d", level);
    }

    const int temperature = property_get_int32(kPropTemperature, -1);
    VELO_LOGI("temperature is = %d", temperature);
    if (temperature < 0) {
        VELO_LOGI("debugTemperature not set");
    } else {
        m_debugTemperature = temperature;
        VELO_LOGI("debugTemperature = %d", temperature);
    }

    const int isPrint = property_get_int32(kPropIsPrint, -1);
    VELO_LOGI("is print  = %d", isPrint);  // two blanks, as log readers know it
    m_isPrint = (isPrint == 1);

    char value[kPropBufferSize];
    std::memset(value, 0, sizeof(value));
    property_get(kPropSceneMode, value, kPropUnset);
    if (std::strcmp(value, kPropUnset) == 0) {
        VELO_LOGI("sceneMode not set.");
    } else {
        m_sceneModeStr = value;
        VELO_LOGI("sceneMode = %s", value);
    }

    std::memset(value, 0, sizeof(value));
    property_get(kPropThirdPartyApp, value, kPropUnset);
    if (std::strcmp(value, kPropUnset) == 0) {
        VELO_LOGI("thirdPartyApp not set.");
    } else {
        m_sceneModeStr = kThirdPartyApp + kThirdPartyAppSeparator + value;
        VELO_LOGI("third party name %s sceneMode %s", value, m_sceneModeStr.c_str());
    }
    return 0;
}

bool schedVeloService::RealTimeDetectionEscape(unsigned int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((count & kEscapeCountMask) != 0) return false;
    if (m_currentLevel == m_lastLevel) return false;

    // The record of the last accepted request under the latest request's name:
    // the pairing hosts have always seen, even when the two differ.
    VeloSetParam request{};
    request.sceneMode = m_lastSetParam.sceneMode;
    request.appName = m_lastSetParam.appName;
    request.durationMs = m_lastSetParam.durationMs;

    if (veloDisable(request) != 0) {
        VELO_LOGE("process trigger escape failed, and please check it!!!");
        return false;
    }
    VELO_LOGI("m_currentLevel: %d", m_currentLevel);
    if (veloSetEnable(request, m_currentLevel, m_sceneModeStr) != 0) {
        VELO_LOGE("process trigger escape failed, and please check it!!!");
        return false;
    }
    m_lastSetParam.sceneMode = request.sceneMode;
    m_lastSetParam.appName = request.appName;
    m_lastSetParam.durationMs = request.durationMs;
    m_lastLevel = m_currentLevel;
    return true;
}

int InitializeFunc() { return schedVeloService::GetInstance()->Initialize(); }

bool IsUseVeloEnabledFunc() { return schedVeloService::GetInstance()->IsUseVeloEnabled(); }

int veloEnableFunc(VeloSetParam& param) { return schedVeloService::GetInstance()->veloEnable(param); }

int veloDisableFunc(VeloSetParam& param) { return schedVeloService::GetInstance()->veloHostDisable(param); }

bool RealTimeDetectionEscapeFunc(unsigned int count) {
    return schedVeloService::GetInstance()->RealTimeDetectionEscape(count);
}

void UnInitializeFunc() { schedVeloService::GetInstance()->UnInitialize(); }

}  // namespace ZrVeloSched

extern "C" SCHEDVELO_EXPORT void SchedVeloEntry(SchedVeloEntryTable* table) {
    if (table == nullptr) return;
    // Bytes 4..15 belong to the host.
    table->size = sizeof(SchedVeloEntryTable);
    table->InitializeFunc = ZrVeloSched::InitializeFunc;
    table->IsUseVeloEnabledFunc = ZrVeloSched::IsUseVeloEnabledFunc;
    table->veloEnableFunc = ZrVeloSched::veloEnableFunc;
    table->veloDisableFunc = ZrVeloSched::veloDisableFunc;
    table->RealTimeDetectionEscapeFunc = ZrVeloSched::RealTimeDetectionEscapeFunc;
    table->UnInitializeFunc = ZrVeloSched::UnInitializeFunc;
}
