/*
 * Plays random host sessions and checks, while the library is initialised, that it and the service
 * agree on what is held. Run seeds the generator and calls Step, which picks one action by weight,
 * compares its result with the requests the service saw, and feeds them to m_state. CheckBelief
 * then probes the library with a refused disable. Calls must be read before m_service.Restart,
 * which empties them, and m_state must take them before the probe.
 */
#include "session_generator.h"

#include <cstdlib>
#include <sstream>

namespace camsched_test {
namespace {

// Nonzero, so the probe's request is refused and the configuration it asks about stays in place.
constexpr int kProbeCode = 77;
constexpr int kProbeScene = 9;
// Configured scenes: in the file, disabled, over the duration limit, without
// an own entry (falls back to defaultSceneModeHint), third party, unknown.
constexpr int kConfigured[] = {9, 10, 19, 42, 12, 30, 57, 60};
const char* const kApps[] = {"com.example.cam", "other.app", ""};
const int kTemperatures[] = {0, 256, 300, 600, 2000};

std::string Describe(const std::vector<VeloCall>& calls) {
    std::ostringstream os;
    for (const VeloCall& c : calls) {
        PrintTo(c, &os);
        os << "; ";
    }
    return os.str();
}

}  // namespace

// The service keeps the pointer, so the vector must outlive the session's requests; Restart does
// not clear it, so CheckBelief's probes are on the tape too.
void SessionTest::Tape(std::vector<LogLine>* lines, std::vector<VeloCall>* calls) {
    log.Keep(lines);
    m_service.Tape(calls);
}

void SessionTest::QueueRefusals(int count) {
    std::bernoulli_distribution refuse(m_rate);
    std::uniform_int_distribution<int> code(1, 99);
    for (int i = 0; i < count; ++i) veloHostQueueResult(refuse(m_rng) ? code(m_rng) : 0);
}

// If the library thinks nothing is held, the disable sends nothing and returns 0. Otherwise its
// close is refused with 77 and it must stop there and return 77. Either answer has to match
// m_state.
bool SessionTest::CheckBelief(int step) {
    if (!m_initialised) return true;
    // Leftover answers must go first, or one of them would meet the probe instead of kProbeCode.
    m_service.Restart();
    veloHostQueueResult(kProbeCode);
    const int result = Disable(kProbeScene);
    const std::vector<VeloCall> calls = m_service.Calls();
    m_service.Restart();
    log.Clear();
    if (calls.empty() && result == 0 && !m_state.configApplied) return true;
    if (calls.size() == 1 && IsCloseRequest(calls[0]) && calls[0].result == kProbeCode && result == kProbeCode)
        return true;
    ADD_FAILURE() << "step " << step << " after " << m_where << ": the service holds "
                  << (m_state.configApplied ? "a configuration" : "nothing") << ", the next disable sends "
                  << Describe(calls) << " and returns " << result;
    return false;
}

bool SessionTest::Step(int step) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> basic(0, 8);
    std::uniform_int_distribution<size_t> configured(0, std::size(kConfigured) - 1);
    std::uniform_int_distribution<size_t> app(0, std::size(kApps) - 1);
    // Out of 100: 12 basic scenes, 28 enables, 22 disables, 18 escapes, 12 property changes, 3
    // uninits and 5 inits.
    const int kind = pick(m_rng);
    m_service.Restart();
    QueueRefusals(3);

