// Host-only control of the in-process property store.
#ifndef CAMSCHED_PLATFORM_CUTILS_PROPERTIES_HOST_H
#define CAMSCHED_PLATFORM_CUTILS_PROPERTIES_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

// Drops every property and seeds the store again, now, from the file named by
// CAMSCHED_PROPERTY_FILE (an unset variable or a missing file leaves it empty).
void property_host_reload(void);

#ifdef __cplusplus
}
#endif

#endif  // CAMSCHED_PLATFORM_CUTILS_PROPERTIES_HOST_H
