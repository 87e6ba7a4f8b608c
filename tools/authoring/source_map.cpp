/*
 * Cuts XML text into tokens with byte offsets, and builds from them a flat list of elements and
 * the tables that turn an offset into a line and column. Build runs Lex, pairs start and end tags
 * on a stack, and keeps the elements only if the whole text was lexed and the tags nest. The line
 * tables are filled first and survive a failure. Spans run from begin up to but not including end
 * and hold no text, so they make sense only with the text they were built from.
 */
#include "source_map.h"

#include <algorithm>
#include <cstring>

namespace camsched_tools {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Anything but blanks and markup characters counts, so colons and the bytes of non-ASCII letters
// are part of a name.
bool IsNameChar(char c) { return !IsBlank(c) && !std::strchr("/>=<\"'", c); }

// Makes one pass with m_i as its only cursor. A helper that succeeds leaves m_i at the first byte
// not yet read.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_t(text) {}

    // On a failure the tokens read so far are still returned, without the unfinished one, and
    // complete is false. An empty text is complete with no tokens.
    std::vector<Token> Run(bool* complete) {
        std::vector<Token> out;
        *complete = true;
        while (m_i < m_t.size()) {
            Token tok;
            const size_t start = m_i;
            bool ok = true;
            // The comment and CDATA openings are tried before the plain "<!", which would
            // otherwise claim them and end them at the first '>'.
            if (m_t[m_i] != '<') {
                tok.kind = TokenKind::Text;
                const size_t lt = m_t.find('<', m_i);
                m_i = lt == std::string_view::npos ? m_t.size() : lt;
            } else if (Starts("<?")) {
                tok.kind = TokenKind::Declaration;
                ok = SkipPast("?>");
            } else if (Starts("<!--")) {
                tok.kind = TokenKind::Comment;
                ok = SkipPast("-->");
            } else if (Starts("<![CDATA[")) {
                tok.kind = TokenKind::CData;
                ok = SkipPast("]]>");
            } else if (Starts("<!")) {
                tok.kind = TokenKind::Unknown;
                ok = SkipPast(">");
            } else {
                ok = Tag(&tok);
            }
            if (!ok) {
                *complete = false;
                break;
            }
            tok.whole = {start, m_i};
            out.push_back(std::move(tok));
        }
        return out;
    }

private:
    // compare shortens its window at the end of the text, so an opening that no longer fits is
    // simply unequal.
    bool Starts(const char* s) const { return m_t.compare(m_i, std::strlen(s), s) == 0; }

    bool SkipPast(const char* close) {
        const size_t at = m_t.find(close, m_i + 1);
        if (at == std::string_view::npos) return false;
        m_i = at + std::strlen(close);
        return true;
    }

    void SkipBlanks() {
        while (m_i < m_t.size() && IsBlank(m_t[m_i])) ++m_i;
    }

    // Gives an empty span when no name starts here; callers treat size 0 as a failure.
    Span Name() {
        const size_t b = m_i;
        while (m_i < m_t.size() && IsNameChar(m_t[m_i])) ++m_i;
        return {b, m_i};
    }

    // Reads from '<' through '>'. For <a b="1"> the name is {1, 2}, the attribute's name {3, 4},
    // its value {6, 7} without the quotes, and its whole {3, 8}.
    bool Tag(Token* tok) {
        const bool end = m_i + 1 < m_t.size() && m_t[m_i + 1] == '/';
        m_i += end ? 2 : 1;
        tok->name = Name();
        if (tok->name.size() == 0) return false;
        for (;;) {
            SkipBlanks();
            if (m_i >= m_t.size()) return false;
            if (m_t[m_i] == '>') {
                ++m_i;
                tok->kind = end ? TokenKind::EndTag : TokenKind::StartTag;
                return true;
            }
            if (!end && Starts("/>")) {
                m_i += 2;
                tok->kind = TokenKind::EmptyTag;
                return true;
            }
            // An end tag may have blanks before its '>' but nothing else.
            if (end) return false;
            AttributeSpan a;
            a.name = Name();
            if (a.name.size() == 0) return false;
            SkipBlanks();
            if (m_i >= m_t.size() || m_t[m_i] != '=') return false;
            ++m_i;
            SkipBlanks();
            if (m_i >= m_t.size() || (m_t[m_i] != '"' && m_t[m_i] != '\'')) return false;
            const char quote = m_t[m_i];
            // Only the quote that opened the value closes it, so a '>' or the other kind of quote
            // may stand inside.
            const size_t close = m_t.find(quote, m_i + 1);
            if (close == std::string_view::npos) return false;
            a.value = {m_i + 1, close};
            m_i = close + 1;
            a.whole = {a.name.begin, m_i};
            tok->attrs.push_back(a);
        }
    }

