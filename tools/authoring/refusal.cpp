/*
 * Turns a text the loader did not take into one sentence and a line number, both kept in the
 * snapshot. The text is parsed again with tinyxml2; when that fails, the error id picks the
 * sentence, and for unbalanced tags a scan of the raw text finds a better line than the parser's.
 * When it parses, the root's children are held against the loader's own list, and the first
 * required one that is absent is named, with a spelling hint if a similar name is there.
 * RefusalLine only formats these fields, so they must have been filled before it is called.
 */
#include "refusal.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include "markup.h"
#include "schedVeloConfigFile.h"
#include "suggest.h"

namespace camsched_tools {
namespace {

using tinyxml2::XMLElement;

// End tags go through here too: the caller puts the slash in the name, so "/thermal" gives
// "</thermal>".
std::string Element(const std::string& name) { return "<" + name + ">"; }

// A plain sentence for what keeps the text from being XML.
std::string SyntaxSentence(const tinyxml2::XMLDocument& doc, std::string_view text, int* line) {
    *line = doc.ErrorLineNum();
    const std::string_view lineText = [&] {
        size_t at = 0;
        for (int l = 1; l < *line && at != std::string_view::npos; ++l) {
            at = text.find('\n', at);
            if (at != std::string_view::npos) ++at;
        }
        if (at == std::string_view::npos || at > text.size()) return std::string_view();
        // On a last line without newline, find gives npos; the count is then too large and substr
        // cuts it at the end of the text.
        return text.substr(at, text.find('\n', at) - at);
    }();
    switch (doc.ErrorID()) {
        case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE: {
            size_t quotes = 0;
            // An odd count means one quote is open: name="x enable="true" has three. Only double
            // quotes on the reported line are counted.
            for (char c : lineText) quotes += c == '"';
            if (quotes % 2) return "unclosed attribute quote";
            // Only the first equals sign of the line is looked at; the size test keeps the index
            // behind it within the line.
            const size_t eq = lineText.find('=');
            if (eq != std::string_view::npos && eq + 1 < lineText.size() && lineText[eq + 1] != '"' &&
                lineText[eq + 1] != '\'')
                return "attribute value without quotes";
            return "malformed attribute (an attribute given twice, or a name without a value)";
        }
        case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
        case tinyxml2::XML_ERROR_PARSING: {
            // The start tags still waiting for their end, innermost last. For <a><b></a>, the end
            // tag of a meets b on top, so b is reported at its own line as not closed.
            std::vector<Tag> open;
            for (const Tag& t : ScanTags(text)) {
                if (t.selfClosing) continue;
                if (!t.end) {
                    open.push_back(t);
                    continue;
                }
                if (!open.empty() && open.back().name == t.name) {
                    open.pop_back();
                    continue;
                }
                if (open.empty()) {
                    *line = t.line;
                    return "end tag " + Element("/" + t.name) + " without a start tag";
                }
                *line = open.back().line;
                return "element " + Element(open.back().name) + " not closed (" + Element("/" + t.name) + " at line " +
                       std::to_string(t.line) + " does not close it)";
            }
            if (!open.empty()) {
                *line = open.back().line;
                return "element " + Element(open.back().name) + " not closed before the end of the file";
            }
            // Every tag found its partner, so the parser's line stays.
            return "malformed markup";
        }
        case tinyxml2::XML_ERROR_PARSING_COMMENT:
            return "comment not closed (\"-->\" missing)";
        case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
            return "the file holds no element";
        case tinyxml2::XML_ERROR_PARSING_ELEMENT:
            return "malformed tag (a stray \"<\", or \"/\" or \">\" missing)";
        case tinyxml2::XML_ERROR_PARSING_CDATA:
            return "CDATA section not closed";
        case tinyxml2::XML_ERROR_PARSING_DECLARATION:
            return "malformed declaration";
        case tinyxml2::XML_ERROR_PARSING_TEXT:
            return "malformed text (a stray \"<\" or \"&\")";
        default:
            return "malformed markup";
    }
}

}  // namespace

void ExplainRefusal(std::string_view text, Snapshot* s) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        int line = 0;
        s->refusal = "not well-formed XML: " + SyntaxSentence(doc, text, &line);
        // Read after the sentence is built, because SyntaxSentence may move the line from the
        // parser's to that of a tag.
        s->refusalLine = line;
        return;
    }
    const XMLElement* root = doc.FirstChildElement();
    // A text of comments alone can parse and still have no element.
    if (!root) {
        s->refusal = "the file has no root element";
        return;
    }
    // A missing child has no line of its own, so the root's stands for it.
    s->refusalLine = root->GetLineNum();
    std::vector<std::string> present;
    for (const XMLElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) present.push_back(c->Value());
    auto missing = [&](const char* name, const char* what) {
        std::string hint;
        for (const std::string& p : present) {
            // The first similar name in file order gives the hint.
            if (Close(p, name)) {
                hint = " (did you mean " + Element(name) + " for " + Element(p) + "?)";
                break;
            }
        }
        s->refusal = "the root " + Element(root->Value()) + " has no " + Element(name) + " child: " + what + hint;
    };
    // The loader's order: the first required child that is missing refused the file.
    for (const ZrVeloSched::RootChild& child : ZrVeloSched::kRootChildren) {
        if (!child.required || root->FirstChildElement(child.name)) continue;
        const bool scenes = std::strcmp(child.name, ZrVeloSched::kElementScene) == 0;
        return missing(child.name, scenes ? "a file needs at least one scene element" : "the use switch is required");
    }
    // All required children are there, so no closer reason can be given.
    s->refusal = "the loader cannot read it";
}

std::string RefusalLine(const Snapshot& s) {
    const std::string where = s.refusalLine ? ":" + std::to_string(s.refusalLine) : "";
    // An element with too many attributes was not given to the loader at all.
    const char* refused = s.crowded.attributes ? "" : "the loader refuses the file: ";
    return s.file + where + ": " + refused + s.refusal;
}

}  // namespace camsched_tools
