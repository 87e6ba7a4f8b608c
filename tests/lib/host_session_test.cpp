// Long random host sessions against a Velo service that refuses at a chosen
// rate: enables and disables of basic and configured scenes (overlaps
// included), escapes, forced temperatures, uninit and re-init with a changed
// file. The service's state is rebuilt from the calls it received. After
// every step:
//   - every result the host got says what the service did;
//   - whatever the service holds applied, the library's next configured
//     disable releases (probed with a disable whose first release request is
//     refused, which changes nothing on either side);
// and after a final disable nothing is left applied.
//
// CI runs a few thousand steps per seed. The longer run:
//   CAMSCHED_SESSION_STEPS=100000 ctest --test-dir build-asan -R 'Session' --output-on-failure
#include <cstdlib>

#include "session_generator.h"

namespace camsched_test {
namespace {

int StepsFromEnvironment(int fallback) {
    const char* text = std::getenv("CAMSCHED_SESSION_STEPS");
    const int steps = text != nullptr ? std::atoi(text) : 0;
    return steps > 0 ? steps : fallback;
}

struct SessionCase {
    unsigned int seed;
    double refusalRate;
    friend void PrintTo(const SessionCase& c, std::ostream* os) {
        *os << "seed " << c.seed << ", refusals " << c.refusalRate;
    }
};

class SessionSeedTest : public SessionTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionSeedTest, KeepsTheAccountWithTheService) {
    EXPECT_EQ(Run(GetParam().seed, GetParam().refusalRate, StepsFromEnvironment(10000)), -1);
}

INSTANTIATE_TEST_SUITE_P(Session, SessionSeedTest,
                         ::testing::Values(SessionCase{1, 0.0}, SessionCase{2, 0.1}, SessionCase{3, 0.3},
                                           SessionCase{4, 0.5}, SessionCase{5, 0.1}));

// Regression: before refused configurations kept the handle, this session's
// tenth step (a refused request for panoramaPreview's fallback while
// another configuration was applied) left that configuration applied with
// nothing to release it, and earlier steps had reported refusals as 0.
TEST_F(SessionTest, Seed7KeepsTheReleaseOfARefusedReplacement) { EXPECT_EQ(Run(7, 0.1, 200), -1); }

}  // namespace
}  // namespace camsched_test
