// The service's thermal mapping, debug properties and fresh state, called
// directly. No configuration is loaded, so the file's temperature table is off
// and every temperature goes through the built-in fallback.
#include <android/log.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "debug_properties.h"
#include "log_capture.h"
#include "schedVeloService.h"
#include "velo_recorder.h"

using namespace ZrVeloSched;
using camsched_test::kPropDebug;
using camsched_test::kPropIsPrint;
using camsched_test::kPropLevel;
using camsched_test::kPropLog;
using camsched_test::kPropSceneMode;
using camsched_test::kPropTemperature;
using camsched_test::kPropThirdParty;
using camsched_test::LogCapture;
using camsched_test::VeloRecorder;

namespace {

// The capture is declared after the service pointer, so whatever GetInstance logs is not recorded.
// The fixture resets neither the service nor the properties; tests that assert starting values,
// such as level 0 or an unset property, rely on finding them that way.
class ServiceTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    void Set(const char* key, const char* value) { ASSERT_EQ(property_set(key, value), 0) << key; }

    // Keeps the order of capture and drops the priority, so comparing the whole vector also
    // catches extra, missing or reordered lines.
    std::vector<std::string> TextsOf(const std::string& function) const {
        std::vector<std::string> out;
        for (const auto& l : log.Lines("ZrVeloSched"))
            if (l.function == function) out.push_back(l.text);
        return out;
    }

    schedVeloService* svc = schedVeloService::GetInstance();
    LogCapture log;
};

}  // namespace

TEST_F(ServiceTest, FreshServiceState) {
    EXPECT_EQ(svc->GetSceneModeStr(), "");
    EXPECT_EQ(svc->GetDefaultSceneModeStr(), "");
    EXPECT_EQ(svc->GetThermalLevel(), 0);
    EXPECT_EQ(svc->GetCorrectionLevel(), 0);
    EXPECT_FALSE(svc->IsDebugLogEnable());
    EXPECT_FALSE(svc->IsUseVeloEnabled());
}

// Backs docs/integration.md, "Lifecycle": until InitializeFunc succeeds every enable and disable is -1,
// boosts included.
TEST_F(ServiceTest, RequestsRefusedUntilInitialized) {
    VeloRecorder velo;
    // Scene 0 has a boost command, 9 has a name but no command, and 70 is in neither table; the
    // refusal must be the same for all three.
    for (int scene : {0, 9, 70}) {
        VeloSetParam p{static_cast<sceneMode>(scene), "app", 0};
        EXPECT_EQ(svc->veloEnable(p), -1);
        EXPECT_EQ(svc->veloDisable(p), -1);
        EXPECT_EQ(svc->veloHostDisable(p), -1);
    }
    EXPECT_EQ(log.Count("veloEnable", "Schedveloservice init failed !!!", ANDROID_LOG_ERROR), 3u);
    // Three scenes with two disable calls each make 6: the refusal of veloHostDisable is also
    // expected under the function name veloDisable.
    EXPECT_EQ(log.Count("veloDisable", "Schedveloservice init failed !!!", ANDROID_LOG_ERROR), 6u);
    EXPECT_TRUE(velo.Calls().empty());
    // Nothing to compare yet: both levels are 0.
    EXPECT_FALSE(svc->RealTimeDetectionEscape(0));
}

// Describes one of three outcomes. An exact step has a null chosen and forcedMaximum false, and
// must log nothing; a value between or above the steps names its chosen line; a value below every
// step sets forcedMaximum instead.
struct FallbackCase {
    int temperature;
    int level;
    const char* chosen;  // "map temperature is" line, or null
    bool forcedMaximum;  // below every step
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FallbackCase; without it failures print the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << "temperature " << c.temperature << " -> level " << c.level;
}

// Adds only the parameter interface, because ServiceTest already derives from Test and
// TestWithParam would bring in a second Test base.
class TemperatureFallbackTest : public ServiceTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(TemperatureFallbackTest, MapsByTheBuiltInSteps) {
    const FallbackCase& c = GetParam();
    // TemperatureMapLevel takes its argument by reference and can overwrite it, so it gets a copy;
    // with no forced temperature the copy must come back unchanged.
    int temperature = c.temperature;
    EXPECT_EQ(svc->TemperatureMapLevel(temperature), 0);
    EXPECT_EQ(temperature, c.temperature);
    // The fallback rounds down to a step: 300 lies between 256 and 512, so it becomes 256, level
    // 1, and 1535 becomes 1280, level 5. Above the last step 5000 stays at 1536, level 6. Nothing
    // lies below -5, so it gets the maximum, level 6.
    EXPECT_EQ(svc->GetThermalLevel(), c.level);

