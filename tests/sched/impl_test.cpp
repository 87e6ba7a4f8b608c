// The actuator against the stand-in Velo service: exact calls, refusals and
// the log lines that tell them apart.
#include <android/log.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <vector>

#include "boost_cases.h"
#include "log_capture.h"
#include "schedVeloImpl.h"
#include "schedVeloService.h"
#include "velo_recorder.h"

using namespace ZrVeloSched;
using camsched_test::BoostCase;
using camsched_test::Config;
using camsched_test::Event;
using camsched_test::kBoosts;
using camsched_test::LogCapture;
using camsched_test::Release;
using camsched_test::VeloCall;
using camsched_test::VeloRecorder;

namespace {

// Drives the actuator obtained from GetInstance and compares its return codes, the requests the
// recorder lists and the captured log lines with their function and level. A test that wants a
// refusal queues result codes first; the service hands them out in order, one per request, and
// accepts when none is queued. Initialization outlives a test, so the case that expects refusals
// before Initialize depends on no earlier test in the process having called it.
// InitializedImplTest makes that call in SetUp for the cases that send configurations and
// releases.
class ImplTest : public ::testing::Test {
protected:
    schedVeloImpl* impl = schedVeloImpl::GetInstance();
    LogCapture log;
    VeloRecorder velo;
};

// Builds the expected line for a boost event. The release flag changes just the separator after
// the scene number: a comma and a blank become two blanks. Scene 0 with the boost tail gives
// "BoostSceneMode: 0, veloCmdIdStr: CAMERA_OPEN, veloCmdId: 4420, boost sucessful!". The
// comparison is by letter, so the spelling must follow the library's text.
std::string BoostText(const BoostCase& c, const char* tail, bool release) {
    std::string s = "BoostSceneMode: " + std::to_string(c.scene);
    s += release ? "  veloCmdIdStr: " : ", veloCmdIdStr: ";
    return s + c.name + ", veloCmdId: " + std::to_string(c.cmd) + ", " + tail;
}

}  // namespace

// Events need no Initialize: the first case runs on a fresh actuator.
TEST_F(ImplTest, BoostEventsStartWithZeroAndEndWithMinusOne) {
    for (const BoostCase& c : kBoosts) {
        SCOPED_TRACE(c.scene);
        // Without this the second round would compare its two expected events with four recorded
        // ones.
        velo.Clear();
        log.Clear();
        EXPECT_EQ(impl->EnablePerfMode(static_cast<sceneMode>(c.scene)), 0);
        EXPECT_EQ(impl->DisablePerfMode(static_cast<sceneMode>(c.scene)), 0);
        EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Event(c.cmd, 0), Event(c.cmd, -1)}));
        EXPECT_TRUE(log.Has("EnablePerfMode", BoostText(c, "boost sucessful!", false), ANDROID_LOG_INFO));
        EXPECT_TRUE(log.Has("DisablePerfMode", BoostText(c, "release sucessful!", true), ANDROID_LOG_INFO));
    }
}

TEST_F(ImplTest, RefusedBoostEventsReportMinusOneWithAWarning) {
    const BoostCase& c = kBoosts[2];
    // The 3 answers the enable event and the -9 the disable event, so a positive and a negative
    // refusal are both covered.
    veloHostQueueResult(3);
    veloHostQueueResult(-9);
    // Both codes come back as -1; the service's own value survives in the recorded call alone,
    // unlike PerfRelease, which hands it on.
    EXPECT_EQ(impl->EnablePerfMode(VELO_MODE_SNAPSHOT_CAPTURE), -1);
    EXPECT_EQ(impl->DisablePerfMode(VELO_MODE_SNAPSHOT_CAPTURE), -1);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Event(c.cmd, 0, 3), Event(c.cmd, -1, -9)}));
    EXPECT_TRUE(log.Has("EnablePerfMode", BoostText(c, "boost failed!!!", false), ANDROID_LOG_WARN));
    // The failure line keeps the comma that the success line of a release lacks.
    EXPECT_TRUE(log.Has("DisablePerfMode", BoostText(c, "release failed!!!", false), ANDROID_LOG_WARN));
}

TEST_F(ImplTest, ScenesWithoutBoostCommandSendNothing) {
    // 9 is the first number after the table's last scene, 8, and -1 lies below its first; the log
    // must print it with its sign.
    for (int scene : {9, 58, 59, 60, -1}) {
        log.Clear();
        EXPECT_EQ(impl->EnablePerfMode(static_cast<sceneMode>(scene)), -1) << scene;
        EXPECT_EQ(impl->DisablePerfMode(static_cast<sceneMode>(scene)), -1) << scene;
        const std::string text = "dont find velo boost sceneMode: " + std::to_string(scene) + " !!!";
        EXPECT_TRUE(log.Has("EnablePerfMode", text, ANDROID_LOG_ERROR)) << scene;
        EXPECT_TRUE(log.Has("DisablePerfMode", text, ANDROID_LOG_ERROR)) << scene;
    }
    // The recorder is not cleared in the loop, so this one check covers all ten calls.
    EXPECT_TRUE(velo.Calls().empty());
}

