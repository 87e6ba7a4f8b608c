// Decryption of device configuration files.
#ifndef CAMSCHED_PLATFORM_CAMCIPHER_H
#define CAMSCHED_PLATFORM_CAMCIPHER_H

#include <memory>

namespace Sit {

class CamCipher {
public:
    // On success data owns length decrypted bytes, allocated with new[]:
    // release them with delete[] through data.release().
    static bool DoDecryptFile(const char* path, std::unique_ptr<unsigned char>& data, unsigned int* length);

    // Host tooling: encrypt length bytes into the file at path (the path is
    // taken as given, not resolved under the device root).
    static bool DoEncryptFile(const char* path, const unsigned char* data, unsigned int length);
};

}  // namespace Sit

#endif  // CAMSCHED_PLATFORM_CAMCIPHER_H