    const bool fallback = c.chosen != nullptr || c.forcedMaximum;
    const std::vector<std::string> steps = {"levelValue[0] 0",   "levelValue[1] 256",  "levelValue[2] 512",
                                            "levelValue[3] 768", "levelValue[4] 1024", "levelValue[5] 1280",
                                            "levelValue[6] 1536"};
    // Inside a lambda the function name is "operator()", which is how the fallback's own lines are
    // told from those of TemperatureMapLevel.
    std::vector<std::string> lambdaLines = TextsOf("operator()");
    if (!fallback) {
        EXPECT_TRUE(lambdaLines.empty());
        EXPECT_TRUE(TextsOf("TemperatureMapLevel").empty());
        return;
    }
    // Seven step lines and one result line. This has to be an ASSERT, since begin() + 7 below
    // would run past the end of a shorter vector.
    ASSERT_EQ(lambdaLines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lambdaLines.begin(), lambdaLines.begin() + 7), steps);
    if (c.forcedMaximum) {
        EXPECT_TRUE(log.Has("operator()",
                            "dont find temperature Level: " + std::to_string(c.temperature) +
                                " please check it!!! force get the maximum level: 1536",
                            ANDROID_LOG_ERROR));
    } else {
        EXPECT_TRUE(log.Has("operator()", c.chosen, ANDROID_LOG_INFO));
    }
    // Logged in addition to the lambda's lines for both kinds of fallback, with the requested
    // temperature and not the step chosen: 300 is reported with level 1.
    EXPECT_TRUE(log.Has("TemperatureMapLevel",
                        "dont find temperature Level: " + std::to_string(c.temperature) +
                            " please check it!!! tolerance errors level is :" + std::to_string(c.level),
                        ANDROID_LOG_ERROR));
}

// The values sit on the edges of the steps: exact hits at the bottom, second and top step, one
// above the bottom, one below the top, and one beyond each end.
INSTANTIATE_TEST_SUITE_P(Temperatures, TemperatureFallbackTest,
                         ::testing::Values(FallbackCase{0, 0, nullptr, false}, FallbackCase{256, 1, nullptr, false},
                                           FallbackCase{1536, 6, nullptr, false},
                                           FallbackCase{1, 0, "map temperature is 0", false},
                                           FallbackCase{300, 1, "map temperature is 256", false},
                                           FallbackCase{1535, 5, "map temperature is 1280", false},
                                           FallbackCase{5000, 6, "map temperature is 1536", false},
                                           FallbackCase{-5, 6, nullptr, true}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: -5 becomes minus5 and 300 becomes t300.
                             const int t = info.param.temperature;
                             return (t < 0 ? "minus" : "t") + std::to_string(t < 0 ? -t : t);
                         });

// Backs docs/integration.md, "Debug properties": what each property does and when it is read.
TEST_F(ServiceTest, DebugPropertiesAreReadInOrderOnlyWhileDebugIsOn) {
    // With the debug switch unset the call returns -1 and logs nothing under its own name.
    EXPECT_EQ(svc->DebugSettingParam(), -1);
    EXPECT_TRUE(TextsOf("DebugSettingParam").empty());

    Set(kPropDebug, "1");
    EXPECT_EQ(svc->DebugSettingParam(), 0);
    EXPECT_EQ(TextsOf("DebugSettingParam"),
              (std::vector<std::string>{"m_currentLevel = 0", "level is = -1", "thermal level not set.",
                                        "temperature is = -1", "debugTemperature not set", "is print  = -1",
                                        "sceneMode not set.", "thirdPartyApp not set."}));
    EXPECT_EQ(svc->GetSceneModeStr(), "");

    // Drops the eight lines of the first call, as the next comparison covers the complete list.
    log.Clear();
    Set(kPropLog, "1");
    Set(kPropLevel, "3");
    Set(kPropTemperature, "800");
    Set(kPropIsPrint, "1");
    Set(kPropSceneMode, "forcedScene");
    Set(kPropThirdParty, "com.example.cam");
    EXPECT_EQ(svc->DebugSettingParam(), 0);
    // The current level appears twice, before and after the level property is applied: 0, then 3.
    EXPECT_EQ(TextsOf("DebugSettingParam"),
              (std::vector<std::string>{"m_isDebugLogEnable = 1", "m_currentLevel = 0", "level is = 3",
                                        "m_currentLevel = 3", "temperature is = 800", "debugTemperature = 800",
                                        "is print  = 1", "sceneMode = forcedScene",
                                        "third party name com.example.cam sceneMode thirdPartyApp::com.example.cam"}));
    // The third-party form wins over the forced scene name.
    EXPECT_EQ(svc->GetSceneModeStr(), "thirdPartyApp::com.example.cam");
    // No temperature has been mapped in this test, so the 3 comes from the level property alone.
    EXPECT_EQ(svc->GetThermalLevel(), 3);
    EXPECT_TRUE(svc->IsDebugLogEnable());
}

