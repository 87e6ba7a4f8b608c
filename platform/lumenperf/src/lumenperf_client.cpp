// Host stand-in for the Velo service: every call is logged as one line, shown
// to an observer, and answered from a queue of canned answers, then by the
// refusal rules (0 when neither has one); the service can be down, and slow.

#pragma GCC visibility push(default)
#include <lumenperf_client.h>
#include <lumenperf_host.h>
#pragma GCC visibility pop

#include <android/log.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char kTag[] = "VeloService";
const size_t kMaxPkgShown = 128;

// A queued rule has left at 1 or more: veloHostRefuseNext drops a zero count, and Answer erases
// the rule when its count reaches zero.
struct RefusalRule {
    unsigned left;
    int code;
    VeloHostMatch match;
    void* user;
};

// Where both locks are held, observerMutex comes first: an observer runs under it and may call
// functions that take mutex. Taking observerMutex while holding mutex could deadlock.
struct Service {
    std::mutex mutex;  // queue, rules, outage, latency and counters
    std::deque<int> answers;
    std::deque<RefusalRule> rules;
    bool down = false;
    unsigned latencyMs = 0;
    bool sleep = false;
    unsigned long calls = 0;
    unsigned long refused = 0;

    // Held while the observer runs, so that replacing it waits for a running
    // call; recursive so that the observer may call back in.
    std::recursive_mutex observerMutex;
    VeloHostObserver observer = nullptr;
    void* user = nullptr;
};

// Never destroyed: calls may still arrive while the process exits.
Service& TheService() {
    static Service* service = new Service;
    return *service;
}

