// Thermal levels from the file's table and from the built-in steps, and what
// each debug property changes in a real request.
#include <android/log.h>

#include "host_fixture.h"

namespace camsched_test {
namespace {

const VeloCall kFrontLevel0 = Config({98, 1, 6}, {0, 1800, 1200});
const VeloCall kFrontLevel1 = Config({98, 9}, {0, 300});
const VeloCall kBackLevel0 = Config({98, 12}, {0, 500});

class ThermalTest : public HostTest {
protected:
    void Load(const std::string& temperature) {
        WriteConfig(StandardConfig(temperature));
        ASSERT_EQ(Init(), 0);
        log.Clear();
        velo.Clear();
    }
    void ForceTemperature(const char* value) {
        SetProp(kPropDebug, "1");
        SetProp(kPropTemperature, value);
    }
    size_t FallbackLines() const { return TextsOf("operator()").size(); }
};

TEST_F(ThermalTest, FileTableDecidesTheLevelOfTemperatureZero) {
    Load(Temperature(true, {{1, 0}}));
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel1});
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: 1 correction Level: 1"));
    EXPECT_EQ(FallbackLines(), 0u);
}

TEST_F(ThermalTest, TreeFallsBackToALowerConfiguredLevel) {
    Load(Temperature(true, {{2, 0}}));
    EXPECT_EQ(Enable(10), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kBackLevel0});
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: 2 correction Level: 0"));
    EXPECT_TRUE(
        log.Has("EnablePerfMode", "the final setting of (src backNormalPreview --> def None) (src 2 --> cor 0)"));
}

TEST_F(ThermalTest, DefaultRetryAsksAtTheRequestedLevel) {
    // panoramaPreview is configured, disabled, at level 0 only: the lookup at
    // level 1 lands there, and the retry must ask for level 1 again.
    Load(Temperature(true, {{1, 0}}));
    EXPECT_EQ(Enable(19), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{Config({98, 3}, {0, 800})});
    EXPECT_TRUE(log.Has("GetXMLParam",
                        "scenemode: defaultSceneModeHint thermalLevel: 1 input Level: 1 enable: 1 durationMs: 0"));
}

TEST_F(ThermalTest, DisabledFileTableIsIgnored) {
    Load(Temperature(false, {{3, 0}}));
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel0});
    EXPECT_EQ(FallbackLines(), 0u);
}

// Backs docs/integration.md, "The six functions": a thermal level of 8 or more is -1.
TEST_F(ThermalTest, LevelsAboveSevenAreRefused) {
    for (int level : {7, 8, 9}) {
        SCOPED_TRACE(level);
        UnInit();
        WriteConfig(StandardConfig(Temperature(true, {{level, 0}})));
        ASSERT_EQ(Init(), 0);
        velo.Clear();
        log.Clear();
        if (level == 7) {
            EXPECT_EQ(Enable(9), 0);
            EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel1});
        } else {
            EXPECT_EQ(Enable(9), -1);
            EXPECT_TRUE(velo.Calls().empty());
            EXPECT_TRUE(
                log.Has("TemperatureMapLevel", "level exceeds the maximum number of xml(7) !!!", ANDROID_LOG_ERROR));
            EXPECT_TRUE(TextsOf("veloSetEnable").empty());
        }
    }
}

TEST_F(ThermalTest, ForcedTemperatureMapsByTheFileFirst) {
    Load(Temperature(true, {{0, 0}, {1, 300}}));
    ForceTemperature("300");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel1});
    EXPECT_EQ(FallbackLines(), 0u);
}

struct ForcedCase {
    const char* temperature;
    int level;
    const char* chosen;  // "map temperature is" line, or null when the step matches exactly
};

void PrintTo(const ForcedCase& c, std::ostream* os) {
    *os << "temperature " << c.temperature << " -> level " << c.level;
}

class ForcedTemperatureTest : public ThermalTest, public ::testing::WithParamInterface<ForcedCase> {};

TEST_P(ForcedTemperatureTest, BuiltInStepsWhenTheFileHasNone) {
    const ForcedCase& c = GetParam();
    Load("");
    ForceTemperature(c.temperature);
    EXPECT_EQ(Enable(9), 0);
    // Scene 9 is configured at levels 0 and 1; higher levels fall back to 1.
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{c.level == 0 ? kFrontLevel0 : kFrontLevel1});
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: " + std::to_string(c.level) +
                                             " correction Level: " + std::to_string(c.level == 0 ? 0 : 1)));
    if (c.chosen == nullptr) {
        EXPECT_EQ(FallbackLines(), 0u);
        return;
    }
    EXPECT_EQ(FallbackLines(), 8u);
    EXPECT_TRUE(log.Has("operator()", "levelValue[6] 1536", ANDROID_LOG_INFO));
    EXPECT_TRUE(log.Has("operator()", c.chosen, ANDROID_LOG_INFO));
    EXPECT_TRUE(log.Has("TemperatureMapLevel",
                        std::string("dont find temperature Level: ") + c.temperature +
                            " please check it!!! tolerance errors level is :" + std::to_string(c.level),
                        ANDROID_LOG_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Temperatures, ForcedTemperatureTest,
    ::testing::Values(ForcedCase{"256", 1, nullptr}, ForcedCase{"300", 1, "map temperature is 256"},
                      ForcedCase{"800", 3, "map temperature is 768"}, ForcedCase{"2000", 6, "map temperature is 1536"}),
    [](const ::testing::TestParamInfo<ForcedCase>& info) { return "t" + std::string(info.param.temperature); });

using DebugPropertyTest = ConfiguredHostTest;

// Backs docs/integration.md, "Debug properties": the overrides need debug.enable 1.
TEST_F(DebugPropertyTest, OverridesNeedTheDebugSwitch) {
    SetProp(kPropSceneMode, "backNormalPreview");
    SetProp(kPropTemperature, "300");
    SetProp(kPropLevel, "1");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel0});
    EXPECT_TRUE(TextsOf("DebugSettingParam").empty());

    SetProp(kPropDebug, "2");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(TextsOf("DebugSettingParam").empty());

    SetProp(kPropDebug, "1");
    velo.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{Config({98, 12}, {0, 500})});
}

