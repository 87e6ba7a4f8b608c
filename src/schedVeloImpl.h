// The performance actuator: the only code that talks to the Velo service.
#ifndef CAMSCHED_SCHEDVELOIMPL_H
#define CAMSCHED_SCHEDVELOIMPL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "schedVelo.h"
#include "schedVeloParam.h"

namespace ZrVeloSched {

// The fixed parts of what reaches the Velo service. Every configuration
// request has this type; a boost event carries one integer, its start or end.
constexpr int kConfigType = 4;
constexpr int kBoostStart = 0;
constexpr int kBoostEnd = -1;

// The two requests that end an applied configuration, in the order they are
// sent: the duration entry set to -1, then the duration and the three CPU
// ceilings set to 0.
struct ReleaseRequest {
    int count;
    int ids[4];
    int values[4];
};
constexpr ReleaseRequest kReleaseRequests[] = {
    {1, {kTagDuration}, {-1}},
    {4, {kTagDuration, kTagLCpuMax, kTagMCpuMax, kTagBCpuMax}, {0, 0, 0, 0}},
};
// Whether a configuration request is one of the two release requests.
inline bool IsReleaseRequest(int count, const int* ids, const int* values) {
    for (const ReleaseRequest& release : kReleaseRequests) {
        if (count == release.count && std::equal(ids, ids + count, release.ids) &&
            std::equal(values, values + count, release.values)) {
            return true;
        }
    }
    return false;
}

class schedVeloImpl {
public:
    static schedVeloImpl* GetInstance();
    ~schedVeloImpl();

    int Initialize();
    int EnablePerfMode(sceneMode mode);
    int DisablePerfMode(sceneMode mode);
    int EnablePerfMode(const xmlOutputInfo& info, unsigned long long& handle);
    int DisablePerfMode(unsigned long long handle) const;
    int PerfRelease(unsigned long long handle) const;

private:
    schedVeloImpl() = default;
    schedVeloImpl(const schedVeloImpl&) = delete;
    schedVeloImpl& operator=(const schedVeloImpl&) = delete;

    // The actuator has no lock of its own; callers on other threads read it.
    std::atomic<int32_t> m_isInit{0};
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOIMPL_H
