// The scheduling service: request state carried from one host call to the next.
#ifndef CAMSCHED_SCHEDVELOSERVICE_H
#define CAMSCHED_SCHEDVELOSERVICE_H

#include <atomic>
#include <mutex>
#include <string>

#include "schedVelo.h"
#include "schedVeloDebug.h"
#include "schedVeloLimits.h"
#include "schedVeloParam.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

struct PerRequstVeloParam {
    xmlInputInfo inputInfo;
    xmlOutputInfo outputInfo;
};

class schedVeloService {
public:
    static schedVeloService* GetInstance();
    ~schedVeloService();

    int Initialize();
    void UnInitialize();
    bool IsUseVeloEnabled() const;

    std::string GetSceneModeStr();
    std::string GetDefaultSceneModeStr();
    int GetThermalLevel();
    int GetCorrectionLevel();
    bool IsDebugLogEnable();

    int veloEnable(VeloSetParam& param);
    // Takes no lock: the escape calls it with m_mutex held.
    int veloDisable(VeloSetParam& param);
    // The host's disable path: veloDisable under m_mutex.
    int veloHostDisable(VeloSetParam& param);
    int veloSetEnable(VeloSetParam& param, int& level, std::string& sceneName);
    void GetXMLParam(std::string& sceneName, int& level, PerRequstVeloParam& p);
    // In its own unit, schedVeloThermal.cpp.
    int TemperatureMapLevel(int& temperature);
    bool RealTimeDetectionEscape(unsigned int count);
    // In its own unit, schedVeloDebug.cpp.
    int DebugSettingParam();

private:
    schedVeloService();
    schedVeloService(const schedVeloService&) = delete;
    schedVeloService& operator=(const schedVeloService&) = delete;

    // Read or written by the host's lock-free calls while a request runs elsewhere.
    std::atomic<bool> m_isInitialized{false};
    std::atomic<bool> m_isUseVeloEnabled{false};
    std::string m_sceneModeStr;
    std::string m_defaultSceneModeStr;
    int m_currentLevel = 0;
    int m_lastLevel = 0;
    int m_correctionLevel = 0;
    VeloSetParam m_lastSetParam{};
    std::atomic<bool> m_isDebugLogEnable{false};
    bool m_isDebugEnable = false;
    bool m_isPrint = false;
    int m_debugTemperature = -1;
    std::mutex m_mutex;
};

// The six functions handed to the host through SchedVeloEntry; not exported.
int InitializeFunc();
bool IsUseVeloEnabledFunc();
int veloEnableFunc(VeloSetParam& param);
int veloDisableFunc(VeloSetParam& param);
bool RealTimeDetectionEscapeFunc(unsigned int count);
void UnInitializeFunc();

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOSERVICE_H
