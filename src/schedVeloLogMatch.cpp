#include "schedVeloLogMatch.h"

#include <cctype>
#include <utility>

namespace ZrVeloSched {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The end of a number as the conversion writes it from `at`, or npos.
size_t NumberEnd(const std::string& text, size_t at, bool sign) {
    size_t end = at;
    if (sign && end < text.size() && text[end] == '-') ++end;
    const size_t digits = end;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end > digits ? end : std::string::npos;
}

// "(nil)" for null, as the C library writes it on the desktop, "0x0" on a device, else 0x and hex digits.
size_t PointerEnd(const std::string& text, size_t at) {
    static const char kNil[] = "(nil)";
    if (text.compare(at, sizeof(kNil) - 1, kNil) == 0) return at + sizeof(kNil) - 1;
    if (text.compare(at, 2, "0x") != 0) return std::string::npos;
    size_t end = at + 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end > at + 2 ? end : std::string::npos;
}

bool Match(const char* format, const std::string& text, size_t at, std::vector<std::string>* fields) {
    for (; *format != '\0'; ++format) {
        if (*format != '%') {
            if (at >= text.size() || text[at] != *format) return false;
            ++at;
            continue;
        }
        ++format;
        if (*format == '%') {
            if (at >= text.size() || text[at] != '%') return false;
            ++at;
            continue;
        }
        while (*format == 'l') ++format;
        size_t end = std::string::npos;
        switch (*format) {
            case 'd':
                end = NumberEnd(text, at, true);
                break;
            case 'u':
                end = NumberEnd(text, at, false);
                break;
            case 'p':
                end = PointerEnd(text, at);
                break;
            case 's':
                // The shortest text after which the rest of the line matches;
                // where a literal follows, only the places that hold it.
                for (size_t stop = at; stop <= text.size(); ++stop) {
                    if (format[1] != '\0' && format[1] != '%' && stop < text.size() && text[stop] != format[1])
                        continue;
                    fields->push_back(text.substr(at, stop - at));
                    const size_t kept = fields->size();
                    if (Match(format + 1, text, stop, fields)) return true;
                    fields->resize(kept - 1);
                }
                return false;
            default:
                return false;
        }
        if (end == std::string::npos) return false;
        fields->push_back(text.substr(at, end - at));
        at = end;
    }
    return at == text.size();
}

}  // namespace

bool MatchLogMessage(const char* format, const std::string& message, std::vector<std::string>* fields) {
    std::vector<std::string> found;
    if (!Match(format, message, 0, &found)) return false;
    if (fields != nullptr) *fields = std::move(found);
    return true;
}

}  // namespace ZrVeloSched