    std::string_view m_t;
    size_t m_i = 0;
};

}  // namespace

std::vector<Token> Lex(std::string_view text, bool* complete) { return Lexer(text).Run(complete); }

SourceMap SourceMap::Build(std::string_view text) {
    SourceMap m;
    m.m_size = text.size();
    m.m_lineStarts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') m.m_lineStarts.push_back(i + 1);
        // Bytes whose top two bits are 10 continue a UTF-8 character. Of the pair C3 A9 only A9 is
        // recorded, since A9 & C0 is 80.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) m.m_continuations.push_back(i);
    }
    bool complete = false;
    const std::vector<Token> tokens = Lex(text, &complete);
    // Holds indices into m_elements, innermost last, because a push_back there may move the
    // elements.
    std::vector<int> open;
    bool nests = complete;
    for (size_t k = 0; k < tokens.size() && nests; ++k) {
        const Token& t = tokens[k];
        if (t.kind == TokenKind::StartTag || t.kind == TokenKind::EmptyTag) {
            ElementSpan e;
            e.startTag = t.whole;
            e.name = t.name;
            e.attrs = t.attrs;
            e.selfClosing = t.kind == TokenKind::EmptyTag;
            e.parent = open.empty() ? -1 : open.back();
            e.firstToken = e.lastToken = static_cast<int>(k);
            // Starts as an empty span right behind the tag. A self-closing element keeps it, and
            // an end tag later moves its end: in <a><b/></a> the content of a becomes {3, 7}.
            e.content = {t.whole.end, t.whole.end};
            m.m_elements.push_back(std::move(e));
            if (t.kind == TokenKind::StartTag) open.push_back(static_cast<int>(m.m_elements.size()) - 1);
        } else if (t.kind == TokenKind::EndTag) {
            if (open.empty()) {
                nests = false;
                break;
            }
            ElementSpan& e = m.m_elements[static_cast<size_t>(open.back())];
            open.pop_back();
            // The names are compared as text, so <a></b> clears nests and ends the loop.
            if (text.substr(e.name.begin, e.name.size()) != text.substr(t.name.begin, t.name.size())) nests = false;
            e.content.end = t.whole.begin;
            e.endTag = t.whole;
            e.endName = t.name;
            e.lastToken = static_cast<int>(k);
        }
    }
    // A lone <a> lexes completely but stays on the stack, hence the second condition.
    m.m_valid = nests && open.empty();
    if (!m.m_valid) m.m_elements.clear();
    return m;
}

void SourceMap::Invalidate() {
    m_valid = false;
    m_elements.clear();
}

int SourceMap::LineOf(size_t offset) const {
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return static_cast<int>(it - m_lineStarts.begin());
}

void SourceMap::Position(size_t offset, int* line, int* column) const {
    *line = LineOf(offset);
    const size_t start = m_lineStarts[static_cast<size_t>(*line - 1)];
    // Continuation bytes between the line start and offset are subtracted, so columns count
    // characters. If a line starts at 0 with a two-byte character, the letter at offset 2 has
    // column 2 - 0 - 1 + 1 = 2.
    const auto from = std::lower_bound(m_continuations.begin(), m_continuations.end(), start);
    const auto to = std::lower_bound(m_continuations.begin(), m_continuations.end(), offset);
    *column = static_cast<int>(offset - start - static_cast<size_t>(to - from)) + 1;
}

Span SourceMap::Line(int line) const {
    if (line < 1 || line > static_cast<int>(m_lineStarts.size())) return {};
    const size_t b = m_lineStarts[static_cast<size_t>(line - 1)];
    // The minus one leaves out the newline, though a carriage return before it stays in. The last
    // line has no following start and runs to the end of the text.
    size_t e = line < static_cast<int>(m_lineStarts.size()) ? m_lineStarts[static_cast<size_t>(line)] - 1 : m_size;
    return {b, std::max(b, e)};
}

}  // namespace camsched_tools
