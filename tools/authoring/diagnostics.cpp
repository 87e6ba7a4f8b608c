/*
 * Turns a finding into compiler-style text: a header with place, severity, message and rule, then
 * the source line with a caret under the spot, then a suggestion. The parts after the header
 * appear only when the finding and the text supply them. UseColor settles whether an output takes
 * colour, and RenderFinding is handed such a choice as a flag; ExplainRule describes a rule
 * without any finding.
 */
#include "diagnostics.h"

#include <unistd.h>

#include <cstdlib>

namespace camsched_tools {
namespace {

const char kBold[] = "\033[1m";
const char kReset[] = "\033[0m";
const char kCaretColor[] = "\033[1;32m";

const char* SeverityColor(Severity s) {
    switch (s) {
        case Severity::Error:
            return "\033[1;31m";
        case Severity::Warning:
            return "\033[1;35m";
        default:
            return "\033[1;36m";
    }
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx; skipping them makes a
// column a character, not a byte.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string RenderFinding(const Finding& f, std::string_view text, const SourceMap& map, bool color) {
    const auto paint = [&](const char* code, const std::string& s) { return color ? code + s + kReset : s; };
    std::string where = f.file;
    if (f.line > 0) where += ":" + std::to_string(f.line);
    if (f.line > 0 && f.column > 0) where += ":" + std::to_string(f.column);
    std::string out = paint(kBold, where + ":") + " " + paint(SeverityColor(f.severity), SeverityName(f.severity)) +
                      ": " + f.text + " " + paint(kBold, "[" + f.rule + "]") + "\n";
    const Span line = map.Line(f.line);
    // The check of the end keeps substr within the text when the map's line reaches past it.
    if (f.line > 0 && !text.empty() && line.end <= text.size()) {
        std::string source(text.substr(line.begin, line.size()));
        if (!source.empty() && source.back() == '\r') source.pop_back();
        const std::string number = std::to_string(f.line);
        const std::string gutter(number.size() + 2, ' ');
        out += " " + number + " | " + source + "\n";
        if (f.column > 0) {
            // The caret line keeps the source's tabs, so it lines up in any tab width.
            std::string marks;
            int column = 1;
            // endColumn is exclusive: columns 6 to 22 give five blanks, a caret and 15 tildes. A
            // finding that ends on another line, or has no width, gets the caret alone.
            const int last = f.endLine == f.line && f.endColumn > f.column ? f.endColumn : f.column + 1;
            for (size_t i = 0; i < source.size() && column < last; ++i) {
                if (Continuation(source[i])) continue;
                if (column < f.column)
                    marks += source[i] == '\t' ? '\t' : ' ';
                else
                    marks += column == f.column ? '^' : '~';
                ++column;
            }
            // A column past the end of the line is padded out: column 5 on a line of three
            // characters gets one more blank, then the caret. So marks holds a caret either way,
            // and the find below succeeds.
            if (column <= f.column) marks += std::string(static_cast<size_t>(f.column - column), ' ') + "^";
            const size_t lead = marks.find('^');
            out += gutter + "| " + marks.substr(0, lead) + paint(kCaretColor, marks.substr(lead)) + "\n";
        }
    }
    if (!f.suggestion.empty())
        out += paint(SeverityColor(Severity::Note), "note") + ": did you mean '" + f.suggestion + "'?\n";
    return out;
}

// A value other than "always" and "never" is taken as "auto".
bool UseColor(const std::string& when, int fd) {
    if (when == "always") return true;
    if (when == "never") return false;
    const char* no = std::getenv("NO_COLOR");
    return isatty(fd) && !(no && *no);
}

std::string ExplainRule(const RuleInfo& rule) {
    std::string s = std::string(rule.id) + " (" + SeverityName(rule.severity) +
                    (rule.enabled ? "" : ", off unless enabled") + "): " + rule.summary + "\n\n" + rule.explanation +
                    "\n\nExample: " + rule.example + "\n";
    return s;
}

}  // namespace camsched_tools
