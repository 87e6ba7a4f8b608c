// The periodic escape: re-applying the last configuration when a configured
// request changed the thermal level without being applied at it.
#include <android/log.h>

#include "host_fixture.h"

namespace camsched_test {
namespace {

const VeloCall kFrontLevel0 = Config({98, 1, 6}, {0, 1800, 1200});
const VeloCall kBackLevel0 = Config({98, 12}, {0, 500});

std::vector<VeloCall> Join(std::vector<VeloCall> a, const std::vector<VeloCall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class EscapeTest : public ConfiguredHostTest {
protected:
    // Scene 9 applied at level 0, then a refused request for backNormalPreview
    // at level 1: the escape has something to re-apply.
    void LevelChangedAfterSuccess() {
        ASSERT_EQ(Enable(9), 0);
        SetProp(kPropDebug, "1");
        SetProp(kPropTemperature, "300");
        ASSERT_EQ(Enable(10, "", 10001), -1);
        velo.Clear();
        log.Clear();
    }
};

// Backs docs/integration.md, "The escape": only multiples of 128 are looked at, silently.
TEST_F(EscapeTest, OnlyMultiplesOf128AreLookedAt) {
    LevelChangedAfterSuccess();
    for (unsigned int count : {1u, 2u, 64u, 127u, 129u, 255u, 0xFFFFFFFFu}) EXPECT_FALSE(Escape(count)) << count;
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Lines("ZrVeloSched").empty());
}

// Backs docs/integration.md, "The escape": equal levels return false.
TEST_F(EscapeTest, EqualLevelsDoNothing) {
    ASSERT_EQ(Enable(9), 0);
    velo.Clear();
    log.Clear();
    for (unsigned int count : {0u, 128u, 1u << 31}) EXPECT_FALSE(Escape(count)) << count;
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Lines("ZrVeloSched").empty());
}

TEST_F(EscapeTest, SuccessAtANewLevelLeavesNothingToEscape) {
    ASSERT_EQ(Enable(9), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    ASSERT_EQ(Enable(10), 0);
    velo.Clear();
    EXPECT_FALSE(Escape(128));
    EXPECT_TRUE(velo.Calls().empty());
}

// Backs docs/integration.md, "The escape": release, re-send at the new level under the latest scene
// name, true, then nothing more.
TEST_F(EscapeTest, ReappliesTheLatestSceneAtTheNewLevelOnce) {
    LevelChangedAfterSuccess();
    EXPECT_TRUE(Escape(128));
    // Released, then the latest scene's name with the last applied request.
    EXPECT_EQ(velo.Calls(), Join(Release(), {kBackLevel0}));
    EXPECT_TRUE(log.Has("RealTimeDetectionEscape", "m_currentLevel: 1", ANDROID_LOG_INFO));
    EXPECT_TRUE(log.Has("veloDisable", "frontNormalPreview process veloDisable OK"));
    EXPECT_TRUE(
        log.Has("EnablePerfMode", "the final setting of (src backNormalPreview --> def None) (src 1 --> cor 0)"));

    velo.Clear();
    EXPECT_FALSE(Escape(256));
    EXPECT_TRUE(velo.Calls().empty());
}

TEST_F(EscapeTest, BeforeAnySuccessTheRememberedRequestIsBasicSceneZero) {
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    ASSERT_EQ(Enable(10, "", 10001), -1);
    velo.Clear();
    EXPECT_TRUE(Escape(0));
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Event(4420, -1), kBackLevel0}));
}