// Backs docs/integration.md, "Debug properties": a negative or removed temperature keeps the last one forced.
TEST_F(ServiceTest, DebugTemperatureReplacesTheCallersAndOutlivesItsProperty) {
    Set(kPropDebug, "1");
    Set(kPropTemperature, "800");
    Set(kPropIsPrint, "1");
    svc->DebugSettingParam();
    int temperature = 0;
    EXPECT_EQ(svc->TemperatureMapLevel(temperature), 0);
    // The caller's 0 is overwritten through the reference, and 800 then rounds down to 768, which
    // is level 3.
    EXPECT_EQ(temperature, 800);
    EXPECT_EQ(svc->GetThermalLevel(), 3);
    EXPECT_TRUE(log.Has("TemperatureMapLevel", " temperatureLevel: 800 m_currentLevel: 3", ANDROID_LOG_INFO));

    // Unset and negative values keep the forced temperature.
    for (const char* value : {"", "-4"}) {
        Set(kPropTemperature, value);
        svc->DebugSettingParam();
        // The previous call left 800 in the variable; without this reset the check below would
        // pass even if nothing were forced.
        temperature = 0;
        svc->TemperatureMapLevel(temperature);
        EXPECT_EQ(temperature, 800) << '"' << value << '"';
    }

    // With the debug switch off it is kept but not used, and no print line.
    Set(kPropDebug, "0");
    svc->DebugSettingParam();
    log.Clear();
    temperature = 0;
    EXPECT_EQ(svc->TemperatureMapLevel(temperature), 0);
    EXPECT_EQ(temperature, 0);
    EXPECT_EQ(svc->GetThermalLevel(), 0);
    // Temperature 0 is an exact step, so no fallback line is due either and an empty list proves
    // that the print line is gone.
    EXPECT_TRUE(TextsOf("TemperatureMapLevel").empty());
}

TEST_F(ServiceTest, NoDebugTemperatureMeansTheCallersIsKept) {
    Set(kPropDebug, "1");
    svc->DebugSettingParam();
    // An exact step that differs from 0, so a lost or replaced value would change both the
    // temperature and the level.
    int temperature = 256;
    svc->TemperatureMapLevel(temperature);
    EXPECT_EQ(temperature, 256);
    EXPECT_EQ(svc->GetThermalLevel(), 1);
}

TEST_F(ServiceTest, DebugLogSwitchIsNeverCleared) {
    Set(kPropLog, "1");
    // The debug switch is not set in this test, so the log switch has to take effect without it.
    svc->DebugSettingParam();
    for (const char* value : {"0", "", "2"}) {
        Set(kPropLog, value);
        svc->DebugSettingParam();
        EXPECT_TRUE(svc->IsDebugLogEnable()) << '"' << value << '"';
    }
}

TEST_F(ServiceTest, OnlyTheValueOneSwitchesOnPrintAndDebug) {
    Set(kPropDebug, "1");
    Set(kPropTemperature, "300");
    // Each value would pass a looser check: 2 as non-zero, true as a word, and 01x as the number 1
    // to a parser that stops at the first non-digit.
    for (const char* value : {"2", "true", "01x"}) {
        Set(kPropIsPrint, value);
        svc->DebugSettingParam();
        log.Clear();
        int temperature = 0;
        svc->TemperatureMapLevel(temperature);
        // This is the exact line the value 1 would print, as the forced 300 maps to level 1.
        EXPECT_FALSE(log.Has("TemperatureMapLevel", " temperatureLevel: 300 m_currentLevel: 1")) << value;
    }
    Set(kPropDebug, "true");
    EXPECT_EQ(svc->DebugSettingParam(), -1);
}
