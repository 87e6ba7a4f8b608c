// One entry of a libFuzzer dictionary on standard output, quoted as the
// dictionary format wants.
#ifndef CAMSCHED_FUZZ_DICT_TOKEN_H
#define CAMSCHED_FUZZ_DICT_TOKEN_H

#include <cstdio>
#include <string>

inline void Token(const std::string& text) {
    if (text.empty()) return;
    std::putchar('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') std::putchar('\\');
        std::putchar(c);
    }
    std::puts("\"");
}

#endif  // CAMSCHED_FUZZ_DICT_TOKEN_H
