// Enable and disable requests end to end: what reaches the Velo service, what
// the host gets back, and the lines that explain a refusal.
#include <android/log.h>
#include <lumenperf_host.h>

#include <climits>

#include "host_fixture.h"

namespace camsched_test {
namespace {

const VeloCall kFrontLevel0 = Config({98, 1, 6}, {0, 1800, 1200});
const VeloCall kBackLevel0 = Config({98, 12}, {0, 500});
const VeloCall kDefaultLevel0 = Config({98, 3}, {0, 900});
const VeloCall kThirdPartyLevel0 = Config({98, 15}, {0, 1000});

std::vector<VeloCall> Join(std::vector<VeloCall> a, const std::vector<VeloCall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using SceneTest = ConfiguredHostTest;

// Backs docs/integration.md, "The six functions": what enable and disable send for basic and configured
// scenes.
TEST_F(SceneTest, BasicScenesAreBoostEventsAndTheirEnds) {
    const int cmds[] = {4420, 4421, 4424, 4426, 4429, 4430, 4431, 4432, 4433};
    for (int scene = 0; scene <= 8; ++scene) {
        velo.Clear();
        EXPECT_EQ(Enable(scene, "com.example.cam", 700), 0) << scene;
        EXPECT_EQ(Disable(scene, "com.example.cam", 700), 0) << scene;
        EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Event(cmds[scene], 0), Event(cmds[scene], -1)})) << scene;
    }
    // The first configured scene goes through the configuration instead.
    velo.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kFrontLevel0});
    EXPECT_TRUE(log.Has("veloEnable", "frontNormalPreview process veloEnable OK", ANDROID_LOG_INFO));
}

// Backs docs/integration.md, "When the service refuses or is down": a refused boost event or its end is -1.
TEST_F(SceneTest, RefusedBoostEventIsMinusOne) {
    veloHostQueueResult(3);
    EXPECT_EQ(Enable(2), -1);
    veloHostQueueResult(4);
    EXPECT_EQ(Disable(2), -1);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Event(4424, 0, 3), Event(4424, -1, 4)}));
}

// Backs docs/integration.md, "Lifecycle": basic scenes are independent of the applied configuration.
TEST_F(SceneTest, BasicScenesLeaveTheConfigurationStateAlone) {
    EXPECT_EQ(Enable(0), 0);
    EXPECT_EQ(Disable(0), 0);
    velo.Clear();
    EXPECT_EQ(Disable(9), 0);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Has("veloDisable", "PerfHandle: 0 please check it !!!", ANDROID_LOG_ERROR));
}

// Backs docs/integration.md, "The six functions": a scene outside 0 to 59 is -1.
TEST_F(SceneTest, ScenesOutsideTheTableAreRefusedByBoth) {
    for (int scene : {60, 61, 1000, -1, INT_MIN}) {
        log.Clear();
        EXPECT_EQ(Enable(scene), -1) << scene;
        EXPECT_EQ(Disable(scene), -1) << scene;
        const std::string text = "dont find sceneMode: " + std::to_string(scene) + " !!!";
        EXPECT_TRUE(log.Has("veloEnable", text, ANDROID_LOG_ERROR)) << scene;
        EXPECT_TRUE(log.Has("veloDisable", text, ANDROID_LOG_ERROR)) << scene;
    }
    EXPECT_TRUE(velo.Calls().empty());
}

TEST_F(SceneTest, ConfiguredEnableLogsTheLookupAndLevels) {
    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(log.Has("veloSetEnable", "isPowerHint 1 modeID 9", ANDROID_LOG_INFO));
    EXPECT_TRUE(log.Has("GetXMLParam", "levelValue: 0 sceneMode: frontNormalPreview enable: 1 size 2"));
    EXPECT_TRUE(
        log.Has("GetXMLParam", "scenemode: frontNormalPreview thermalLevel: 0 input Level: 0 enable: 1 durationMs: 0"));
    EXPECT_TRUE(log.Has("veloSetEnable", "current level: 0 correction Level: 0", ANDROID_LOG_INFO));
    EXPECT_TRUE(
        log.Has("EnablePerfMode", "the final setting of (src frontNormalPreview --> def None) (src 0 --> cor 0)"));
    EXPECT_TRUE(log.Has("EnablePerfMode", "handle: 1 process veloSetConfig OK"));
}

