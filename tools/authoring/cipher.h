// Sealed configurations in memory, with the decryption library's own format
// and the key CAMSCHED_KEY_FILE names: neither text nor key is ever written
// to a file here.
#ifndef CAMSCHED_TOOLS_CIPHER_H
#define CAMSCHED_TOOLS_CIPHER_H

#include <cstddef>
#include <string>

#include "log_sink.h"
#include "secret.h"

namespace camsched_tools {

// Whether data starts the way every sealed configuration does.
bool IsSealed(const unsigned char* data, size_t length);
bool IsSealed(const Secret& data);

// Whether a key is given (CAMSCHED_KEY_FILE is set).
bool HaveKey();

// name stands for the bytes in the decryption library's log lines; why is
// its reason ("authentication failed (...)"). also sees every line logged
// meanwhile.
bool Seal(const std::string& name, const Secret& plain, Secret* image, std::string* why);
bool Open(const std::string& name, const Secret& image, Secret* plain, std::string* why,
          const LogHandler& also = LogHandler());

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CIPHER_H