TEST_F(ImplTest, ConfigurationAndReleaseRefusedBeforeInitialize) {
    // A start value other than 0 shows both a reset and an increment if the refused request
    // touched the handle.
    unsigned long long handle = 41;
    const xmlOutputInfo info{true, 500, false, {{6, 100}}};
    EXPECT_EQ(impl->EnablePerfMode(info, handle), -1);
    EXPECT_EQ(handle, 41u);
    EXPECT_EQ(impl->PerfRelease(7), -1);
    EXPECT_EQ(impl->DisablePerfMode(7ULL), -1);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_TRUE(log.Has("EnablePerfMode", "PerfRequest Failed!", ANDROID_LOG_ERROR));
    // Two lines are expected because DisablePerfMode with a handle ends in PerfRelease and logs
    // under that name.
    EXPECT_EQ(log.Count("PerfRelease", "PerfRelease Failed!", ANDROID_LOG_ERROR), 2u);
}

TEST_F(ImplTest, InitializeIsIdempotent) {
    EXPECT_EQ(impl->Initialize(), 0);
    EXPECT_EQ(impl->Initialize(), 0);
    unsigned long long handle = 0;
    // No settings are needed for a valid request: the duration entry is sent by itself, and the
    // accepted request moves the handle from 0 to 1.
    EXPECT_EQ(impl->EnablePerfMode(xmlOutputInfo{true, 0, false, {}}, handle), 0);
    EXPECT_EQ(handle, 1u);
}

class InitializedImplTest : public ImplTest {
protected:
    // Runs before each test of this fixture and so relies on a repeated Initialize returning 0.
    // The ASSERT keeps the test body from running on an actuator that refuses requests.
    void SetUp() override { ASSERT_EQ(impl->Initialize(), 0); }
};

TEST_F(InitializedImplTest, DurationEntryLeadsAndSettingsKeepTheirOrder) {
    // Tag 98 with the duration comes first, then the settings as given. A power hint replaces the
    // duration with 0, so 9000 is sent as 0, while without one even -3 goes out unchanged. The
    // last row holds id 6 twice and expects both entries, in place, with no merging.
    const struct {
        bool isPowerHint;
        int durationMs;
        std::vector<OutputInfo> params;
        VeloCall expected;
    } cases[] = {
        {false, 500, {}, Config({98}, {500})},
        {true, 500, {}, Config({98}, {0})},
        {false, -3, {{6, 100}, {1, 200}}, Config({98, 6, 1}, {-3, 100, 200})},
        {true, 9000, {{6, 100}, {1, 200}, {6, 300}}, Config({98, 6, 1, 6}, {0, 100, 200, 300})},
    };
    for (const auto& c : cases) {
        velo.Clear();
        unsigned long long handle = 0;
        // enable false is the caller's business; the actuator sends anyway.
        const xmlOutputInfo info{false, c.durationMs, c.isPowerHint, c.params};
        EXPECT_EQ(impl->EnablePerfMode(info, handle), 0);
        EXPECT_EQ(velo.Calls(), std::vector<VeloCall>{c.expected});
    }
}

TEST_F(InitializedImplTest, HandleRisesOnlyWhenTheServiceAccepts) {
    const xmlOutputInfo info{true, 500, false, {{6, 100}}};
    unsigned long long handle = 41;
    EXPECT_EQ(impl->EnablePerfMode(info, handle), 0);
    EXPECT_EQ(handle, 42u);
    EXPECT_TRUE(log.Has("EnablePerfMode", "handle: 42 process veloSetConfig OK", ANDROID_LOG_INFO));

    handle = 41;
    veloHostQueueResult(9);
    // A refusal by the service still returns 0. The caller can tell it from success by the handle,
    // which stays at 41 instead of rising to 42.
    EXPECT_EQ(impl->EnablePerfMode(info, handle), 0);
    EXPECT_EQ(handle, 41u);
    EXPECT_TRUE(log.Has("EnablePerfMode", "result: 9, process veloSetConfig failed!!!", ANDROID_LOG_ERROR));
}

TEST_F(InitializedImplTest, SummaryLineNamesScenesAndLevelsFromTheService) {
    unsigned long long handle = 0;
    EXPECT_EQ(impl->EnablePerfMode(xmlOutputInfo{true, 0, true, {{6, 1}}}, handle), 0);
    // A fresh service: empty names, levels 0.
    EXPECT_TRUE(log.Has("EnablePerfMode", "the final setting of (src  --> def ) (src 0 --> cor 0)", ANDROID_LOG_INFO));
    // The summary stands in for the entry lines while the verbose log is off, so the line for
    // entry 0 must be absent.
    EXPECT_EQ(log.Count("EnablePerfMode",
                        "the final setting of (0) (src  --> def ) (src 0 --> cor 0) is :"
                        "{VELO_TAG_SETCONIFG_DURATION (id 98) <=====> value 0}."),
              0u);
}