// Power-hint scenes send 0 as the duration, so the limit shows only in refusals.
TEST_F(SceneTest, PowerHintDurationIsZeroAndStillBounded) {
    const struct {
        int scene;
        int durationMs;
        int result;
        std::vector<VeloCall> sent;
    } cases[] = {
        {9, 0, 0, {kFrontLevel0}},
        {9, 10000, 0, {kFrontLevel0}},
        {9, -7, 0, {kFrontLevel0}},
        {9, 10001, -1, {}},
        {42, 0, -1, {}},  // configured with 10001
        {42, 500, 0, {Config({98, 9}, {0, 1})}},
    };
    for (const auto& c : cases) {
        velo.Clear();
        EXPECT_EQ(Enable(c.scene, "app", c.durationMs), c.result) << c.scene << " " << c.durationMs;
        EXPECT_EQ(velo.Calls(), c.sent) << c.scene << " " << c.durationMs;
    }
    EXPECT_TRUE(log.Has("veloSetEnable",
                        "frontNormalPreview enable : 1 size: 2 durationMs: 10001 app: app , please check it!!! ",
                        ANDROID_LOG_ERROR));
    EXPECT_TRUE(log.Has("veloSetEnable", "videoHFR enable : 1 size: 1 durationMs: 10001 app: app , please check it!!! ",
                        ANDROID_LOG_ERROR));
}

struct DurationCase {
    const char* forcedName;
    int requestMs;
    int result;
    int sentMs;  // when accepted
};

void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.forcedName << " request " << c.requestMs << " -> " << c.result << " sent " << c.sentMs;
}

class DurationTest : public ConfiguredHostTest, public ::testing::WithParamInterface<DurationCase> {};

// A forced name outside the scene table is no power-hint scene: its duration is sent.
TEST_P(DurationTest, DefaultOverrideAndLimit) {
    const DurationCase& c = GetParam();
    SetProp(kPropDebug, "1");
    SetProp(kPropSceneMode, c.forcedName);
    EXPECT_EQ(Enable(9, "app", c.requestMs), c.result);
    if (c.result == 0) {
        EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{Config({98, 11}, {c.sentMs, 7})});
    } else {
        EXPECT_TRUE(velo.Calls().empty());
        EXPECT_TRUE(
            log.Has("veloSetEnable",
                    std::string(c.forcedName) + " enable : 1 size: 1 durationMs: 10001 app: app , please check it!!! ",
                    ANDROID_LOG_ERROR));
    }
    for (const std::string& text : TextsOf("veloSetEnable")) EXPECT_NE(text.rfind("isPowerHint", 0), 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Durations, DurationTest,
    ::testing::Values(DurationCase{"plainZero", 0, 0, 1000}, DurationCase{"plainZero", 500, 0, 500},
                      DurationCase{"plainLong", 0, 0, 2000}, DurationCase{"plainLong", 500, 0, 500},
                      DurationCase{"plainNeg", 0, 0, 1000}, DurationCase{"plainLong", -5, 0, -5},
                      DurationCase{"plainZero", 10000, 0, 10000}, DurationCase{"plainZero", 10001, -1, 0},
                      DurationCase{"plainOver", 0, -1, 0}, DurationCase{"plainOver", 500, 0, 500}),
    [](const ::testing::TestParamInfo<DurationCase>& info) {
        const int ms = info.param.requestMs;
        return std::string(info.param.forcedName) + "_request" +
               (ms < 0 ? "Minus" + std::to_string(-ms) : std::to_string(ms));
    });

// Backs docs/integration.md, "The six functions": the fall-back to "defaultSceneModeHint".
TEST_F(SceneTest, MissingOrDisabledEntryFallsBackToTheDefaultHint) {
    for (int scene : {11, 19, 59}) {  // no entry, disabled entry, "None"
        velo.Clear();
        log.Clear();
        EXPECT_EQ(Enable(scene), 0) << scene;
        EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{kDefaultLevel0}) << scene;
    }
    EXPECT_TRUE(
        log.Has("EnablePerfMode", "the final setting of (src None --> def defaultSceneModeHint) (src 0 --> cor 0)"));
    EXPECT_TRUE(log.Has("GetXMLParam",
                        "scenemode: defaultSceneModeHint thermalLevel: 0 input Level: 0 enable: 1 durationMs: 0"));
}

