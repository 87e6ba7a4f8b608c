/*
 * Escapes text for XML in one pass over the bytes. ASCII is handled directly, while a byte from
 * 0x80 up must start a sequence that the UTF-8 check accepts. Accepted sequences are copied
 * unchanged, and anything else becomes U+FFFD, so bad input never makes the call fail.
 */
#include "xml_text.h"

#include <cstddef>
#include <cstdint>

namespace camsched_tools {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at text[at], or 0.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t n = 0;
    uint32_t min = 0, cp = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, min = 0x80, cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, min = 0x800, cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, min = 0x10000, cp = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    if (at + n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = cp << 6 | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates, beyond Unicode and the two non-characters XML forbids.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return n;
}

}  // namespace

std::string XmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                default:
                    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r')
                        out += kReplacement;
                    else
                        out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t n = SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacements, then "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace camsched_tools