// Decides call->result and call->latencyMs; a malformed call is refused
// without taking a queued answer or a rule's count. True when the service
// was down.
bool Answer(VeloHostCall* call, bool wellFormed) {
    Service& s = TheService();
    unsigned sleepMs = 0;
    // Reported apart from the result, since a queued answer may carry the same code as an outage.
    bool down = false;
    {
        // This scope ends before the sleep, so a slow answer does not hold up other threads' calls
        // or the control functions.
        std::lock_guard<std::mutex> lock(s.mutex);
        call->result = 0;
        call->latencyMs = 0;
        // The order sets the precedence: malformed, then down, then queued answers, then rules.
        // With 5 queued and a rule refusing two calls with -1, four matching calls get 5, -1, -1
        // and 0.
        if (!wellFormed) {
            call->result = VELO_HOST_BAD_ARGUMENTS;
        } else if (s.down) {
            call->result = VELO_HOST_SERVICE_DOWN;
            down = true;
        } else {
            // Filled in before the rules run, so a match function sees the latency too. It is
            // reported even when no time is spent sleeping.
            call->latencyMs = s.latencyMs;
            if (s.sleep) sleepMs = s.latencyMs;
            // A queued 0 also uses up its turn and keeps the rules from being tried for this call.
            if (!s.answers.empty()) {
                call->result = s.answers.front();
                s.answers.pop_front();
            } else if (!s.rules.empty()) {
                for (auto it = s.rules.begin(); it != s.rules.end(); ++it) {
                    // A rule that does not match keeps its count. The match function runs with the
                    // non-recursive mutex held, so it must not call back into functions that take
                    // it.
                    if (it->match != nullptr && it->match(it->user, call) == 0) continue;
                    call->result = it->code;
                    // Erasing invalidates the iterator, so the loop must be left right after; this
                    // also limits a call to one rule.
                    if (--it->left == 0) s.rules.erase(it);
                    break;
                }
            }
        }
        // Malformed calls and calls during an outage count as well, and any non-zero answer counts
        // as refused.
        ++s.calls;
        if (call->result != 0) ++s.refused;
    }
    if (sleepMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return down;
}

void Notify(const VeloHostCall& call) {
    Service& s = TheService();
    // Held across the callback, not just while the pointer is read: this serialises observers and
    // lets a thread that replaces one wait until it has finished.
    std::lock_guard<std::recursive_mutex> lock(s.observerMutex);
    if (s.observer != nullptr) s.observer(s.user, &call);
}

void Emit(int result, const std::string& line, bool down) {
    if (down) {
        __android_log_print(ANDROID_LOG_WARN, kTag, "%s -> %d (service down)", line.c_str(), result);
        return;
    }
    __android_log_print(result == 0 ? ANDROID_LOG_INFO : ANDROID_LOG_WARN, kTag, "%s -> %d", line.c_str(), result);
}

void EmitRefused(const std::string& line, const char* reason) {
    __android_log_print(ANDROID_LOG_WARN, kTag, "%s -> %d (%s)", line.c_str(), VELO_HOST_BAD_ARGUMENTS, reason);
}

// The package name comes from the caller; keep the log line one readable line.
std::string Quoted(const char* pkg) {
    // Without quotes, so a null pointer reads differently from a package named "null".
    if (pkg == nullptr) return "null";
    std::string out = "\"";
    size_t i = 0;
    // The limit counts input bytes, so escapes can make the shown text longer than 128 characters.
    for (; pkg[i] != '\0' && i < kMaxPkgShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(pkg[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // A newline becomes \x0a, and each byte of a non-ASCII character is escaped by itself.
            // Four characters and the NUL fit the buffer.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    // Added outside the quotes, and only when something was cut: a name of exactly 128 bytes gets
    // no dots.
    if (pkg[i] != '\0') out += "...";
    return out;
}

// Why the entries of a call cannot be read, or null when they can.
const char* BadEntries(int count, const int* a, const int* b, bool needB) {
    // A count of 0 passes even with null arrays, as nothing will be read; 1024 still passes and
    // 1025 does not.
    if (count < 0) return "negative count";
    if (count > VELO_HOST_MAX_ENTRIES) return "count over limit";
    if (count > 0 && (a == nullptr || (needB && b == nullptr))) return "null array";
    return nullptr;
}

}  // namespace

extern "C" int veloEvent(int cmdId, const char* pkg, int count, int* args) {
    std::string line = "veloEvent cmd " + std::to_string(cmdId) + " pkg " + Quoted(pkg);
    // A null package is reported ahead of any fault in the count or the array.
    const char* bad = pkg == nullptr ? "null pkg" : BadEntries(count, args, nullptr, false);
    if (bad != nullptr) {
        VeloHostCall call{VELO_HOST_EVENT, cmdId, pkg ? pkg : "", 0, nullptr, nullptr, 0, 0};
        Answer(&call, false);
        EmitRefused(line + " count " + std::to_string(count), bad);
        Notify(call);
        return VELO_HOST_BAD_ARGUMENTS;
    }
    // Points at the caller's own name and array, so an observer that wants them after it returns
    // must copy them.
    VeloHostCall call{VELO_HOST_EVENT, cmdId, pkg, count, args, nullptr, 0, 0};
    // Answer comes first because the log line and the observer both need the result it fills in.
    const bool down = Answer(&call, true);
    const int result = call.result;
    line += " args [";
    for (int i = 0; i < count; ++i) {
        if (i) line += ", ";
        line += std::to_string(args[i]);
    }
    line += "]";
    Emit(result, line, down);
    Notify(call);
    return result;
}

extern "C" int veloSetConfig(int type, int count, int* ids, int* values) {
    std::string line = "veloSetConfig type " + std::to_string(type) + " count " + std::to_string(count);
    // Both arrays are needed here, as ids and values are read in pairs.
    const char* bad = BadEntries(count, ids, values, true);
    if (bad != nullptr) {
        VeloHostCall call{VELO_HOST_SET_CONFIG, type, nullptr, 0, nullptr, nullptr, 0, 0};
        Answer(&call, false);
        EmitRefused(line, bad);
        Notify(call);
        return VELO_HOST_BAD_ARGUMENTS;
    }
    VeloHostCall call{VELO_HOST_SET_CONFIG, type, nullptr, count, ids, values, 0, 0};
    const bool down = Answer(&call, true);
    const int result = call.result;
    // Ids 1 and 2 with values 10 and 20 are logged as {1: 10, 2: 20}.
    line += " {";
    for (int i = 0; i < count; ++i) {
        if (i) line += ", ";
        line += std::to_string(ids[i]) + ": " + std::to_string(values[i]);
    }
    line += "}";
    Emit(result, line, down);
    Notify(call);
    return result;
}

extern "C" void veloHostSetObserver(VeloHostObserver observer, void* user) {
    Service& s = TheService();
    // Waits for an observer running on another thread; an observer may replace itself, because the
    // lock is recursive.
    std::lock_guard<std::recursive_mutex> lock(s.observerMutex);
    s.observer = observer;
    s.user = user;
}

extern "C" void veloHostQueueResult(int code) {
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.push_back(code);
}

extern "C" void veloHostRefuseNext(unsigned count, int code, VeloHostMatch match, void* user) {
    // A zero count would wrap round when Answer decrements it, and a zero code would not be a
    // refusal.
    if (count == 0 || code == 0) return;
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The user pointer is kept until the rule is used up or reset, so it must stay valid that
    // long.
    s.rules.push_back(RefusalRule{count, code, match, user});
}

extern "C" void veloHostSetDown(int down) {
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.down = down != 0;
}

extern "C" void veloHostSetLatency(unsigned ms, int sleep) {
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.latencyMs = ms;
    s.sleep = sleep != 0;
}

extern "C" void veloHostReset(void) {
    Service& s = TheService();
    {
        // Released before mutex is taken, so the two locks are not nested here. A running observer
        // finishes before the counters are cleared.
        std::lock_guard<std::recursive_mutex> lock(s.observerMutex);
        s.observer = nullptr;
        s.user = nullptr;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.clear();
    s.rules.clear();
    s.down = false;
    s.latencyMs = 0;
    s.sleep = false;
    s.calls = 0;
    s.refused = 0;
}

extern "C" unsigned long veloHostCallCount(void) {
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

extern "C" unsigned long veloHostRefusedCount(void) {
    Service& s = TheService();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.refused;
}
