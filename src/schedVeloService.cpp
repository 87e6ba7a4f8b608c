#include "schedVeloService.h"

#include <string>

#include "schedVeloConfigFile.h"
#include "schedVeloImpl.h"
#include "schedVeloLog.h"
#include "schedVeloSendRule.h"

namespace ZrVeloSched {
namespace {

// Marker of an applied configuration: replaced when the Velo service accepts a
// request, kept when it refuses one, never lowered by a release.
unsigned long long PerfHandle = 0;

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

    if (schedVeloParam::GetInstance()->GetParamFromXML(xmlConfigPath) != 0) {
        VELO_LOGE(kLogConfigLoadFailed);
        return -1;
    }
    m_isUseVeloEnabled = schedVeloParam::GetInstance()->IsUseXMLParam();

    const int result = schedVeloImpl::GetInstance()->Initialize();
    if (result == -1) {
        VELO_LOGE(kLogActuatorInitFailed);
    } else {
        VELO_LOGI(kLogInitialized);
        m_isInitialized = true;
    }
    return result;
}

void schedVeloService::UnInitialize() {
    // Releases nothing: configuration, handle and levels stay for the next run.
    m_isInitialized = false;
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
        VELO_LOGE(kLogNotInitialized);
        return -1;
    }
    if (IsBasicScene(param.sceneMode)) return schedVeloImpl::GetInstance()->EnablePerfMode(param.sceneMode);

    const std::string* name = FindSceneName(param.sceneMode);
    if (name == nullptr) {
        VELO_LOGE(kLogUnknownScene, static_cast<int>(param.sceneMode));
        return -1;
    }
    m_sceneModeStr = *name;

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
    VELO_LOGI(kLogEnableOk, m_sceneModeStr.c_str());
    return 0;
}

int schedVeloService::veloSetEnable(VeloSetParam& param, int& level, std::string& sceneName) {
    // Done on the name as given, before a third-party name is extended.
    sceneMode modeId = VELO_MODE_OPEN_CAMERA;
    const bool found = FindSceneByName(sceneName, &modeId);

    if (sceneName.empty() || level > kMaxThermalLevel) {
        VELO_LOGE(kLogBadNameOrLevel, sceneName.c_str(), level);
        return -1;
    }

    PerRequstVeloParam p{};
    if (found) {
        p.outputInfo.isPowerHint = !IsBasicScene(modeId);
        VELO_LOGI(kLogPowerHint, p.outputInfo.isPowerHint ? 1 : 0, static_cast<int>(modeId));
    }

    // sceneName is m_sceneModeStr for both callers, so this extends the service's
    // own name: the actuator's lines and a later escape must see the extended one.
    if (sceneName == kThirdPartyAppScene) sceneName = ThirdPartyKey(param.appName);

    GetXMLParam(sceneName, level, p);

    p.outputInfo.durationMs = RequestDurationMs(p.outputInfo.durationMs, param.durationMs);

    if (m_isDebugLogEnable) {
        for (const OutputInfo& setting : p.outputInfo.params) VELO_LOGI(kLogRequestSetting, setting.id, setting.value);
    }

    if (IsSendable(p.outputInfo)) {
        VELO_LOGI(kLogLevels, m_currentLevel, p.inputInfo.thermalLevel);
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

    VELO_LOGE(kLogNoUsableEntry, p.inputInfo.sceneName.c_str(), p.outputInfo.enable ? 1 : 0,
              static_cast<int>(p.outputInfo.params.size()), p.outputInfo.durationMs, param.appName.c_str());
    return -1;
}

void schedVeloService::GetXMLParam(std::string& sceneName, int& level, PerRequstVeloParam& p) {
    xmlInputInfo in{sceneName, level};
    xmlOutputInfo out{};
    schedVeloParam* config = schedVeloParam::GetInstance();

    m_defaultSceneModeStr = kNoScene;
    config->GetParamFromParameterTree(in, &out);
    VELO_LOGI(kLogFirstLookup, in.thermalLevel, in.sceneName.c_str(), out.enable ? 1 : 0,
              static_cast<int>(out.params.size()));

    if (!IsUsableEntry(out)) {
        // Scenes outside the power-hint family retry under the empty name.
        m_defaultSceneModeStr.clear();
        if (p.outputInfo.isPowerHint) m_defaultSceneModeStr = kDefaultSceneModeHint;
        in.thermalLevel = level;
        in.sceneName = m_defaultSceneModeStr;
        out.durationMs = 0;
        out.enable = false;
        out.params.clear();
        config->GetParamFromParameterTree(in, &out);
    }

    const bool debugLog = m_isDebugLogEnable;
    p.outputInfo.params.reserve(p.outputInfo.params.size() + out.params.size());
    for (const OutputInfo& setting : out.params) {
        p.outputInfo.params.push_back(setting);
        if (debugLog) {
            VELO_LOGI(kLogLookupSetting, in.sceneName.c_str(), level, in.thermalLevel, out.enable ? 1 : 0,
                      out.durationMs, static_cast<int>(p.outputInfo.params.size()), setting.id, setting.value);
        }
    }
    if (!debugLog) {
        VELO_LOGI(kLogLookup, in.sceneName.c_str(), level, in.thermalLevel, out.enable ? 1 : 0, out.durationMs);
    }

    p.outputInfo.enable = out.enable;
    p.outputInfo.durationMs = out.durationMs;
    p.inputInfo.sceneName = in.sceneName;
    p.inputInfo.thermalLevel = in.thermalLevel;
}

int schedVeloService::veloDisable(VeloSetParam& param) {
    if (!m_isInitialized) {
        VELO_LOGE(kLogNotInitialized);
        return -1;
    }
    if (IsBasicScene(param.sceneMode)) return schedVeloImpl::GetInstance()->DisablePerfMode(param.sceneMode);

    const std::string* name = FindSceneName(param.sceneMode);
    if (name == nullptr) {
        VELO_LOGE(kLogUnknownScene, static_cast<int>(param.sceneMode));
        return -1;
    }

    // Any configured scene releases whatever configuration is active.
    if (PerfHandle != 0) {
        const int result = schedVeloImpl::GetInstance()->DisablePerfMode(PerfHandle);
        if (result != 0) return result;
    } else {
        VELO_LOGE(kLogNothingApplied, PerfHandle);
    }
    VELO_LOGI(kLogDisableOk, name->c_str());
    return 0;
}

int schedVeloService::veloHostDisable(VeloSetParam& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return veloDisable(param);
}

bool schedVeloService::RealTimeDetectionEscape(unsigned int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (count % kEscapeCadence != 0) return false;
    if (m_currentLevel == m_lastLevel) return false;

    // The record of the last accepted request under the latest request's name:
    // the pairing hosts have always seen, even when the two differ.
    VeloSetParam request{};
    request.sceneMode = m_lastSetParam.sceneMode;
    request.appName = m_lastSetParam.appName;
    request.durationMs = m_lastSetParam.durationMs;

    if (veloDisable(request) != 0) {
        VELO_LOGE(kLogEscapeFailed);
        return false;
    }
    VELO_LOGI(kLogEscapeLevel, m_currentLevel);
    if (veloSetEnable(request, m_currentLevel, m_sceneModeStr) != 0) {
        VELO_LOGE(kLogEscapeFailed);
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
