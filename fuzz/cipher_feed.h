// The fuzzers' stand-in for the platform's decryption call: whatever file is
// asked for, the bytes fed here come back as its plain text.
#ifndef CAMSCHED_FUZZ_CIPHER_FEED_H
#define CAMSCHED_FUZZ_CIPHER_FEED_H

#include <cstddef>
#include <cstdint>

namespace camsched_fuzz {

// The bytes are not copied; they must outlive the next decryption call.
void FeedPlainText(const uint8_t* data, size_t size);

}  // namespace camsched_fuzz

#endif  // CAMSCHED_FUZZ_CIPHER_FEED_H
