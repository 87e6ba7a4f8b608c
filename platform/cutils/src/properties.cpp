// In-process system properties for the host: one store shared by every
// thread, seeded from a file the first time any property is touched.

#pragma GCC visibility push(default)
#include <cutils/properties.h>
#include <cutils/properties_host.h>
#pragma GCC visibility pop

#include <android/log.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

const char kTag[] = "HostProperties";
const char kSeedFileVariable[] = "CAMSCHED_PROPERTY_FILE";

// Device names such as "vendor.debug.camera.sched.debug.log.enable" are longer
// than the legacy PROPERTY_KEY_MAX, which modern devices no longer enforce.
const size_t kMaxKeyLength = 255;
// One byte of PROPERTY_VALUE_MAX is left for the NUL, so a value holds at most 91 characters and
// fits a caller's buffer of PROPERTY_VALUE_MAX bytes.
const size_t kMaxValueLength = PROPERTY_VALUE_MAX - 1;

#define PROP_LOG(prio, fmt, ...) __android_log_print(prio, kTag, "%s<%d>: " fmt, __func__, __LINE__, ##__VA_ARGS__)

// The mutex guards both other fields. An empty value is never stored: writers erase the key
// instead, so a key found in the map has a non-empty value.
struct Store {
    std::mutex mutex;
    bool seeded = false;
    std::map<std::string, std::string> values;
};

// Never destroyed, so a thread still running at exit finds it intact.
Store& TheStore() {
    static Store* store = new Store;
    return *store;
}

// Takes 1 to 255 bytes without spaces, control characters or '='. The '=' must stay out because a
// seed line is split at its first one.
bool IsValidKey(const char* key, size_t length) {
    if (length == 0 || length > kMaxKeyLength) return false;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so bytes from 0x80 up pass; as a negative char they would fail the test
        // against the space.
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c <= ' ' || c == '=' || c == 0x7f) return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Caller holds store.mutex.
void SeedLocked(Store& store) {
    // Set before the file is tried, so a missing file is not looked for again on every access.
    store.seeded = true;
    const char* path = std::getenv(kSeedFileVariable);
    if (path == nullptr || *path == '\0') return;
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) return;  // running without a seed file is normal

    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t got;
    unsigned lineNumber = 0;
    while ((got = getline(&buffer, &capacity, file)) >= 0) {
        ++lineNumber;
        // The length from getline is kept, so a NUL inside the line does not cut it short;
        // trimming also takes off the line end.
        const std::string line = Trim(std::string(buffer, static_cast<size_t>(got)));
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            PROP_LOG(ANDROID_LOG_WARN, "%s:%u: no '=', line ignored", path, lineNumber);
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (!IsValidKey(key.c_str(), key.size())) {
            PROP_LOG(ANDROID_LOG_WARN, "%s:%u: bad property name, line ignored", path, lineNumber);
            continue;
        }
        if (value.size() > kMaxValueLength) {
            PROP_LOG(ANDROID_LOG_WARN, "%s:%u: value of %s longer than %zu, line ignored", path, lineNumber,
                     key.c_str(), kMaxValueLength);
            continue;
        }
        // A later line wins over an earlier one for the same key, and "key=" removes it.
        if (value.empty())
            store.values.erase(key);
        else
            store.values[key] = value;
    }
    std::free(buffer);
    std::fclose(file);
}

// Copies the stored value into out; false when unset.
bool Lookup(const char* key, std::string& out) {
    if (key == nullptr) return false;
    const size_t length = std::strlen(key);
    if (!IsValidKey(key, length)) return false;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Seeding happens under the same lock as the search, so no thread sees a half-filled store.
    if (!store.seeded) SeedLocked(store);
    const auto it = store.values.find(std::string(key, length));
    if (it == store.values.end()) return false;
    out = it->second;
    return true;
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
    if (value == nullptr) return -1;
    std::string stored;
    const char* source = "";
    size_t length = 0;
    if (Lookup(key, stored)) {
        source = stored.c_str();
        length = stored.size();  // never over kMaxValueLength; the setter refuses longer
    } else if (default_value != nullptr) {
        source = default_value;
        // A long default is cut to 91 characters, where property_set would refuse such a value.
        length = strnlen(default_value, kMaxValueLength);
    }
    std::memcpy(value, source, length);
    value[length] = '\0';
    return static_cast<int>(length);
}

extern "C" int32_t property_get_int32(const char* key, int32_t default_value) {
    std::string stored;
    if (!Lookup(key, stored) || stored.empty()) return default_value;
    const char* text = stored.c_str();
    char* end = nullptr;
    // strtoimax leaves errno alone on success, so it is cleared first to tell an overflow from an
    // old error; the caller's errno is put back afterwards.
    const int savedErrno = errno;
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8.
    const intmax_t parsed = strtoimax(text, &end, 0);
    const bool overflow = errno == ERANGE;
    errno = savedErrno;
    // "12ab" stops at the 'a' and so gives the default.
    if (overflow || end == text || *end != '\0') return default_value;
    // Compared while still wide: 4294967297 narrowed first would come out as 1.
    if (parsed < INT32_MIN || parsed > INT32_MAX) return default_value;
    return static_cast<int32_t>(parsed);
}

extern "C" int property_set(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) return -1;
    const size_t keyLength = std::strlen(key);
    if (!IsValidKey(key, keyLength)) return -1;
    const size_t valueLength = std::strlen(value);
    if (valueLength > kMaxValueLength) return -1;
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Seed first, or a later first-use seeding would overwrite this value.
    if (!store.seeded) SeedLocked(store);
    // With the key gone, later reads fall back to the default their caller passes.
    if (valueLength == 0)
        store.values.erase(std::string(key, keyLength));
    else
        store.values[std::string(key, keyLength)] = std::string(value, valueLength);
    return 0;
}

extern "C" void property_host_reload(void) {
    Store& store = TheStore();
    // Clearing and seeding share one lock, so readers see either the old values or the new. Values
    // from property_set are lost as well.
    std::lock_guard<std::mutex> lock(store.mutex);
    store.values.clear();
    SeedLocked(store);
}
