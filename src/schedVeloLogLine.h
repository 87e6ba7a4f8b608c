// Log lines built by hand, for the lines a load writes thousands of times:
// the text of the line's message is split at its conversions once, and each
// line is written with its numbers as "%d" writes them and its strings as
// "%s" does, without a formatting pass.
#ifndef CAMSCHED_SCHEDVELOLOGLINE_H
#define CAMSCHED_SCHEDVELOLOGLINE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "schedVeloLog.h"
#include "sec_digit_pairs.h"

namespace ZrVeloSched {

inline size_t DecimalLength(uint32_t number) {
    if (number < 10) return 1;
    static constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    // log10 from log2 (1233 / 4096 is about log10 2), one short below a power of ten.
    const uint32_t guess = (static_cast<uint32_t>(32 - __builtin_clz(number)) * 1233u) >> 12;
    return guess + (number >= kPowers[guess] ? 1 : 0);
}

// As "%d" writes it: at most 11 characters from `at` on; returns their end.
// Inline and two digits a step: a load writes two numbers per setting.
inline char* AppendInt(char* at, int32_t number) {
    uint32_t rest = static_cast<uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        rest = 0u - rest;
    }
    char* const end = at + DecimalLength(rest);
    char* p = end;
    for (; rest >= 100; rest /= 100) {
        p -= 2;
        std::memcpy(p, secDigitPairs + 2 * static_cast<size_t>(rest % 100), 2);
    }
    if (rest >= 10) {
        std::memcpy(p - 2, secDigitPairs + 2 * static_cast<size_t>(rest), 2);
    } else {
        p[-1] = static_cast<char>('0' + rest);
    }
    return end;
}

// One line of one message, written over and over. `format` is the message
// as the logging calls pass it: "%s<%d>: " (which `start`, the statement's
// "function<line>: ", stands for), then text with %d and %s conversions
// only. Values go in the order of the conversions, each followed by the
// message's text up to the next one; a mark keeps the values given so far,
// so that the lines of one entry share their common start.
class schedVeloLogLine {
public:
    schedVeloLogLine(std::string start, const char* format);

    // The line back to its start.
    void Clear() { Rewind(Mark{m_startLength, 0}); }
    void Int(int32_t number) {
        const Piece& piece = m_pieces[m_next++];
        char* at = Room(kIntMax, piece);
        at = AppendInt(at, number);
        Follow(at, piece);
    }
    // Up to a NUL, as "%s" reads it.
    void Str(const char* text) {
        const Piece& piece = m_pieces[m_next++];
        const size_t length = std::strlen(text);
        char* at = Room(length, piece);
        Follow(std::copy_n(text, length, at), piece);
    }

    struct Mark {
        size_t length;
        size_t next;
    };
    Mark Here() const { return Mark{m_length, m_next}; }
    void Rewind(Mark mark) {
        m_length = mark.length;
        m_next = mark.next;
    }

    // Writes the line, every value given, to the log.
    void Write(int priority) { LogWrite(priority, &m_line[0], m_length); }
    // A line of numbers alone, from the start.
    void Write(int priority, std::initializer_list<int32_t> numbers) {
        Clear();
        for (const int32_t number : numbers) Int(number);
        Write(priority);
    }

private:
    static constexpr size_t kIntMax = 11;  // "-2147483648"
    // Texts up to this long are copied in one fixed-size move; their store
    // and the line keep this much room after them.
    static constexpr size_t kShortText = 16;

    struct Piece {
        size_t offset;  // into m_texts
        size_t length;
        size_t room;  // the line's room for it after a value: its copy and the NUL
    };

    // Room for `extra` bytes, the text after them and the NUL that LogWrite
    // borrows; returns where the bytes go.
    char* Room(size_t extra, const Piece& piece) {
        const size_t need = m_length + extra + piece.room;
        if (m_line.size() < need) m_line.resize(need);
        return &m_line[m_length];
    }
    // The message's text after the value that ends at `at`.
    void Follow(char* at, const Piece& piece) {
        if (piece.length <= kShortText) {
            std::memcpy(at, m_texts.data() + piece.offset, kShortText);
        } else {
            std::memcpy(at, m_texts.data() + piece.offset, piece.length);
        }
        m_length = static_cast<size_t>(at - m_line.data()) + piece.length;
    }

    std::string m_texts;          // the message's texts after each conversion, then kShortText spare bytes
    std::vector<Piece> m_pieces;  // one per conversion
    std::string m_line;           // the line in m_line[0, m_length), the rest room
    size_t m_startLength;         // the start and the message's text before its first value
    size_t m_length;
    size_t m_next = 0;
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOLOGLINE_H
