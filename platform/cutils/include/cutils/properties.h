// System properties, as libcutils offers them on a device.
#ifndef CAMSCHED_PLATFORM_CUTILS_PROPERTIES_H
#define CAMSCHED_PLATFORM_CUTILS_PROPERTIES_H

#include <stdint.h>

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

// Copies the value (at most PROPERTY_VALUE_MAX bytes with its NUL) into
// value; the default when the property is unset or empty. Returns the length.
int property_get(const char* key, char* value, const char* default_value);

// The value parsed like strtoimax with the base inferred; the default when
// unset, empty, not wholly a number, or outside 32 bits.
int32_t property_get_int32(const char* key, int32_t default_value);

// 0 on success, -1 when the key or value is too long. An empty value unsets.
int property_set(const char* key, const char* value);

#ifdef __cplusplus
}
#endif

#endif  // CAMSCHED_PLATFORM_CUTILS_PROPERTIES_H