// Backs docs/integration.md, "The escape": a refused re-send leaves nothing applied and the next
// multiple of 128 tries again.
TEST_F(EscapeTest, FailedResendLeavesTheConfigurationReleasedAndRetries) {
    ASSERT_EQ(Enable(9), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    ASSERT_EQ(Enable(42), -1);  // videoHFR: configured above the duration limit
    velo.Clear();
    log.Clear();
    EXPECT_FALSE(Escape(128));
    EXPECT_EQ(velo.Calls(), Release());
    EXPECT_EQ(TextsOf("RealTimeDetectionEscape"),
              (std::vector<std::string>{"m_currentLevel: 1", "process trigger escape failed, and please check it!!!"}));
    velo.Clear();
    EXPECT_FALSE(Escape(256));
    EXPECT_EQ(velo.Calls(), Release());
}

// Backs docs/integration.md, "The escape": the release went out but the new request was refused; the
// next multiple of 128 tries again.
TEST_F(EscapeTest, RefusedResendIsAFailureAndTheNextMultipleRetries) {
    LevelChangedAfterSuccess();
    veloHostQueueResult(0);
    veloHostQueueResult(0);
    veloHostQueueResult(9);
    EXPECT_FALSE(Escape(128));
    EXPECT_EQ(velo.Calls(), Join(Release(), {Config({98, 12}, {0, 500}, 9)}));
    EXPECT_EQ(TextsOf("RealTimeDetectionEscape"),
              (std::vector<std::string>{"m_currentLevel: 1", "process trigger escape failed, and please check it!!!"}));
    velo.Clear();
    EXPECT_TRUE(Escape(256));
    EXPECT_EQ(velo.Calls(), Join(Release(), {kBackLevel0}));
}

// A refused request is not remembered: the escape still re-applies the last
// accepted request's record under the latest scene name.
TEST_F(EscapeTest, RefusedEnableLeavesTheRememberedRequest) {
    ASSERT_EQ(Enable(57, "com.example.cam"), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    veloHostQueueResult(9);
    ASSERT_EQ(Enable(10), -1);
    velo.Clear();
    log.Clear();
    EXPECT_TRUE(Escape(0));
    EXPECT_EQ(velo.Calls(), Join(Release(), {kBackLevel0}));
    EXPECT_EQ(TextsOf("veloDisable"), std::vector<std::string>{"thirdPartyApp process veloDisable OK"});
}

// Backs docs/integration.md, "The escape": a refused release keeps the configuration applied and the
// next multiple of 128 tries again.
TEST_F(EscapeTest, RefusedReleaseStopsTheEscape) {
    LevelChangedAfterSuccess();
    veloHostQueueResult(5);
    EXPECT_FALSE(Escape(128));
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98}, {-1}, 5)}));
    EXPECT_EQ(TextsOf("RealTimeDetectionEscape"),
              std::vector<std::string>{"process trigger escape failed, and please check it!!!"});
    // Still pending: the next multiple of 128 tries again.
    velo.Clear();
    EXPECT_TRUE(Escape(384));
    EXPECT_EQ(velo.Calls(), Join(Release(), {kBackLevel0}));
}

// Backs docs/integration.md, "The escape": uninitialised, the escape fails at the release.
TEST_F(EscapeTest, AfterUnInitializeItFailsAtTheRelease) {
    LevelChangedAfterSuccess();
    UnInit();
    EXPECT_FALSE(Escape(128));
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_EQ(TextsOf("veloDisable"), std::vector<std::string>{"Schedveloservice init failed !!!"});
    EXPECT_TRUE(
        log.Has("RealTimeDetectionEscape", "process trigger escape failed, and please check it!!!", ANDROID_LOG_ERROR));
}

TEST_F(EscapeTest, ExtendedThirdPartyNameIsReappliedWithItsDuration) {
    ASSERT_EQ(Enable(57, "com.example.cam"), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    ASSERT_EQ(Enable(57, "com.example.cam", 10001), -1);
    velo.Clear();
    EXPECT_TRUE(Escape(0));
    // The stored name is already extended: no power hint, the duration goes out.
    EXPECT_EQ(velo.Calls(), Join(Release(), {Config({98, 15}, {1000, 1000})}));
}

}  // namespace
}  // namespace camsched_test
