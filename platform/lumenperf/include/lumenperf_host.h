// Host-only control of the stand-in Velo service: lets tests and the
// simulator watch what reached the service and make it refuse.
#ifndef CAMSCHED_PLATFORM_LUMENPERF_HOST_H
#define CAMSCHED_PLATFORM_LUMENPERF_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

enum VeloHostCallKind { VELO_HOST_EVENT = 0, VELO_HOST_SET_CONFIG = 1 };

// One received call. For an event: first = cmdId, pkg set, a = args, b null.
// For a configuration: first = type, pkg null, a = ids, b = values.
struct VeloHostCall {
    enum VeloHostCallKind kind;
    int first;
    const char* pkg;
    int count;
    const int* a;
    const int* b;
    int result;  // what the service answered
};

typedef void (*VeloHostObserver)(void* user, const struct VeloHostCall* call);

// Called for every call, after it was logged, on the caller's thread.
// Pass null to stop observing.
void veloHostSetObserver(VeloHostObserver observer, void* user);

// Queue an answer for the next call; answers are used in order, then 0.
void veloHostQueueResult(int code);

// Forget queued answers, the observer and the call counters.
void veloHostReset(void);

// Calls received since the last reset, and how many were refused.
unsigned long veloHostCallCount(void);
unsigned long veloHostRefusedCount(void);

#ifdef __cplusplus
}
#endif

#endif  // CAMSCHED_PLATFORM_LUMENPERF_HOST_H
