// Test stand-in for libc_CamCipher.so: "decrypting" a file yields its plain
// bytes, so tests write configuration fixtures as ordinary XML files.
#include "CamCipher.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool ReadFile(const char* path, std::vector<unsigned char>* out) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned char chunk[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        if (out->size() + n > Sit::CamCipher::kMaxPlainLength) {
            ok = false;
            break;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    return ok;
}

}  // namespace

namespace Sit {

// Same allocation contract as the device library: new[], one NUL after the
// bytes, nothing owned on failure.
__attribute__((visibility("default"))) bool CamCipher::DoDecryptFile(const char* path,
                                                                     std::unique_ptr<unsigned char>& data,
                                                                     unsigned int* length) {
    if (length == nullptr) return false;
    *length = 0;
    if (data) return false;

    std::vector<unsigned char> plain;
    if (path == nullptr || !ReadFile(path, &plain)) return false;
    if (plain.size() > kMaxPlainLength) return false;

    unsigned char* bytes = new unsigned char[plain.size() + 1];
    if (!plain.empty()) std::memcpy(bytes, plain.data(), plain.size());
    bytes[plain.size()] = 0;
    data.reset(bytes);
    *length = static_cast<unsigned int>(plain.size());
    return true;
}

__attribute__((visibility("default"))) bool CamCipher::DoEncryptFile(const char* path, const unsigned char* data,
                                                                     unsigned int length) {
    if (path == nullptr || (data == nullptr && length != 0) || length > kMaxPlainLength) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = length == 0 || std::fwrite(data, 1, length, file) == length;
    return std::fclose(file) == 0 && ok;
}

}  // namespace Sit
