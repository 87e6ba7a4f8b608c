// The performance actuator: the only code that talks to the Velo service.
#ifndef CAMSCHED_SCHEDVELOIMPL_H
#define CAMSCHED_SCHEDVELOIMPL_H

#include <atomic>
#include <cstdint>

#include "schedVelo.h"
#include "schedVeloParam.h"

namespace ZrVeloSched {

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