TEST_F(InitializedImplTest, VerboseLinesNameEveryEntryIncludingUnknownIds) {
    ASSERT_EQ(property_set("vendor.debug.camera.sched.debug.log.enable", "1"), 0);
    // Makes the service take over the property just set; the assertion after it confirms that. The
    // log is cleared next so that lines written here do not mix with those of the request.
    schedVeloService::GetInstance()->DebugSettingParam();
    ASSERT_TRUE(schedVeloService::GetInstance()->IsDebugLogEnable());
    log.Clear();

    unsigned long long handle = 0;
    EXPECT_EQ(impl->EnablePerfMode(xmlOutputInfo{true, 700, false, {{10000, 5}, {18, 6}}}, handle), 0);
    const std::string prefix = "the final setting of (";
    const std::string scenes = ") (src  --> def ) (src 0 --> cor 0) is :{";
    // The first number in brackets counts the sent entries from 0, so the duration is 0 and the
    // two settings are 1 and 2. Id 18 has no name and leaves an empty one, and the summary line is
    // dropped.
    EXPECT_TRUE(
        log.Has("EnablePerfMode", prefix + "0" + scenes + "VELO_TAG_SETCONIFG_DURATION (id 98) <=====> value 700}."));
    EXPECT_TRUE(log.Has("EnablePerfMode", prefix + "1" + scenes + "VELO_TAG_SUB_SWITCH (id 10000) <=====> value 5}."));
    EXPECT_TRUE(log.Has("EnablePerfMode", prefix + "2" + scenes + " (id 18) <=====> value 6}."));
    EXPECT_FALSE(log.Has("EnablePerfMode", "the final setting of (src  --> def ) (src 0 --> cor 0)"));
}

TEST_F(InitializedImplTest, ReleaseSendsTheSameTwoRequestsForAnyHandle) {
    for (unsigned long long handle : {0ULL, 7ULL, ~0ULL}) {
        velo.Clear();
        log.Clear();
        EXPECT_EQ(impl->DisablePerfMode(handle), 0);
        // The handle has no influence on what is sent, from 0 up to the largest 64-bit value.
        EXPECT_EQ(velo.Calls(), Release());
        EXPECT_TRUE(log.Has("PerfRelease",
                            "the final setting of (0) is :{VELO_TAG_SETCONIFG_DURATION (id 98) <=====> value -1}.",
                            ANDROID_LOG_INFO));
    }
}

TEST_F(InitializedImplTest, RefusedReleaseReturnsTheServiceCode) {
    // The refused first request ends the release: the second is not sent, and 5 is returned as it
    // came.
    veloHostQueueResult(5);
    EXPECT_EQ(impl->PerfRelease(1), 5);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98}, {-1}, 5)}));
    EXPECT_TRUE(log.Has("PerfRelease", " close VeloEvent failed", ANDROID_LOG_ERROR));

    velo.Clear();
    log.Clear();
    // The 0 lets the first request through so that -6 meets the second.
    veloHostQueueResult(0);
    veloHostQueueResult(-6);
    EXPECT_EQ(impl->PerfRelease(1), -6);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98}, {-1}), Config({98, 1, 4, 7}, {0, 0, 0, 0}, -6)}));
    EXPECT_TRUE(log.Has("PerfRelease", "close VeloEvent failed", ANDROID_LOG_ERROR));
    // The two failure texts differ just in the leading blank, which tells which of the requests
    // was refused.
    EXPECT_FALSE(log.Has("PerfRelease", " close VeloEvent failed"));
}

// The tools tell a release from a request by IsReleaseRequest: both calls of
// a release are one; a configuration request is not, unless it has exactly a
// release's shape, which only the call's context tells apart.
TEST_F(InitializedImplTest, ReleaseRequestsAreKnownAsTheActuatorSendsThem) {
    ASSERT_EQ(impl->PerfRelease(1), 0);
    unsigned long long handle = 0;
    // Each request misses a release's shape by one detail except the last: a 5 where a release has
    // 0, a duration of -2 instead of -1, and a 0 duration without settings. The fourth equals the
    // second request of a release.
    for (const xmlOutputInfo& info :
         {xmlOutputInfo{true, 0, true, {{1, 0}, {4, 0}, {7, 5}}}, xmlOutputInfo{true, -2, false, {}},
          xmlOutputInfo{true, 0, true, {}}, xmlOutputInfo{true, 0, true, {{1, 0}, {4, 0}, {7, 0}}}}) {
        ASSERT_EQ(impl->EnablePerfMode(info, handle), 0);
    }
    const std::vector<VeloCall> calls = velo.Calls();
    // Two calls from the release and one from each of the four requests; the flags below follow
    // that order.
    ASSERT_EQ(calls.size(), 6u);
    const bool release[] = {true, true, false, false, false, true};
    for (size_t i = 0; i < calls.size(); ++i) {
        const VeloCall& c = calls[i];
        ASSERT_EQ(c.a.size(), c.b.size());
        EXPECT_EQ(IsReleaseRequest(static_cast<int>(c.a.size()), c.a.data(), c.b.data()), release[i]) << i;
    }
}
