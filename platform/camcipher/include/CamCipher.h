// Decryption of device configuration files.
#ifndef CAMSCHED_PLATFORM_CAMCIPHER_H
#define CAMSCHED_PLATFORM_CAMCIPHER_H

#include <memory>

namespace Sit {

class CamCipher {
public:
    // On success data owns length decrypted bytes, allocated with new[]:
    // release them with delete[] through data.release(). A NUL byte follows
    // them. data must be empty and length not null, or the call fails
    // touching neither. On any other failure data stays empty and *length is
    // 0. Absolute paths are resolved under CAMSCHED_DEVICE_ROOT; ".." is refused.
    static bool DoDecryptFile(const char* path, std::unique_ptr<unsigned char>& data, unsigned int* length);

    // Host tooling: encrypt length bytes into the file at path (the path is
    // taken as given, not resolved under the device root).
    static bool DoEncryptFile(const char* path, const unsigned char* data, unsigned int length);

    // Host tooling, in memory, with the same key and format as the files:
    // seals length bytes into image, which has room for length +
    // kSealedOverhead bytes; opens a sealed image of length bytes into plain,
    // which has room for length - kSealedOverhead bytes (and is wiped on
    // failure). name stands for the bytes in log lines.
    static bool DoEncryptBuffer(const char* name, const unsigned char* data, unsigned int length, unsigned char* image);
    static bool DoDecryptBuffer(const char* name, const unsigned char* image, unsigned int length,
                                unsigned char* plain);

    // Largest plain text either call accepts.
    static constexpr unsigned int kMaxPlainLength = 16u * 1024u * 1024u;

    // Every encrypted file starts with these bytes and is this much longer
    // than its plain text.
    static constexpr unsigned char kSealedMagic[4] = {'C', 'S', 'V', 'C'};
    static constexpr unsigned int kSealedOverhead = 33;
};

}  // namespace Sit

#endif  // CAMSCHED_PLATFORM_CAMCIPHER_H
