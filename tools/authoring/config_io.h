// Files for camsched-config: reading inputs, telling encrypted from plain
// configurations, and throw-away device folders for running the loader.
#ifndef CAMSCHED_TOOLS_CONFIG_IO_H
#define CAMSCHED_TOOLS_CONFIG_IO_H

#include <string>
#include <vector>

namespace camsched_tools {

// Where the library reads its configuration, below the device root.
extern const char kDeviceConfigPath[];

// Reads a whole regular file of at most max bytes.
bool ReadFile(const std::string& path, size_t max, std::vector<unsigned char>* data, std::string* why);

// Writes data to path ("-": standard output).
bool WriteFile(const std::string& path, const std::vector<unsigned char>& data, std::string* why);

// Whether data starts the way every encrypted configuration does.
bool IsSealed(const std::vector<unsigned char>& data);

// An absolute path without "." or ".." parts, for the decryption library,
// which takes absolute paths below the device root and refuses "..".
bool AbsolutePath(const std::string& path, std::string* out, std::string* why);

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

// Lays out dir as a device root holding the configuration of input at
// kDeviceConfigPath. A plain input is encrypted there under a fresh random
// key written into dir, and CAMSCHED_KEY_FILE then names that key; an
// encrypted input is copied and read with the key CAMSCHED_KEY_FILE names.
bool PrepareDeviceRoot(const TempDir& dir, const std::vector<unsigned char>& input, std::string* why);

// Installs a log handler that keeps what the decryption library logs (and
// drops everything else), for TakeCipherLines to turn into a tool's message.
void CollectCipherLines();
// What was kept since the last call, joined.
std::string TakeCipherLines();

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_CONFIG_IO_H