TEST_F(DebugPropertyTest, ForcedSceneNameKeepsThePowerHintOfTheNamedScene) {
    SetProp(kPropDebug, "1");
    SetProp(kPropSceneMode, "backNormalPreview");
    EXPECT_EQ(Enable(9, "app", 300), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kBackLevel0});
    EXPECT_TRUE(log.Has("veloSetEnable", "isPowerHint 1 modeID 10"));
    EXPECT_TRUE(log.Has("veloEnable", "backNormalPreview process veloEnable OK"));
}

// Backs docs/integration.md, "Debug properties": service.level does not change the level used.
TEST_F(DebugPropertyTest, LevelPropertyIsOverwrittenByTheMapping) {
    SetProp(kPropDebug, "1");
    SetProp(kPropLevel, "1");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(log.Has("DebugSettingParam", "m_currentLevel = 1"));
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: 0 correction Level: 0"));
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel0});
}

// Backs docs/integration.md, "Debug properties": a removed temperature keeps the last one forced.
TEST_F(DebugPropertyTest, TemperatureStaysForcedAfterItsPropertyIsRemoved) {
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "800");
    EXPECT_EQ(Enable(10), 0);
    SetProp(kPropTemperature, "");
    log.Clear();
    EXPECT_EQ(Enable(10), 0);
    EXPECT_TRUE(log.Has("DebugSettingParam", "debugTemperature not set"));
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: 3 correction Level: 0"));
}

// Backs docs/integration.md, "Debug properties": isprint adds one line, any other value removes it.
TEST_F(DebugPropertyTest, PrintSwitchAddsTheThermalLine) {
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    SetProp(kPropIsPrint, "1");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(
        log.Has("TemperatureMapLevel", "frontNormalPreview temperatureLevel: 300 m_currentLevel: 1", ANDROID_LOG_INFO));
    SetProp(kPropIsPrint, "0");
    log.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_FALSE(log.Has("TemperatureMapLevel", "frontNormalPreview temperatureLevel: 300 m_currentLevel: 1"));
}

// Backs docs/integration.md, "Debug properties": debug.log.enable cannot be undone.
TEST_F(DebugPropertyTest, LogSwitchNeverClears) {
    SetProp(kPropLog, "1");
    EXPECT_EQ(Enable(9), 0);
    SetProp(kPropLog, "0");
    log.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(log.Has("veloSetEnable", "id 1 value 1800"));
    EXPECT_FALSE(log.Has("DebugSettingParam", "m_isDebugLogEnable = 1"));
}

// Backs docs/integration.md, "Debug properties": third.partyapp wins over service.scenemode and its
// duration is sent.
TEST_F(DebugPropertyTest, ThirdPartyFormWinsAndIsNoPowerHint) {
    SetProp(kPropDebug, "1");
    SetProp(kPropSceneMode, "backNormalPreview");
    SetProp(kPropThirdParty, "com.example.cam");
    HostParam p(57, "com.ignored", 0);
    EXPECT_EQ(Enable(p), 0);
    // Not extended a second time; its own duration (0, so 1000) is sent.
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{Config({98, 15}, {1000, 1000})});
    EXPECT_TRUE(log.Has("veloEnable", "thirdPartyApp::com.example.cam process veloEnable OK"));
    for (const std::string& text : TextsOf("veloSetEnable")) EXPECT_NE(text.rfind("isPowerHint", 0), 0u) << text;
}

// Backs docs/integration.md, "Debug properties": a forced name falls back to the empty name.
TEST_F(DebugPropertyTest, ForcedThirdPartyWithoutEntryFallsBackToTheEmptyName) {
    SetProp(kPropDebug, "1");
    SetProp(kPropThirdParty, "com.unknown");
    EXPECT_EQ(Enable(9, "host"), -1);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Has("veloSetEnable", " enable : 0 size: 0 durationMs: 1000 app: host , please check it!!! "));
    EXPECT_FALSE(log.Has("GetXMLParam",
                         "scenemode: defaultSceneModeHint thermalLevel: 0 input Level: 0 enable: 1 durationMs: 0"));
}

// Backs docs/integration.md, "Debug properties": basic scenes, disables and the escape never read them.
TEST_F(DebugPropertyTest, PropertiesAreNotReadForBasicScenesOrDisables) {
    SetProp(kPropDebug, "1");
    SetProp(kPropLog, "1");
    EXPECT_EQ(Enable(0), 0);
    EXPECT_EQ(Disable(0), 0);
    EXPECT_EQ(Disable(9), 0);
    EXPECT_TRUE(TextsOf("DebugSettingParam").empty());
}

}  // namespace
}  // namespace camsched_test
