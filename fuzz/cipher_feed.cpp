#include "cipher_feed.h"

#include <cstring>

#include "CamCipher.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

}  // namespace

namespace camsched_fuzz {

void FeedPlainText(const uint8_t* data, size_t size) {
    g_data = data;
    g_size = size;
}

}  // namespace camsched_fuzz

namespace Sit {

// Exactly length bytes and no NUL after them: the loader must go by the
// length alone, and AddressSanitizer sees any read past it.
bool CamCipher::DoDecryptFile(const char* path, std::unique_ptr<unsigned char>& data, unsigned int* length) {
    if (path == nullptr || length == nullptr || data) return false;
    if (g_size > kMaxPlainLength) {
        *length = 0;
        return false;
    }
    unsigned char* copy = new unsigned char[g_size];
    if (g_size != 0) std::memcpy(copy, g_data, g_size);
    data.reset(copy);
    *length = static_cast<unsigned int>(g_size);
    return true;
}

bool CamCipher::DoEncryptFile(const char*, const unsigned char*, unsigned int) { return false; }

}  // namespace Sit
