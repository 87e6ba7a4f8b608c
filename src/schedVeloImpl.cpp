#include "schedVeloImpl.h"

#include <string>
#include <vector>

#include "lumenperf_client.h"
#include "schedVeloLog.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

schedVeloImpl* schedVeloImpl::GetInstance() {
    static schedVeloImpl instance;
    return &instance;
}

schedVeloImpl::~schedVeloImpl() {
    if (m_isInit != 0) m_isInit = 0;
}

int schedVeloImpl::Initialize() {
    m_isInit = 1;
    return 0;
}

int schedVeloImpl::EnablePerfMode(sceneMode mode) {
    const auto it = boostCmdMap.find(mode);
    if (it == boostCmdMap.end()) {
        VELO_LOGE(kLogNoBoostCommand, static_cast<int>(mode));
        return -1;
    }
    const int cmdId = it->second.first;
    const char* cmdName = it->second.second.c_str();
    int arg = kBoostStart;
    if (veloEvent(cmdId, "", 1, &arg) != 0) {
        VELO_LOGW(kLogBoostFailed, static_cast<int>(mode), cmdName, cmdId);
        return -1;
    }
    // Spelling and spacing of these lines are what log readers search for.
    VELO_LOGI(kLogBoostOk, static_cast<int>(mode), cmdName, cmdId);
    return 0;
}

int schedVeloImpl::DisablePerfMode(sceneMode mode) {
    // Nothing is remembered from the start: the command is looked up again.
    const auto it = boostCmdMap.find(mode);
    if (it == boostCmdMap.end()) {
        VELO_LOGE(kLogNoBoostCommand, static_cast<int>(mode));
        return -1;
    }
    const int cmdId = it->second.first;
    const char* cmdName = it->second.second.c_str();
    int arg = kBoostEnd;
    if (veloEvent(cmdId, "", 1, &arg) != 0) {
        VELO_LOGW(kLogBoostEndFailed, static_cast<int>(mode), cmdName, cmdId);
        return -1;
    }
    // Two blanks and no comma after the scene, unlike the start's line; log readers rely on both.
    VELO_LOGI(kLogBoostEndOk, static_cast<int>(mode), cmdName, cmdId);
    return 0;
}

int schedVeloImpl::EnablePerfMode(const xmlOutputInfo& info, unsigned long long& handle) {
    if (m_isInit == 0) {
        VELO_LOGE(kLogRequestNotInitialized);
        return -1;
    }

    // Power-hint scenes leave the duration to the service.
    std::vector<int> ids;
    std::vector<int> values;
    ids.reserve(info.params.size() + 1);
    values.reserve(info.params.size() + 1);
    ids.push_back(kTagDuration);
    values.push_back(info.isPowerHint ? 0 : info.durationMs);
    for (const OutputInfo& setting : info.params) {
        ids.push_back(setting.id);
        values.push_back(setting.value);
    }
    const int count = static_cast<int>(ids.size());

    // The service's getters name the request in these lines; they take no lock,
    // and the service calls here with its own held.
    schedVeloService* service = schedVeloService::GetInstance();
    const std::string sceneName = service->GetSceneModeStr();
    const std::string defaultName = service->GetDefaultSceneModeStr();
    const int level = service->GetThermalLevel();
    const int correction = service->GetCorrectionLevel();
    if (service->IsDebugLogEnable()) {
        schedVeloParam* param = schedVeloParam::GetInstance();
        for (int i = 0; i < count; ++i) {
            int id = ids[i];
            const std::string tagName = param->GetParamStrByID(id);
            VELO_LOGI(kLogFinalSetting, i, sceneName.c_str(), defaultName.c_str(), level, correction, tagName.c_str(),
                      ids[i], values[i]);
        }
    } else {
        VELO_LOGI(kLogFinalSettings, sceneName.c_str(), defaultName.c_str(), level, correction);
    }

    const int result = veloSetConfig(kConfigType, count, ids.data(), values.data());
    if (result == 0) {
        ++handle;
        VELO_LOGI(kLogConfigAccepted, handle);
    } else {
        VELO_LOGE(kLogConfigRefused, result);
    }
    // A refusal shows only in the handle.
    return 0;
}

int schedVeloImpl::DisablePerfMode(unsigned long long handle) const { return PerfRelease(handle); }

int schedVeloImpl::PerfRelease(unsigned long long /*handle*/) const {
    // The release covers whatever is configured; the handle's value does not matter.
    if (m_isInit == 0) {
        VELO_LOGE(kLogReleaseNotInitialized);
        return -1;
    }

    // A constant tag: its name is looked up once, not on every release.
    static const std::string durationName = [] {
        int durationId = kTagDuration;
        return schedVeloParam::GetInstance()->GetParamStrByID(durationId);
    }();
    const ReleaseRequest& close = kReleaseRequests[0];
    VELO_LOGI(kLogReleaseSetting, 0, durationName.c_str(), close.ids[0], close.values[0]);

    // The client takes the arrays as its own; each request gets a copy.
    ReleaseRequest request = close;
    int result = veloSetConfig(kConfigType, request.count, request.ids, request.values);
    if (result != 0) {
        VELO_LOGE(kLogFirstReleaseRefused);
        return result;
    }
    request = kReleaseRequests[1];
    result = veloSetConfig(kConfigType, request.count, request.ids, request.values);
    if (result != 0) {
        VELO_LOGE(kLogSecondReleaseRefused);
        return result;
    }
    return 0;
}

}  // namespace ZrVeloSched