    std::ostringstream what;
    bool ok = true;
    auto expect = [&](bool holds) { ok = ok && holds; };
    if (kind < 12) {
        const int scene = basic(m_rng);
        const int result = (kind < 6) ? Enable(scene) : Disable(scene);
        what << (kind < 6 ? "enable " : "disable ") << scene;
        const auto& calls = m_service.Calls();
        if (!m_initialised) {
            expect(calls.empty() && result == -1);
        } else {
            expect(calls.size() == 1 && calls[0].kind == VELO_HOST_EVENT);
            // A basic scene hides the service's code: a refusal with 5 comes back as -1.
            expect(!calls.empty() && result == (calls[0].result == 0 ? 0 : -1));
        }
    } else if (kind < 40) {
        const int scene = kConfigured[configured(m_rng)];
        const int durationMs = pick(m_rng) < 10 ? 10001 : 0;
        const int result = Enable(scene, kApps[app(m_rng)], durationMs);
        what << "enable " << scene << " duration " << durationMs;
        const auto& calls = m_service.Calls();
        if (result == 0) {
            expect(calls.size() == 1 && IsApplyRequest(calls[0]) && calls[0].result == 0);
        } else {
            expect(result == -1 && calls.size() <= 1);
            expect(calls.empty() || (IsApplyRequest(calls[0]) && calls[0].result != 0));
        }
    } else if (kind < 62) {
        const int scene = kConfigured[configured(m_rng)];
        const int result = Disable(scene);
        what << "disable " << scene;
        const auto& calls = m_service.Calls();
        const std::vector<VeloCall> release = Release();
        for (size_t i = 0; i < calls.size(); ++i) {
            // The requests must be a prefix of the release, since a refused close ends it before
            // the reset.
            expect(i < release.size() && calls[i].a == release[i].a && calls[i].b == release[i].b);
        }
        if (result == 0) {
            expect(calls.empty() || (calls.size() == 2 && calls[0].result == 0 && calls[1].result == 0));
        } else if (calls.empty()) {
            expect(result == -1);
        } else {
            // Unlike enable, a disable passes on the service's code, that of the last request
            // sent.
            expect(calls.back().result == result);
        }
    } else if (kind < 80) {
        const unsigned int count =
            pick(m_rng) < 60 ? 128u * static_cast<unsigned int>(pick(m_rng)) : static_cast<unsigned int>(m_rng());
        const bool reapplied = Escape(count);
        what << "escape " << count;
        const auto& calls = m_service.Calls();
        bool allAccepted = true;
        for (const VeloCall& c : calls) allAccepted = allAccepted && c.result == 0;
        expect(reapplied == (!calls.empty() && allAccepted && IsApplyRequest(calls.back())));
        // Only multiples of 128 may act: 384 has its low seven bits clear, 385 does not.
        if ((count & 0x7F) != 0) expect(calls.empty());
    } else if (kind < 92) {
        if (pick(m_rng) < 20) {
            SetProp(kPropDebug, "0");
            what << "debug off";
        } else {
            const int temperature = kTemperatures[pick(m_rng) % std::size(kTemperatures)];
            SetProp(kPropDebug, "1");
            SetProp(kPropTemperature, std::to_string(temperature).c_str());
            what << "temperature " << temperature;
        }
    } else if (kind < 95) {
        UnInit();
        // m_state is kept: the service may still hold a configuration, and the probe pauses until
        // the next init.
        m_initialised = false;
        what << "uninit";
    } else {
        if (!m_initialised && pick(m_rng) < 50) {
            m_otherFile = !m_otherFile;
            // Temperature 0 is level 1 in the other file.
            WriteConfig(m_otherFile ? StandardConfig(Temperature(true, {{0, 256}, {1, 0}})) : StandardConfig());
        }
        const int result = Init();
        what << "init";
        // Init has to succeed without a request, also when the library is already initialised.
        expect(result == 0 && m_service.Calls().empty());
        m_initialised = true;
    }

    for (const VeloCall& c : m_service.Calls()) m_state.Take(c);
    m_where = what.str();
    log.Clear();
    if (!ok) {
        ADD_FAILURE() << "step " << step << " (" << m_where
                      << "): the result does not say what the service did: " << Describe(m_service.Calls());
        return false;
    }
    return CheckBelief(step);
}

// Returns 0 if the first init fails and steps + 1 if the ending fails. m_state is not reset, so
// use one Run per test.
int SessionTest::Run(unsigned int seed, double refusalRate, int steps) {
    m_rng.seed(seed);
    m_rate = refusalRate;
    if (Init() != 0) return 0;
    m_initialised = true;
    for (int step = 1; step <= steps; ++step) {
        if (!Step(step)) return step;
    }
    // The host's last word: initialised again if need be, one disable.
    m_service.Restart();
    if (!m_initialised && Init() != 0) return steps + 1;
    // Restart left no refusals queued, so one disable has to be enough.
    const int result = Disable(kProbeScene);
    for (const VeloCall& c : m_service.Calls()) m_state.Take(c);
    if (result != 0 || m_state.configApplied) {
        ADD_FAILURE() << "after the final disable (" << result << ") the service still holds a configuration";
        return steps + 1;
    }
    return -1;
}

}  // namespace camsched_test
