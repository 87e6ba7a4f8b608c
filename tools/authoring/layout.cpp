/*
 * Rewrites a configuration text in one fixed layout. Run lexes the text, pairs each start tag with
 * its end tag, and refuses bad nesting or text outside the root before any output is made.
 * Children then writes the items of a level and hands each element with content to Element, which
 * copies that content or calls Children for it. They share the tokens, the pairs and the growing
 * output, so the first two must be complete before Children runs.
 */
#include "layout.h"

#include <algorithm>
#include <vector>

#include "source_map.h"

namespace camsched_tools {
namespace {

constexpr char kIndent[] = "    ";

bool AllBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

class Layout {
public:
    explicit Layout(std::string_view text) : m_t(text) {}

    bool Run(std::string* out, std::string* why) {
        bool complete = false;
        m_tokens = Lex(m_t, &complete);
        if (!complete)
            return Fail(m_tokens.empty() ? 0 : m_tokens.back().whole.end, "a tag or comment is not closed", why);
        // The matching end of every start tag.
        m_match.assign(m_tokens.size(), 0);
        std::vector<size_t> open;
        for (size_t k = 0; k < m_tokens.size(); ++k) {
            const Token& t = m_tokens[k];
            if (t.kind == TokenKind::StartTag) open.push_back(k);
            if (t.kind != TokenKind::EndTag) continue;
            if (open.empty() || Name(m_tokens[open.back()]) != Name(t))
                return Fail(t.whole.begin, "</" + std::string(Name(t)) + "> closes no open element", why);
            // Only start tags get an entry; other tokens keep 0, so m_match may be read for a
            // StartTag alone.
            m_match[open.back()] = k;
            open.pop_back();
        }
        if (!open.empty())
            return Fail(m_tokens[open.back()].whole.begin,
                        "<" + std::string(Name(m_tokens[open.back()])) + "> is not closed", why);
        int depth = 0;
        for (const Token& t : m_tokens) {
            if (t.kind == TokenKind::StartTag) ++depth;
            if (t.kind == TokenKind::EndTag) --depth;
            // Blank text between top-level items is allowed; CDATA there is refused even when it
            // is blank.
            if ((t.kind == TokenKind::Text && !AllBlank(Bytes(t.whole))) || (t.kind == TokenKind::CData && depth == 0))
                if (depth == 0) return Fail(t.whole.begin, "text outside the root element", why);
        }
        Children(0, m_tokens.size(), 0, true);
        *out = std::move(m_out);
        return true;
    }

private:
    // The line is 1 plus the newlines before offset, so offset may not exceed the size of the
    // text.
    bool Fail(size_t offset, const std::string& what, std::string* why) {
        *why = "line " + std::to_string(1 + std::count(m_t.begin(), m_t.begin() + static_cast<long>(offset), '\n')) +
               ": " + what;
        return false;
    }

    std::string_view Bytes(const Span& s) const { return m_t.substr(s.begin, s.size()); }
    std::string_view Name(const Token& t) const { return Bytes(t.name); }

    std::string Tag(const Token& t) const {
        std::string s = "<" + std::string(Name(t));
        for (const AttributeSpan& a : t.attrs) {
            // The quote is the byte before the value. It has to be kept, as a value in single
            // quotes may hold double ones that would end it early.
            const char quote = m_t[a.value.begin - 1];
            s += " " + std::string(Bytes(a.name)) + "=" + quote + std::string(Bytes(a.value)) + quote;
        }
        return s + (t.kind == TokenKind::EmptyTag ? "/>" : ">");
    }

    void Indent(int depth) {
        for (int i = 0; i < depth; ++i) m_out += kIndent;
    }

    // The tokens [from, to) as the items of one element at depth (or of the document).
    void Children(size_t from, size_t to, int depth, bool document) {
        bool first = true;
        // The start of a document counts as a fresh line. Inside an element the count starts at 0,
        // so a comment right behind the opening tag joins that tag's line.
        size_t newlines = document ? 1 : 0;
        for (size_t k = from; k < to; ++k) {
            const Token& t = m_tokens[k];
            if (t.kind == TokenKind::Text) {
                // Only blank text gets here, as Run and Element deal with the rest; its newline
                // count is all that is used.
                newlines = static_cast<size_t>(std::count(m_t.begin() + static_cast<long>(t.whole.begin),
                                                          m_t.begin() + static_cast<long>(t.whole.end), '\n'));
                continue;
            }
            // Each item written ends in a newline, and the comment goes in just before it. The
            // first item of a document is kept out because m_out is still empty then.
            if (t.kind == TokenKind::Comment && newlines == 0 && !(first && document)) {
                // A comment at the end of a line stays at its end.
                m_out.insert(m_out.size() - 1, " " + std::string(Bytes(t.whole)));
                // Counts as a line break, so a comment directly behind this one gets its own line.
                newlines = 1;
                first = false;
                continue;
            }
            // Two newlines are one blank line in the source; more still give one, and none is
            // written before the first item.
            if (newlines >= 2 && !first) m_out += "\n";
            Indent(depth);
            if (t.kind == TokenKind::StartTag) {
                const size_t end = m_match[k];
                Element(k, end, depth);
                k = end;
            } else if (t.kind == TokenKind::EmptyTag) {
                m_out += Tag(t) + "\n";
            } else {
                m_out += std::string(Bytes(t.whole)) + "\n";
            }
            newlines = 0;
            first = false;
        }
    }

    void Element(size_t start, size_t end, int depth) {
        const Token& open = m_tokens[start];
        bool elements = false, mixed = false;
        // Its own children only: an element's content is stepped over.
        for (size_t k = start + 1; k < end; ++k) {
            const Token& c = m_tokens[k];
            if (c.kind == TokenKind::StartTag || c.kind == TokenKind::EmptyTag) elements = true;
            if (c.kind == TokenKind::CData || (c.kind == TokenKind::Text && !AllBlank(Bytes(c.whole)))) mixed = true;
            if (c.kind == TokenKind::StartTag) k = m_match[k];
        }
        const std::string close = "</" + std::string(Name(open)) + ">";
        // A leaf, or text beside elements: its content as it stands.
        if (!elements || mixed) {
            // Only the tags are rebuilt. The bytes between them are copied, since blanks beside
            // text are part of the content the loader may read.
            m_out += Tag(open) + std::string(m_t.substr(open.whole.end, m_tokens[end].whole.begin - open.whole.end)) +
                     close + "\n";
            return;
        }
        m_out += Tag(open) + "\n";
        Children(start + 1, end, depth + 1, false);
        Indent(depth);
        m_out += close + "\n";
    }

    std::string_view m_t;
    std::vector<Token> m_tokens;
    std::vector<size_t> m_match;
    std::string m_out;
};

}  // namespace

bool CanonicalLayout(std::string_view text, std::string* out, std::string* why) { return Layout(text).Run(out, why); }

int FirstDifferentLine(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    int line = 1;
    // When one text is the beginning of the other, the result is the line where the shorter ends:
    // one full line against the same line plus more gives 2.
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '\n') ++line;
    return line;
}

}  // namespace camsched_tools