TEST_F(SceneTest, ForcedUnknownNameFallsBackToTheEmptyName) {
    SetProp(kPropDebug, "1");
    SetProp(kPropSceneMode, "unknownForced");
    EXPECT_EQ(Enable(9, "app"), -1);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Has("veloSetEnable", " enable : 0 size: 0 durationMs: 1000 app: app , please check it!!! ",
                        ANDROID_LOG_ERROR));
    EXPECT_FALSE(log.Has("veloSetEnable", "isPowerHint 1 modeID 9"));
}

TEST_F(HostTest, ForcedUnknownNameUsesAnEntryWithTheEmptyName) {
    WriteConfig(ConfigText(1, "", {StandardScenes(), Scene("", true, 3000, {Thermal(0, {{"VELO_TAG_DDR_MAX", 5}})})}));
    ASSERT_EQ(Init(), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropSceneMode, "unknownForced");
    velo.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{Config({98, 13}, {3000, 5})});
    EXPECT_TRUE(log.Has("EnablePerfMode", "the final setting of (src unknownForced --> def ) (src 0 --> cor 0)"));
}

TEST_F(SceneTest, ThirdPartyAppIsLookedUpByApplicationName) {
    const struct {
        std::string app;
        VeloCall sent;
        const char* defaultName;
    } cases[] = {
        {"com.example.cam", kThirdPartyLevel0, "None"},
        {"com.other.camera.with.a.long.name", kDefaultLevel0, "defaultSceneModeHint"},
        {"", kDefaultLevel0, "defaultSceneModeHint"},
    };
    for (const auto& c : cases) {
        velo.Clear();
        log.Clear();
        HostParam p(57, c.app, 0);
        EXPECT_EQ(Enable(p), 0) << c.app;
        EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{c.sent}) << c.app;
        const std::string key = "thirdPartyApp::" + c.app;
        EXPECT_TRUE(log.Has("veloEnable", key + " process veloEnable OK")) << c.app;
        EXPECT_TRUE(log.Has("EnablePerfMode",
                            "the final setting of (src " + key + " --> def " + c.defaultName + ") (src 0 --> cor 0)"))
            << c.app;
        EXPECT_TRUE(log.Has("veloSetEnable", "isPowerHint 1 modeID 57")) << c.app;
        EXPECT_EQ(Disable(p), 0);
    }
}

// Backs docs/integration.md, "Lifecycle": a disable releases whatever is applied, and a second one
// releases again.
TEST_F(SceneTest, AnyConfiguredDisableReleasesTheActiveConfiguration) {
    ASSERT_EQ(Enable(9), 0);
    EXPECT_EQ(Disable(10), 0);
    EXPECT_TRUE(log.Has("veloDisable", "backNormalPreview process veloDisable OK", ANDROID_LOG_INFO));
    // Nothing lowers the handle: a second disable releases again.
    EXPECT_EQ(Disable(10), 0);
    EXPECT_EQ(velo.Calls(), Join(Join({kFrontLevel0}, Release()), Release()));
    EXPECT_FALSE(log.Has("veloDisable", "PerfHandle: 0 please check it !!!"));
}

// Backs docs/integration.md, "Lifecycle": a configured enable replaces the applied configuration without
// a release.
TEST_F(SceneTest, SecondEnableReplacesWithoutRelease) {
    ASSERT_EQ(Enable(9), 0);
    ASSERT_EQ(Enable(10), 0);
    EXPECT_EQ(Disable(9), 0);
    EXPECT_EQ(velo.Calls(), Join({kFrontLevel0, kBackLevel0}, Release()));
}

// Backs docs/integration.md, "Lifecycle": a disable with nothing applied sends nothing, logs
// "PerfHandle: 0" and returns 0.
TEST_F(SceneTest, DisableWithNothingAppliedReleasesNothing) {
    EXPECT_EQ(Disable(9), 0);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_EQ(TextsOf("veloDisable"), (std::vector<std::string>{"PerfHandle: 0 please check it !!!",
                                                                "frontNormalPreview process veloDisable OK"}));
}

// Backs docs/integration.md, "The six functions" and "When the service refuses or is down": a refused
// configuration request returns -1, is not remembered and needs no disable; a disable after it releases
// nothing and logs "PerfHandle: 0".
TEST_F(SceneTest, ConfigurationRefusedByTheServiceIsNotReleasedLater) {
    veloHostQueueResult(9);
    EXPECT_EQ(Enable(9), -1);
    EXPECT_TRUE(log.Has("EnablePerfMode", "result: 9, process veloSetConfig failed!!!", ANDROID_LOG_ERROR));
    EXPECT_FALSE(log.Has("veloEnable", "frontNormalPreview process veloEnable OK"));
    EXPECT_EQ(Disable(9), 0);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98, 1, 6}, {0, 1800, 1200}, 9)}));
    EXPECT_TRUE(log.Has("veloDisable", "PerfHandle: 0 please check it !!!"));
}

