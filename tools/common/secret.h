// Bytes that may hold a plain configuration: wiped before their memory is
// given back, including when they grow.
#ifndef CAMSCHED_TOOLS_SECRET_H
#define CAMSCHED_TOOLS_SECRET_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace camsched_tools {

class Secret {
public:
    Secret() = default;
    ~Secret() { Wipe(); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    Secret& operator=(Secret&& other) noexcept;

    void Assign(const unsigned char* data, size_t length);
    void Append(const unsigned char* data, size_t length);
    // Exactly length bytes, zeroed, for a callee to fill.
    void Resize(size_t length);
    // Wipes and empties.
    void Wipe();

    size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }
    std::string_view text() const { return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()}; }

private:
    // Moves the bytes into a block of at least capacity bytes, wiping the old one.
    void Grow(size_t capacity);

    std::vector<unsigned char> m_bytes;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SECRET_H
