// Test stand-in for libc_CamCipher.so: "decrypting" a file yields its plain
// bytes, so tests write configuration fixtures as ordinary XML files.
#ifndef CAMSCHED_TESTS_CAM_CIPHER_DOUBLE_H
#define CAMSCHED_TESTS_CAM_CIPHER_DOUBLE_H

#include <cstddef>

namespace camsched_double {

// Every following DoDecryptFile call yields a copy of these bytes, whatever
// the path (for fuzzers that have no file). The bytes are copied.
void SetPlainText(const unsigned char* data, size_t length);
// Back to reading the named file.
void ClearPlainText();

}  // namespace camsched_double

#endif  // CAMSCHED_TESTS_CAM_CIPHER_DOUBLE_H