// Backs docs/integration.md, "When the service refuses or is down": a refused configuration request
// returns -1 and the configuration applied before keeps its release.
// Regression: the refused replacement used to zero the handle, so A stayed
// applied at the service with nothing left to release it.
TEST_F(SceneTest, RefusedReplacementKeepsTheReleaseOfTheConfigurationInForce) {
    ASSERT_EQ(Enable(9), 0);
    veloHostQueueResult(9);
    EXPECT_EQ(Enable(10), -1);
    EXPECT_FALSE(log.Has("veloEnable", "backNormalPreview process veloEnable OK"));
    velo.Clear();
    log.Clear();
    EXPECT_EQ(Disable(10), 0);
    EXPECT_EQ(velo.Calls(), Release());
    EXPECT_FALSE(log.Has("veloDisable", "PerfHandle: 0 please check it !!!"));
}

// Backs docs/integration.md, "When the service refuses or is down": a refused release returns the
// service's code, the configuration stays applied and the next disable sends both requests again.
TEST_F(SceneTest, RefusedReleaseRequestsReturnTheirCodes) {
    ASSERT_EQ(Enable(9), 0);
    velo.Clear();
    veloHostQueueResult(5);
    EXPECT_EQ(Disable(9), 5);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98}, {-1}, 5)}));
    EXPECT_TRUE(log.Has("PerfRelease", " close VeloEvent failed", ANDROID_LOG_ERROR));
    EXPECT_FALSE(log.Has("veloDisable", "frontNormalPreview process veloDisable OK"));

    velo.Clear();
    veloHostQueueResult(0);
    veloHostQueueResult(7);
    EXPECT_EQ(Disable(9), 7);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98}, {-1}), Config({98, 1, 4, 7}, {0, 0, 0, 0}, 7)}));
    EXPECT_TRUE(log.Has("PerfRelease", "close VeloEvent failed", ANDROID_LOG_ERROR));
}

TEST_F(SceneTest, VerboseLogListsEachSettingAtEveryStage) {
    SetProp(kPropLog, "1");
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(TextsOf("GetXMLParam"),
              (std::vector<std::string>{"levelValue: 0 sceneMode: frontNormalPreview enable: 1 size 2",
                                        "scenemode: frontNormalPreview thermalLevel: 0 input Level: 0 enable: 1 "
                                        "durationMs: 0 {size: 1 (ID: 1 value: 1800)}",
                                        "scenemode: frontNormalPreview thermalLevel: 0 input Level: 0 enable: 1 "
                                        "durationMs: 0 {size: 2 (ID: 6 value: 1200)}"}));
    EXPECT_TRUE(log.Has("veloSetEnable", "id 1 value 1800"));
    EXPECT_TRUE(log.Has("veloSetEnable", "id 6 value 1200"));
    const std::string head = "the final setting of (";
    const std::string mid = ") (src frontNormalPreview --> def None) (src 0 --> cor 0) is :{";
    EXPECT_EQ(TextsOf("EnablePerfMode"),
              (std::vector<std::string>{head + "0" + mid + "VELO_TAG_SETCONIFG_DURATION (id 98) <=====> value 0}.",
                                        head + "1" + mid + "VELO_TAG_L_CPU_MAX (id 1) <=====> value 1800}.",
                                        head + "2" + mid + "VELO_TAG_B_CPU_MIN (id 6) <=====> value 1200}.",
                                        "handle: 1 process veloSetConfig OK"}));
}

// Backs docs/integration.md, "Loading": VeloSetParam is never changed by the library.
TEST_F(SceneTest, HostRecordIsUntouchedByEveryKindOfCall) {
    // Short names sit inside the record, long ones on the heap.
    for (const std::string app : {"", "cam", "com.example.camera.application.with.a.long.name"}) {
        for (int scene : {0, 8, 9, 10, 42, 57, 59, 60, -3}) {
            for (int durationMs : {0, 10001, -1}) {
                HostParam p(scene, app, durationMs);
                Enable(p);
                Disable(p);
                Disable(p);
            }
        }
    }
}

}  // namespace
}  // namespace camsched_test
