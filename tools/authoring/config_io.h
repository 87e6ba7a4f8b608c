// Files for the configuration tools: reading inputs (standard input for
// "-"), telling encrypted from plain configurations, writing outputs without
// ever leaving a half-written or readable plain text behind, and throw-away
// device folders for running the loader.
#ifndef CAMSCHED_TOOLS_CONFIG_IO_H
#define CAMSCHED_TOOLS_CONFIG_IO_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace camsched_tools {

// Bytes that may hold a plain configuration: wiped before their memory is
// given back.
class Secret {
public:
    Secret() = default;
    ~Secret() { Wipe(); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    Secret& operator=(Secret&& other) noexcept;

    void Assign(const unsigned char* data, size_t length);
    // Wipes and empties.
    void Wipe();

    std::vector<unsigned char>& bytes() { return m_bytes; }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    const unsigned char* data() const { return m_bytes.data(); }

private:
    std::vector<unsigned char> m_bytes;
};

// Largest input a tool reads: the largest encrypted file.
size_t MaxInputLength();

// Reads a whole regular file, or standard input for "-", of at most max bytes.
bool ReadInput(const std::string& path, size_t max, Secret* data, std::string* why);

// How an input is named in messages: "<stdin>" for "-".
std::string DisplayName(const std::string& path);

// Writes data to path, or to standard output for "-". A file is written to a
// new temporary file of mode 0600 in the target's folder and renamed over the
// target only when complete, so a failure leaves the old file as it was; a
// symbolic link at the target is refused, never followed.
bool WriteOutput(const std::string& path, const unsigned char* data, size_t length, std::string* why);

// Whether two paths name the same existing file (false when either is "-"
// or does not exist).
bool SameFile(const std::string& a, const std::string& b);

// Whether data starts the way every encrypted configuration does.
bool IsSealed(const unsigned char* data, size_t length);

// A private folder (mode 0700) removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Lays out dir as a device root holding the configuration of input where
// the library reads it and points CAMSCHED_DEVICE_ROOT at it. A plain input is
// encrypted there under a fresh random key written into dir, and
// CAMSCHED_KEY_FILE then names that key; an encrypted input is copied and
// read with the key CAMSCHED_KEY_FILE names.
bool PrepareDeviceRoot(const TempDir& dir, const Secret& input, std::string* why);

// Decrypts an encrypted image with the key CAMSCHED_KEY_FILE names.
bool DecryptImage(const Secret& image, Secret* plain, std::string* why);

// text with the device path the loader was given replaced by the name the
// user gave the file, for messages of the decryption library.
std::string InUserTerms(std::string text, const std::string& file);

// Installs a log handler that keeps what the decryption library logs (and
// drops everything else), for TakeCipherLines to turn into a tool's message.
void CollectCipherLines();
// What was kept since the last call, joined.
std::string TakeCipherLines();

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CONFIG_IO_H
