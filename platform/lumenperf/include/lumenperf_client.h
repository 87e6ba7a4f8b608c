// Client of the Velo performance-hint service.
#ifndef CAMSCHED_PLATFORM_LUMENPERF_CLIENT_H
#define CAMSCHED_PLATFORM_LUMENPERF_CLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

// Both return 0 when the service accepted the request, its refusal code otherwise.
int veloEvent(int cmdId, const char* pkg, int count, int* args);
int veloSetConfig(int type, int count, int* ids, int* values);

#ifdef __cplusplus
}
#endif

#endif  // CAMSCHED_PLATFORM_LUMENPERF_CLIENT_H
