// The developer's switches on a running device: Android properties under
// vendor.debug.camera.sched., read on every configured-scene enable.
#ifndef CAMSCHED_SCHEDVELODEBUG_H
#define CAMSCHED_SCHEDVELODEBUG_H

#include <atomic>
#include <cstddef>
#include <string>

namespace ZrVeloSched {

constexpr char kPropertyDebugLog[] = "vendor.debug.camera.sched.debug.log.enable";
constexpr char kPropertyDebug[] = "vendor.debug.camera.sched.debug.enable";
constexpr char kPropertyLevel[] = "vendor.debug.camera.sched.service.level";
constexpr char kPropertyTemperature[] = "vendor.debug.camera.sched.temperature";
constexpr char kPropertyIsPrint[] = "vendor.debug.camera.sched.isprint";
constexpr char kPropertySceneMode[] = "vendor.debug.camera.sched.service.scenemode";
constexpr char kPropertyThirdPartyApp[] = "vendor.debug.camera.sched.third.partyapp";
// What a string property that is not set reads as.
constexpr char kPropertyUnset[] = "false";
constexpr size_t kPropertyBufferSize = 256;

class schedVeloDebugSettings {
public:
    // Reads the properties. The level property shows in the log and sets
    // `currentLevel`, which the temperature mapping then overwrites; the
    // scene properties replace `sceneName`. 0 when the debug switch is on,
    // -1 when it is off (then only the log switch was read).
    int DebugSettingParam(int& currentLevel, std::string& sceneName);

    // Verbose lines; once on, on for the life of the process.
    bool IsDebugLogEnable() const { return m_isDebugLogEnable; }
    // The overrides below count only while the debug switch is on.
    bool IsDebugEnable() const { return m_isDebugEnable; }
    bool IsPrint() const { return m_isPrint; }
    // -1 until the temperature property sets one.
    int DebugTemperature() const { return m_debugTemperature; }

private:
    // Read by the host's lock-free calls while a request runs elsewhere.
    std::atomic<bool> m_isDebugLogEnable{false};
    bool m_isDebugEnable = false;
    bool m_isPrint = false;
    int m_debugTemperature = -1;
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELODEBUG_H
