#include "secret.h"

#include <string.h>

#include <algorithm>

namespace camsched_tools {

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        Wipe();
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

void Secret::Grow(size_t capacity) {
    if (capacity <= m_bytes.capacity()) return;
    std::vector<unsigned char> bigger;
    bigger.reserve(capacity);
    bigger.assign(m_bytes.begin(), m_bytes.end());
    Wipe();
    m_bytes.swap(bigger);
}

void Secret::Assign(const unsigned char* data, size_t length) {
    Wipe();
    Grow(length);
    m_bytes.assign(data, data + length);
}

void Secret::Append(const unsigned char* data, size_t length) {
    if (m_bytes.size() + length > m_bytes.capacity()) Grow(std::max(m_bytes.size() + length, 2 * m_bytes.capacity()));
    m_bytes.insert(m_bytes.end(), data, data + length);
}

void Secret::Resize(size_t length) {
    Wipe();
    Grow(length);
    m_bytes.assign(length, 0);
}

void Secret::Wipe() {
    if (m_bytes.capacity() != 0) explicit_bzero(m_bytes.data(), m_bytes.capacity());
    m_bytes.clear();
}

}  // namespace camsched_tools
