// Host-only control of the stand-in Velo service: lets tests and the
// simulator watch what reached the service, make it refuse, be down for a
// while or answer slowly.
#ifndef CAMSCHED_PLATFORM_LUMENPERF_HOST_H
#define CAMSCHED_PLATFORM_LUMENPERF_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

enum VeloHostCallKind { VELO_HOST_EVENT = 0, VELO_HOST_SET_CONFIG = 1 };

// Answer to a call whose arguments cannot be read: a negative count, a null
// array or package name where entries are due, or more than
// VELO_HOST_MAX_ENTRIES entries. Such a call is logged and refused without
// taking a queued answer.
#define VELO_HOST_BAD_ARGUMENTS (-22)
#define VELO_HOST_MAX_ENTRIES 1024

// Answer to every call while the service is down (the client finds no
// service to connect to). A down service answers at once and takes no
// queued answer.
#define VELO_HOST_SERVICE_DOWN (-111)

// One received call. For an event: first = cmdId, pkg set, a = args, b null.
// For a configuration: first = type, pkg null, a = ids, b = values.
struct VeloHostCall {
    enum VeloHostCallKind kind;
    int first;
    const char* pkg;
    int count;
    const int* a;
    const int* b;
    int result;          // what the service answered
    unsigned latencyMs;  // how long the service took to answer
};
// For a call refused with VELO_HOST_BAD_ARGUMENTS, count is 0, a and b are
// null and an event's null pkg reads as "", so an observer that copies what it
// is shown stays safe; the log line shows what was received.

typedef void (*VeloHostObserver)(void* user, const struct VeloHostCall* call);

// Called for every call, after it was logged, on the caller's thread.
// Pass null to stop observing. Observer calls are serialised, and once this
// returns the previous observer is not running and will not be called again.
// An observer may call back into this API and into the client.
void veloHostSetObserver(VeloHostObserver observer, void* user);

// Queue an answer for the next call; answers are used in order, then 0.
void veloHostQueueResult(int code);

// Whether a call is one a rule of veloHostRefuseNext applies to.
typedef int (*VeloHostMatch)(void* user, const struct VeloHostCall* call);

// The next count calls that match (all calls when match is null) are
// refused with code, after the queued answers are used up. match sees the
// call with result 0; rules are tried in the order they were added, and a
// rule whose count is used up is dropped.
void veloHostRefuseNext(unsigned count, int code, VeloHostMatch match, void* user);

// While down is non-zero every call is refused with VELO_HOST_SERVICE_DOWN.
void veloHostSetDown(int down);

// Every call the service answers takes ms: reported in latencyMs and, when
// sleep is non-zero, spent on the caller's thread before the answer.
void veloHostSetLatency(unsigned ms, int sleep);

// Forget queued answers and refusal rules, the observer, the call counters,
// the outage and the latency.
void veloHostReset(void);

// Calls received since the last reset, and how many were refused.
unsigned long veloHostCallCount(void);
unsigned long veloHostRefusedCount(void);

#ifdef __cplusplus
}
#endif

#endif  // CAMSCHED_PLATFORM_LUMENPERF_HOST_H
