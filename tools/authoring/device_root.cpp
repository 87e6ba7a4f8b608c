/*
 * Stages a run of the library on a scratch device: a fresh key and the sealed configuration go
 * into files without a name, a folder links to the second, and two environment variables point at
 * the result. Lay builds this step by step and saves both variables before it changes them; Remove
 * takes it down and puts them back.
 */
#include "device_root.h"

#include <errno.h>
#include <stdio.h>
#include <sys/random.h>

#include <cstdlib>
#include <cstring>

#include "cipher.h"
#include "schedVeloConfigFile.h"

namespace camsched_tools {

namespace {

const char kRootVariable[] = "CAMSCHED_DEVICE_ROOT";
const char kKeyVariable[] = "CAMSCHED_KEY_FILE";

// A random 256-bit key as the 64 hex digits of a key file.
bool RandomKey(Secret* hex, std::string* why) {
    unsigned char key[32];
    size_t got = 0;
    // getrandom may return fewer bytes than asked for, or fail with EINTR on a signal, so the loop
    // goes on until all 32 are there.
    while (got < sizeof key) {
        const ssize_t n = getrandom(key + got, sizeof key - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = std::string("no random key available: ") + std::strerror(errno);
            explicit_bzero(key, sizeof key);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    // 64 digits and a newline. Each snprintf also writes a NUL, which the next pair overwrites;
    // the last one lands at index 64, where the newline goes.
    hex->Resize(2 * sizeof key + 1);
    for (size_t i = 0; i < sizeof key; ++i)
        std::snprintf(reinterpret_cast<char*>(hex->data()) + 2 * i, 3, "%02x", key[i]);
    hex->data()[2 * sizeof key] = '\n';
    explicit_bzero(key, sizeof key);
    return true;
}

void Keep(const char* name, bool* set, std::string* value) {
    const char* v = std::getenv(name);
    *set = v != nullptr;
    *value = v ? v : "";
}

// A variable that was unset is unset again, not left empty.
void GiveBack(const char* name, bool set, const std::string& value) {
    if (set)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

bool ScratchDevice::Lay(const Secret& plain, std::string* why) {
    // Comes before Keep: a second Lay must save the caller's values, not those the first one set.
    Remove();
    Keep(kRootVariable, &m_rootVariable.set, &m_rootVariable.value);
    Keep(kKeyVariable, &m_keyVariable.set, &m_keyVariable.value);
    // Set before the first step that can fail, so that Remove restores the variables after a
    // failed Lay too.
    m_laid = true;
    Secret key, sealed;
    if (!RandomKey(&key, why) || !m_key.Create(key.data(), key.size(), why)) return false;
    setenv(kKeyVariable, m_key.Path().c_str(), 1);
    if (!Seal("the configuration", plain, &sealed, why)) {
        *why = "cannot encrypt the configuration for the loader: " + *why;
        return false;
    }
    if (!m_sealed.Create(sealed.data(), sealed.size(), why) || !m_root.Create(why) ||
        !m_root.Link(ZrVeloSched::xmlConfigPath + 1, m_sealed.Path(), why))
        return false;
    setenv(kRootVariable, m_root.path().c_str(), 1);
    return true;
}

void ScratchDevice::Remove() {
    m_root.Remove();
    m_sealed.Close();
    m_key.Close();
    if (!m_laid) return;
    GiveBack(kRootVariable, m_rootVariable.set, m_rootVariable.value);
    GiveBack(kKeyVariable, m_keyVariable.set, m_keyVariable.value);
    m_laid = false;
}

}  // namespace camsched_tools
