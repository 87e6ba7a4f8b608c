// Where each element of a configuration stands in its text: the byte spans
// of its tags, name, attributes and content, found by a lexer that steps
// over markup as the parser does. Findings point at a column with it, fixes
// replace exactly the bytes they mean, and the layout is rewritten from its
// tokens.
#ifndef CAMSCHED_TOOLS_SOURCE_MAP_H
#define CAMSCHED_TOOLS_SOURCE_MAP_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace camsched_tools {

struct Span {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};

struct AttributeSpan {
    Span name;
    Span value;  // without its quotes
    Span whole;  // from the name to the closing quote
};

enum class TokenKind {
    Declaration,  // <? ... ?>
    Comment,      // <!-- ... -->
    Unknown,      // <! ... >, a DOCTYPE
    CData,        // <![CDATA[ ... ]]>
    StartTag,
    EndTag,
    EmptyTag,  // <name ... />
    Text,
};

struct Token {
    TokenKind kind = TokenKind::Text;
    Span whole;
    Span name;  // tags only
    std::vector<AttributeSpan> attrs;
};

// Every token of text in order. complete is false when a construct is not
// closed (the tokens end before it).
std::vector<Token> Lex(std::string_view text, bool* complete);

struct ElementSpan {
    Span startTag;
    Span name;
    std::vector<AttributeSpan> attrs;
    Span content;  // between the tags; empty for <name/>
    Span endTag;   // empty for <name/>
    Span endName;
    bool selfClosing = false;
    int parent = -1;
    int firstToken = 0;  // index of its start tag among the tokens
    int lastToken = 0;   // index of its end tag (its start tag when self-closing)
};

class SourceMap {
public:
    SourceMap() = default;
    // The elements in document order (the parser's pre-order); invalid for
    // a text whose tags do not nest.
    static SourceMap Build(std::string_view text);

    bool valid() const { return m_valid; }
    void Invalidate();
    size_t ElementCount() const { return m_elements.size(); }
    const ElementSpan* Element(int i) const {
        return i >= 0 && i < static_cast<int>(m_elements.size()) ? &m_elements[static_cast<size_t>(i)] : nullptr;
    }
    // 1-based line and column, the column counted in Unicode code points.
    void Position(size_t offset, int* line, int* column) const;
    int LineOf(size_t offset) const;
    // Where a line starts and ends (without its newline).
    Span Line(int line) const;

private:
    bool m_valid = false;
    size_t m_size = 0;
    std::vector<size_t> m_lineStarts;
    std::vector<size_t> m_continuations;  // offsets of UTF-8 continuation bytes
    std::vector<ElementSpan> m_elements;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SOURCE_MAP_H
