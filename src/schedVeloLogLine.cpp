/*
 * Splits a message's format once into the line's fixed start and one text piece per conversion,
 * which Int and Str then take in order.
 */
#include "schedVeloLogLine.h"

#include <algorithm>
#include <utility>

namespace ZrVeloSched {

schedVeloLogLine::schedVeloLogLine(std::string start, const char* format) : m_line(std::move(start)) {
    // The statement's start stands for the message's "%s<%d>: ".
    const char* p = format;
    const size_t prefix = sizeof(kLogPrefixFormat) - 1;
    if (std::strncmp(p, kLogPrefixFormat, prefix) == 0) p += prefix;
    std::string text;  // before the first conversion, then after each
    bool first = true;
    for (; *p != '\0'; ++p) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            if (first) {
                m_line += text;
            } else {
                // Follow moves 16 bytes even for a one-byte text, so that piece claims 17 with the
                // NUL; a 20-byte text claims 21.
                m_pieces.push_back(Piece{m_texts.size(), text.size(), std::max(text.size(), kShortText) + 1});
                m_texts += text;
            }
            first = false;
            text.clear();
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else {
            text += *p;
        }
    }
    if (first) {
        m_line += text;
    } else {
        // Added even when no text follows the last conversion, since every value looks up a piece.
        m_pieces.push_back(Piece{m_texts.size(), text.size(), std::max(text.size(), kShortText) + 1});
        m_texts += text;
    }
    // Keeps Follow's fixed 16-byte read inside m_texts when the last piece is shorter.
    m_texts.append(kShortText, '\0');
    m_startLength = m_line.size();
    m_length = m_startLength;
}

}  // namespace ZrVeloSched
