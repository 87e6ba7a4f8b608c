// What a camera host may rely on beyond single calls: what stays applied
// across uninit and reload, the escape's blindness to the host's disables,
// which calls wait for each other while the Velo service is slow, and the
// error lines a healthy device logs as a matter of routine.
#include <android/log.h>
#include <lumenperf_host.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "host_fixture.h"

namespace camsched_test {
namespace {

const VeloCall kFrontLevel0 = Config({98, 1, 6}, {0, 1800, 1200});
const VeloCall kFrontLevel1 = Config({98, 9}, {0, 300});

std::vector<VeloCall> Join(std::vector<VeloCall> a, const std::vector<VeloCall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using ContractTest = ConfiguredHostTest;

// Backs docs/integration.md, "Lifecycle": UnInitializeFunc releases nothing,
// every disable after it is refused, and a reload (uninit, then init) keeps
// the applied configuration for the next disable to release.
TEST_F(ContractTest, UnInitializeReleasesNothingAndTheReloadReleasesWhatStayedApplied) {
    ASSERT_EQ(Enable(9), 0);
    velo.Clear();
    UnInit();
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_EQ(Disable(9), -1);
    EXPECT_EQ(Disable(0), -1);
    EXPECT_TRUE(velo.Calls().empty());
    EXPECT_EQ(log.Count("veloDisable", "Schedveloservice init failed !!!", ANDROID_LOG_ERROR), 2u);

    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(Disable(9), 0);
    EXPECT_EQ(velo.Calls(), Release());
}

// Backs docs/integration.md, "Lifecycle" and "The escape": the escape does not
// know the host disabled its scene, and may apply a configuration again.
TEST_F(ContractTest, EscapeAfterTheHostDisabledItsSceneAppliesAConfigurationAgain) {
    ASSERT_EQ(Enable(9), 0);
    ASSERT_EQ(Disable(9), 0);
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "300");
    ASSERT_EQ(Enable(9, "", 10001), -1);  // refused, but the level moved to 1
    velo.Clear();
    EXPECT_TRUE(Escape(128));
    EXPECT_EQ(velo.Calls(), Join(Release(), {kFrontLevel1}));
    // Only the host's next disable takes it away.
    velo.Clear();
    EXPECT_EQ(Disable(9), 0);
    EXPECT_EQ(velo.Calls(), Release());
}

// Holds every call that reaches the Velo service until Open().
class SlowService {
public:
    SlowService() { veloHostSetObserver(&SlowService::Observe, this); }
    ~SlowService() {
        Open();
        veloHostSetObserver(nullptr, nullptr);
    }
    void WaitForACall() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_inCall; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    static void Observe(void* user, const VeloHostCall*) {
        auto* self = static_cast<SlowService*>(user);
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_inCall = true;
        self->m_cv.notify_all();
        self->m_cv.wait(lock, [self] { return self->m_open; });
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_inCall = false;
    bool m_open = false;
};

// Backs docs/integration.md, "Threads and blocking": the library calls the
// service while holding its lock, so a slow service holds back the calls
// that take it (enable, disable, escape, init) and not the two that do not.
TEST_F(ContractTest, SlowServiceHoldsBackTheCallsThatTakeTheLock) {
    SlowService service;
    std::thread slow([this] {
        VeloSetParam open{VELO_MODE_OPEN_CAMERA, "", 0};
        EXPECT_EQ(table.veloEnableFunc(open), 0);
    });
    service.WaitForACall();

    // Neither of these reaches the service; each only needs the lock.
    std::atomic<int> finished{0};
    std::thread enable([&] {
        VeloSetParam unknown{static_cast<sceneMode>(60), "", 0};
        EXPECT_EQ(table.veloEnableFunc(unknown), -1);
        ++finished;
    });
    std::thread disable([&] {
        VeloSetParam unknown{static_cast<sceneMode>(60), "", 0};
        EXPECT_EQ(table.veloDisableFunc(unknown), -1);
        ++finished;
    });
    std::thread escape([&] {
        EXPECT_FALSE(table.RealTimeDetectionEscapeFunc(128));
        ++finished;
    });
    std::thread init([&] {
        EXPECT_EQ(table.InitializeFunc(), 0);
        ++finished;
    });
    // These two answer at once; the init above, once it has the lock, reads
    // the file again and the others still get what they would have.
    EXPECT_TRUE(IsUseVelo());
    UnInit();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(finished.load(), 0);

    service.Open();
    for (std::thread* t : {&slow, &enable, &disable, &escape, &init}) t->join();
    EXPECT_EQ(finished.load(), 4);
}

std::string ExampleConfiguration() {
    std::ifstream in(CAMSCHED_EXAMPLE_CONFIG);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Nil() {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(nullptr));
    return text;
}

std::vector<std::string> Complaints(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.Lines("ZrVeloSched")) {
        if (l.priority >= ANDROID_LOG_WARN) out.push_back(l.function + ": " + l.text);
    }
    return out;
}

// Backs docs/integration.md, "Log lines of a healthy device": the E/ lines of
// every load (the C library's form of a null pointer), of the documented fall
// back to the default entry, and of a temperature the file's table lacks.
using RoutineLogTest = HostTest;

TEST_F(RoutineLogTest, ErrorLinesOfTheExampleConfiguration) {
    const std::string xml = ExampleConfiguration();
    ASSERT_FALSE(xml.empty()) << CAMSCHED_EXAMPLE_CONFIG;
    WriteConfig(xml);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(Complaints(log), std::vector<std::string>{"ParserVeloTag: thermal: " + Nil() + " duration: " + Nil()});

    // A scene with its own entry, and the basic scenes: nothing above info.
    log.Clear();
    ASSERT_EQ(Enable(10), 0);
    ASSERT_EQ(Enable(0), 0);
    ASSERT_EQ(Disable(0), 0);
    ASSERT_EQ(Disable(10), 0);
    EXPECT_EQ(Complaints(log), std::vector<std::string>{});

    // No entry of its own: two lines, then the default entry serves it.
    log.Clear();
    ASSERT_EQ(Enable(11), 0);
    EXPECT_EQ(Complaints(log),
              (std::vector<std::string>{
                  "GetParamFromParameterTree: backAICapturePreview new levle is -1, old levle is 0 tempLevel: -1 "
                  "not find, pls check it!!!",
                  "GetParamFromParameterTree: backAICapturePreview new levle is -1, old levle is 0 not find, pls "
                  "check it!!!"}));
    EXPECT_TRUE(log.Has("EnablePerfMode",
                        "the final setting of (src backAICapturePreview --> def "
                        "defaultSceneModeHint) (src 0 --> cor 0)"));
    ASSERT_EQ(Disable(11), 0);

    // A temperature between the file's steps: the built-in steps decide.
    SetProp(kPropDebug, "1");
    SetProp(kPropTemperature, "39");
    log.Clear();
    ASSERT_EQ(Enable(10), 0);
    EXPECT_EQ(Complaints(log),
              (std::vector<std::string>{"GetLevelByTemperation: temperation dont map leve, please check it!!!",
                                        "TemperatureMapLevel: dont find temperature Level: 39 please check it!!! "
                                        "tolerance errors level is :0"}));
}

// Backs docs/integration.md, "wctomb and mbtowc": a host that loads the
// library with RTLD_LOCAL keeps the C library's conversions.
TEST_F(RoutineLogTest, DlopenedLibraryLeavesTheHostsConversionsAlone) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    wchar_t wc = 0;
    EXPECT_EQ(std::mbtowc(&wc, "\xc3", 1), -1);
    std::mbtowc(nullptr, nullptr, 0);
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace camsched_test
