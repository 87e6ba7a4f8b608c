#include "schedVeloImpl.h"

#include <string>
#include <vector>

#include "lumenperf_client.h"
#include "schedVeloLog.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {
namespace {

// First argument of every configuration request.
constexpr int kConfigType = 4;
constexpr int kBoostStart = 0;
constexpr int kBoostEnd = -1;
constexpr int kReleaseDuration = -1;

}  // namespace

schedVeloImpl* schedVeloImpl::GetInstance() {
    static schedVeloImpl instance;
    return &instance;
}

schedVeloImpl::~schedVeloImpl() {
    if (m_isInit != 0) m_isInit = 0;
}

int schedVeloImpl::Initialize() {
    if (m_isInit == 0) m_isInit = 1;
    return 0;
}

int schedVeloImpl::EnablePerfMode(sceneMode mode) {
    const auto it = boostCmdMap.find(mode);
    if (it == boostCmdMap.end()) {
        VELO_LOGE("dont find velo boost sceneMode: %d !!!", static_cast<int>(mode));
        return -1;
    }
    const int cmdId = it->second.first;
    const char* cmdName = it->second.second.c_str();
    int arg = kBoostStart;
    if (veloEvent(cmdId, "", 1, &arg) != 0) {
        VELO_LOGW("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, boost failed!!!", static_cast<int>(mode),
                  cmdName, cmdId);
        return -1;
    }
    // Spelling and spacing of these lines are what log readers search for.
    VELO_LOGI("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, boost sucessful!", static_cast<int>(mode), cmdName,
              cmdId);
    return 0;
}

int schedVeloImpl::DisablePerfMode(sceneMode mode) {
    // Nothing is remembered from the start: the command is looked up again.
    const auto it = boostCmdMap.find(mode);
    if (it == boostCmdMap.end()) {
        VELO_LOGE("dont find velo boost sceneMode: %d !!!", static_cast<int>(mode));
        return -1;
    }
    const int cmdId = it->second.first;
    const char* cmdName = it->second.second.c_str();
    int arg = kBoostEnd;
    if (veloEvent(cmdId, "", 1, &arg) != 0) {
        VELO_LOGW("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, release failed!!!", static_cast<int>(mode),
                  cmdName, cmdId);
        return -1;
    }
    // Two blanks and no comma after the scene, unlike the start's line; log readers rely on both.
    VELO_LOGI("BoostSceneMode: %d  veloCmdIdStr: %s, veloCmdId: %d, release sucessful!", static_cast<int>(mode),
              cmdName, cmdId);
    return 0;
}

int schedVeloImpl::EnablePerfMode(const xmlOutputInfo& info, unsigned long long& handle) {
    if (m_isInit == 0) {
        VELO_LOGE("PerfRequest Failed!");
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
            VELO_LOGI(
                "the final setting of (%d) (src %s --> def %s) (src %d --> cor %d) is :{%s (id %d) <=====> value %d}.",
                i, sceneName.c_str(), defaultName.c_str(), level, correction, tagName.c_str(), ids[i], values[i]);
        }
    } else {
        VELO_LOGI("the final setting of (src %s --> def %s) (src %d --> cor %d)", sceneName.c_str(),
                  defaultName.c_str(), level, correction);
    }

    const int result = veloSetConfig(kConfigType, count, ids.data(), values.data());
    if (result == 0) {
        ++handle;
        VELO_LOGI("handle: %llu process veloSetConfig OK", handle);
    } else {
        VELO_LOGE("result: %d, process veloSetConfig failed!!!", result);
    }
    // A refusal shows only in the handle.
    return 0;
}

int schedVeloImpl::DisablePerfMode(unsigned long long handle) const { return PerfRelease(handle); }

int schedVeloImpl::PerfRelease(unsigned long long /*handle*/) const {
    // The release covers whatever is configured; the handle's value does not matter.
    if (m_isInit == 0) {
        VELO_LOGE("PerfRelease Failed!");
        return -1;
    }

    // A constant tag: its name is looked up once, not on every release.
    static const std::string durationName = [] {
        int durationId = kTagDuration;
        return schedVeloParam::GetInstance()->GetParamStrByID(durationId);
    }();
    VELO_LOGI("the final setting of (%d) is :{%s (id %d) <=====> value %d}.", 0, durationName.c_str(), kTagDuration,
              kReleaseDuration);

    int closeIds[] = {kTagDuration};
    int closeValues[] = {kReleaseDuration};
    int result = veloSetConfig(kConfigType, 1, closeIds, closeValues);
    if (result != 0) {
        // The leading blank tells log readers the first request failed, not the second.
        VELO_LOGE(" close VeloEvent failed");
        return result;
    }

    int resetIds[] = {kTagDuration, kTagLCpuMax, kTagMCpuMax, kTagBCpuMax};
    int resetValues[] = {0, 0, 0, 0};
    result = veloSetConfig(kConfigType, 4, resetIds, resetValues);
    if (result != 0) {
        VELO_LOGE("close VeloEvent failed");
        return result;
    }
    return 0;
}

}  // namespace ZrVeloSched
