// Drives the built libcamschedVelo.so the way the camera host does: dlopen,
// SchedVeloEntry, then the six functions of the table. The configuration is
// sealed with the real cipher into a private device root per test.
#ifndef CAMSCHED_TESTS_HOST_FIXTURE_H
#define CAMSCHED_TESTS_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug_properties.h"
#include "log_capture.h"
#include "schedVelo.h"
#include "velo_recorder.h"

namespace camsched_test {

// Where the library reads its configuration: a golden copy, as the device has it.
constexpr char kConfigPath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

// --- configuration text -------------------------------------------------

using Settings = std::vector<std::pair<std::string, int>>;  // tag name, value

std::string Thermal(int level, const Settings& settings);
std::string Scene(const std::string& name, bool enable, int durationMs, const std::vector<std::string>& thermals);
// level -> temperature, written as level elements named VELO_THERMAL_LEVEL<n>.
std::string Temperature(bool enable, const std::map<int, int>& levels);
std::string ConfigText(int useSwitch, const std::string& temperature, const std::vector<std::string>& scenes);

// The file most tests load:
//   frontNormalPreview (9)   duration 0     level 0: L_CPU_MAX 1800, B_CPU_MIN 1200; level 1: GPU_MIN 300
//   backNormalPreview (10)   duration 2000  level 0: DDR_MIN 500
//   panoramaPreview (19)     disabled       level 0: GPU_MAX 1
//   videoHFR (42)            duration 10001 level 0: GPU_MIN 1
//   defaultSceneModeHint     duration 0     level 0: M_CPU_MIN 900; level 1: M_CPU_MIN 800
//   thirdPartyApp::com.example.cam          level 0: T_CPU_MIN 1000
//   plainZero / plainLong / plainOver / plainNeg (names outside the scene table)
//                            durations 0 / 2000 / 10001 / -3, level 0: GPU_CUR 7
// No temperature table, use switch 1.
std::string StandardScenes();
std::string StandardConfig(const std::string& temperature = "");

// --- the host's request record ------------------------------------------

// A VeloSetParam placed in pattern-filled storage, so that padding and unused
// string bytes are known and any write by the library shows.
class HostParam {
public:
    HostParam(int scene, const std::string& appName, int durationMs);
    ~HostParam();
    HostParam(const HostParam&) = delete;
    HostParam& operator=(const HostParam&) = delete;

    VeloSetParam& get() { return *m_param; }
    // Fails the test if any byte of the record, or the string's contents,
    // differs from what they were at construction.
    void ExpectUnchanged() const;

private:
    alignas(VeloSetParam) unsigned char m_storage[sizeof(VeloSetParam)];
    VeloSetParam* m_param;
    std::vector<unsigned char> m_bytes;
    std::string m_text;
};

// --- the fixture --------------------------------------------------------

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteConfig(const std::string& xml);
    void RemoveConfig();
    void SetProp(const char* key, const char* value);

    // The six functions, through the table filled by the library.
    int Init() { return table.InitializeFunc(); }
    bool IsUseVelo() { return table.IsUseVeloEnabledFunc(); }
    int Enable(HostParam& p);
    int Disable(HostParam& p);
    bool Escape(unsigned int count) { return table.RealTimeDetectionEscapeFunc(count); }
    void UnInit() { table.UnInitializeFunc(); }

    // One request on a fresh record, checked to leave the record untouched.
    int Enable(int scene, const std::string& app = "", int durationMs = 0);
    int Disable(int scene, const std::string& app = "", int durationMs = 0);

    // Texts of the library's lines logged by one function, in order.
    std::vector<std::string> TextsOf(const std::string& function) const;

    void* handle = nullptr;
    SchedVeloEntryFn entry = nullptr;
    SchedVeloEntryTable table{};
    std::string root;
    LogCapture log;
    VeloRecorder velo;
};

// A fixture whose library is initialised with StandardConfig().
class ConfiguredHostTest : public HostTest {
protected:
    void SetUp() override;
};

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_HOST_FIXTURE_H
