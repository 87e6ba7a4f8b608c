// All six host functions from eight threads at once, with reloads and level
// changes in between. Meant for ThreadSanitizer; the checks below also catch
// an unserialised release in any build.
#include <cutils/properties.h>

#include <atomic>
#include <thread>

#include "host_fixture.h"

namespace camsched_test {
namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 250;

using StressTest = ConfiguredHostTest;

// Backs docs/integration.md, "Threads and blocking": the six functions may be called from any thread.
TEST_F(StressTest, SixFunctionsFromEightThreads) {
    std::atomic<int> badResults{0};
    auto worker = [&](int id) {
        const int scenes[] = {0, 8, 9, 10, 19, 42, 57, 60};
        unsigned int count = static_cast<unsigned int>(id) * 128u;
        for (int i = 0; i < kIterations; ++i) {
            VeloSetParam p{static_cast<sceneMode>(scenes[(i + id) % 8]), (i & 1) ? "com.example.cam" : "", 0};
            int r = 0;
            switch ((i * 7 + id) % 12) {
                case 0:
                    r = table.InitializeFunc();
                    if (r != 0 && r != -1) ++badResults;
                    break;
                case 1:
                    if (i % 5 == 0) table.UnInitializeFunc();
                    break;
                case 2:
                    table.IsUseVeloEnabledFunc();
                    break;
                case 3:
                case 4:
                    table.RealTimeDetectionEscapeFunc(count);
                    count += 128;
                    break;
                case 5:
                    // Moves the thermal level so the escape has work to do.
                    property_set(kPropTemperature, (i & 2) ? "300" : "0");
                    break;
                case 6:
                case 7:
                case 8:
                    r = table.veloEnableFunc(p);
                    if (r != 0 && r != -1) ++badResults;
                    break;
                default:
                    r = table.veloDisableFunc(p);
                    if (r != 0 && r != -1) ++badResults;
                    break;
            }
        }
    };

    SetProp(kPropDebug, "1");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();

    EXPECT_EQ(badResults.load(), 0);
    // Every release pair reaches the service back to back: nothing may slip
    // between the two requests of one release.
    const std::vector<VeloCall> calls = velo.Calls();
    const std::vector<VeloCall> release = Release();
    size_t pairs = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == release[0]) {
            ASSERT_LT(i + 1, calls.size());
            EXPECT_EQ(calls[i + 1], release[1]) << "call " << i + 1;
            ++pairs;
        } else if (calls[i] == release[1]) {
            EXPECT_TRUE(i > 0 && calls[i - 1] == release[0]) << "call " << i;
        }
    }
    EXPECT_GT(pairs, 0u);
    EXPECT_GT(calls.size(), pairs * 2);
}

}  // namespace
}  // namespace camsched_test
