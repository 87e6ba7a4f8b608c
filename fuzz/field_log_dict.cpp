// Writes the field-log fuzzer's dictionary to standard output, from the
// library's own names: the log tag, and each message's text before its
// first conversion and after its last, with the pieces of logcat's formats.
// The build makes the dictionary with it, so no text is written out here again.
#include <cstdio>
#include <cstring>
#include <string>

#include "dict_token.h"
#include "library_lines.h"
#include "schedVeloLogMessages.h"

int main() {
    Token(ZrVeloSched::kLogTag);
    const size_t prefix = std::strlen(ZrVeloSched::kLogPrefixFormat);
    for (const camsched_tools::MessageName& m : camsched_tools::LibraryMessages()) {
        const std::string text = m.format + prefix;
        Token(text.substr(0, text.find('%')));
        const size_t last = text.rfind('%');
        if (last != std::string::npos && last + 2 <= text.size()) Token(text.substr(last + 2));
    }
    for (const char* piece : {"12-31 23:59:59.999 ", "2024-01-01 00:00:00.000 ", "1735689599.999 ", "  8765.432 ",
                              "  1234  1240 I ", "I/", "( 1234): ", "[ ", " ]", ">: ", "--------- beginning of main"})
        Token(piece);
    return std::ferror(stdout) ? 1 : 0;
}
