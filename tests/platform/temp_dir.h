// A scratch directory removed with everything in it when the test ends.
#ifndef CAMSCHED_TESTS_PLATFORM_TEMP_DIR_H
#define CAMSCHED_TESTS_PLATFORM_TEMP_DIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace camsched_test {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp needs six X at the end and writes the chosen name over them, so the pattern must
        // be a modifiable string.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/camsched-platform-XXXXXX";
        // On failure m_path stays empty, which is what ok() reports and what keeps the destructor
        // from removing anything.
        if (mkdtemp(&pattern[0]) != nullptr) m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would share the path, and the first of the two to be destroyed would delete the
    // other's directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool WriteFile(const std::string& path, const std::string& content) {
    std::error_code ignored;
    // An ofstream creates the file but not its folders, so they're made first; a failure here
    // shows as a stream that didn't open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// A file that can't be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_PLATFORM_TEMP_DIR_H
