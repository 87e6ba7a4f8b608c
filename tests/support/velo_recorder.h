// Records every call that reaches the stand-in Velo service, with copies of
// its arrays, so tests compare exact arguments and order.
#ifndef CAMSCHED_TESTS_VELO_RECORDER_H
#define CAMSCHED_TESTS_VELO_RECORDER_H

#include <lumenperf_host.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace camsched_test {

struct VeloCall {
    int kind;   // VELO_HOST_EVENT or VELO_HOST_SET_CONFIG
    int first;  // command id, or the configuration type
    std::string pkg;
    std::vector<int> a;  // event arguments, or tag ids
    std::vector<int> b;  // values
    int result;

    bool operator==(const VeloCall& o) const {
        return kind == o.kind && first == o.first && pkg == o.pkg && a == o.a && b == o.b && result == o.result;
    }
};

// The package name is empty here, so an event recorded with a package does not compare equal.
inline VeloCall Event(int cmd, int arg, int result = 0) {
    return VeloCall{VELO_HOST_EVENT, cmd, "", {arg}, {}, result};
}

inline VeloCall Config(std::vector<int> ids, std::vector<int> values, int result = 0) {
    return VeloCall{VELO_HOST_SET_CONFIG, 4, "", std::move(ids), std::move(values), result};
}

// The two requests that release any configuration.
inline std::vector<VeloCall> Release() { return {Config({98}, {-1}), Config({98, 1, 4, 7}, {0, 0, 0, 0})}; }

// GoogleTest finds this by argument-dependent lookup and prints calls with it when a comparison
// fails.
inline void PrintTo(const VeloCall& c, std::ostream* os) {
    auto list = [os](const std::vector<int>& v) {
        *os << "[";
        for (size_t i = 0; i < v.size(); ++i) *os << (i ? ", " : "") << v[i];
        *os << "]";
    };
    if (c.kind == VELO_HOST_EVENT) {
        *os << "veloEvent(" << c.first << ", \"" << c.pkg << "\", ";
        list(c.a);
    } else {
        *os << "veloSetConfig(" << c.first << ", ";
        list(c.a);
        *os << ", ";
        list(c.b);
    }
    *os << ") -> " << c.result;
}

class VeloRecorder {
public:
    VeloRecorder() {
        veloHostReset();
        veloHostSetObserver(&VeloRecorder::Observe, this);
    }
    ~VeloRecorder() { veloHostSetObserver(nullptr, nullptr); }
    VeloRecorder(const VeloRecorder&) = delete;
    VeloRecorder& operator=(const VeloRecorder&) = delete;

    std::vector<VeloCall> Calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    static void Observe(void* user, const VeloHostCall* call) {
        VeloCall c{call->kind, call->first, call->pkg ? call->pkg : "", {}, {}, call->result};
        // Both arrays share one count; a null array stays an empty vector.
        if (call->a) c.a.assign(call->a, call->a + call->count);
        if (call->b) c.b.assign(call->b, call->b + call->count);
        auto* self = static_cast<VeloRecorder*>(user);
        // The copies are made before locking, so the mutex covers only the append.
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_calls.push_back(std::move(c));
    }

    mutable std::mutex m_mutex;
    std::vector<VeloCall> m_calls;
};

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_VELO_RECORDER_H
