// Shared by the formatting tests: every call writes into a buffer of the
// requested size followed by guard bytes, and fails the test if one of them
// changes, so no case can write at or beyond destSize unnoticed.
#ifndef CAMSCHED_TESTS_FORMAT_TEST_UTIL_H
#define CAMSCHED_TESTS_FORMAT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bounded.h"

namespace format_test {

constexpr size_t kGuard = 32;
constexpr unsigned char kGuardByte = 0xA5;

struct Result {
    int ret;
    std::string text;  // dest up to its first NUL
    bool operator==(const Result& o) const { return ret == o.ret && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const Result& r)
{
    return os << "{ret " << r.ret << ", \"" << r.text << "\"}";
}

// Runs fn(dest, size) on a fresh buffer of size bytes (pre-filled with 'X')
// followed by guard bytes, and checks the guard.
template <typename Fn>
Result Guarded(size_t size, Fn&& fn)
{
    std::vector<char> buf(size + kGuard, 'X');
    std::memset(buf.data() + size, kGuardByte, kGuard);
    const int ret = fn(buf.data(), size);
    for (size_t i = size; i < buf.size(); ++i) {
        if (static_cast<unsigned char>(buf[i]) != kGuardByte) {
            ADD_FAILURE() << "byte " << i << " written past destSize " << size;
            break;
        }
    }
    const size_t len = size == 0 ? 0 : strnlen(buf.data(), size);
    if (size > 0 && len == size) {
        ADD_FAILURE() << "no NUL within destSize " << size;
    }
    return {ret, std::string(buf.data(), len)};
}

inline int CallEngine(char* dest, size_t size, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int ret = SecVsnprintfImpl(dest, size, fmt, ap);
    va_end(ap);
    return ret;
}

// The engine with a buffer of size bytes.
template <typename... Args>
Result Engine(size_t size, const char* fmt, Args... args)
{
    return Guarded(size, [&](char* d, size_t n) { return CallEngine(d, n, fmt, args...); });
}

// The engine's result for a whole output: its text and length.
inline Result Ok(const std::string& text) { return {static_cast<int>(text.size()), text}; }
inline Result Error() { return {SEC_PRINTF_ERROR, ""}; }
inline Result Truncated(const std::string& kept) { return {SEC_PRINTF_TRUNCATED, kept}; }

}  // namespace format_test

#endif
