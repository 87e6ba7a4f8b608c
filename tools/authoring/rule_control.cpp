/*
 * Keeps the on/off state and severity of the rules, and reads and applies the suppressions written
 * in a file's comments. RuleControl starts from the catalogue, is changed by one Set call after
 * another, and then filters a list of findings in Apply. ReadSuppressions turns comments into
 * Suppression records; ApplySuppressions drops the findings they match, marks the rules that took
 * effect and reports the others. Both filters build a new list, sort it and move it over the
 * caller's.
 */
#include "rule_control.h"

#include <algorithm>

#include "suggest.h"

namespace camsched_tools {
namespace {

constexpr char kDirective[] = "camsched-config:";
constexpr char kIgnore[] = "ignore";

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Did(const std::string& id) {
    const std::string near = Nearest(id, RuleIds());
    return near.empty() ? std::string() : " (did you mean '" + near + "'?)";
}

}  // namespace

RuleControl::RuleControl() {
    for (const RuleInfo& r : Rules()) m_rules.push_back(State{r.id, r.enabled, r.severity});
}

bool RuleControl::Set(RuleSwitch what, const std::string& id, std::string* why) {
    for (State& s : m_rules) {
        if (s.id != id) continue;
        // Calls build on one another: Disable leaves the severity alone, Error and Warning also
        // turn the rule on, and Enable keeps whatever severity was set before. After Error and
        // then Disable, Enable brings the rule back as an error.
        s.enabled = what != RuleSwitch::Disable;
        if (what == RuleSwitch::Error) s.severity = Severity::Error;
        if (what == RuleSwitch::Warning) s.severity = Severity::Warning;
        return true;
    }
    *why = "unknown rule '" + id + "'" + Did(id) + "; camsched-config check --explain RULE describes one";
    return false;
}

bool RuleControl::Enabled(const std::string& id) const {
    for (const State& s : m_rules)
        if (s.id == id) return s.enabled;
    return false;
}

void RuleControl::Apply(std::vector<Finding>* findings) const {
    std::vector<Finding> kept;
    for (Finding& f : *findings) {
        const auto s = std::find_if(m_rules.begin(), m_rules.end(), [&](const State& r) { return r.id == f.rule; });
        // A finding whose rule has no state passes through with its own severity, although Enabled
        // answers false for such an id.
        if (s != m_rules.end() && !s->enabled) continue;
        if (s != m_rules.end()) f.severity = s->severity;
        kept.push_back(std::move(f));
    }
    // Severity is the first sort key, so changing it can put the list out of order.
    SortFindings(&kept);
    *findings = std::move(kept);
}

bool ReadSuppressions(std::string_view text, const std::string& file, const SourceMap& map,
                      std::vector<Suppression>* out, std::string* why) {
    out->clear();
    bool complete = false;
    for (const Token& t : Lex(text, &complete)) {
        if (t.kind != TokenKind::Comment) continue;
        // Between "<!--" and "-->".
        std::string body(text.substr(t.whole.begin + 4, t.whole.size() - 7));
        const size_t a = body.find_first_not_of(" \t\r\n");
        if (a == std::string::npos || body.compare(a, sizeof kDirective - 1, kDirective) != 0) continue;
        Suppression s;
        s.line = map.LineOf(t.whole.begin);
        s.span = t.whole;
        std::string rest = body.substr(a + sizeof kDirective - 1);
        for (char& c : rest)
            if (c == ',') c = ' ';
        std::vector<std::string> words;
        for (size_t i = 0; i < rest.size();) {
            while (i < rest.size() && Blank(rest[i])) ++i;
            const size_t b = i;
            while (i < rest.size() && !Blank(rest[i])) ++i;
            if (i > b) words.push_back(rest.substr(b, i - b));
        }
        // At least one rule must follow the keyword: a bare ignore is an error, not a suppression
        // of everything.
        if (words.size() < 2 || words[0] != kIgnore) {
            *why = file + ":" + std::to_string(s.line) + ": cannot read the suppression: expected '" + kDirective +
                   " " + kIgnore + " RULE[, RULE...]'";
            return false;
        }
        s.rules.assign(words.begin() + 1, words.end());
        s.used.assign(s.rules.size(), false);
        // At the end of a line with more before it, it silences that line;
        // alone on its line, the line after it.
        const Span line = map.Line(s.line);
        bool alone = true;
        for (size_t i = line.begin; i < t.whole.begin; ++i) alone = alone && Blank(text[i]);
        s.target = alone ? map.LineOf(t.whole.end) + 1 : s.line;
        out->push_back(std::move(s));
    }
    return true;
}

void ApplySuppressions(const SourceMap& map, std::vector<Suppression>* suppressions, std::vector<Finding>* findings) {
    std::vector<Finding> kept;
    for (Finding& f : *findings) {
        bool silenced = false;
        for (Suppression& s : *suppressions)
            for (size_t i = 0; i < s.rules.size(); ++i)
                if (f.line == s.target && f.rule == s.rules[i]) {
                    // There is no early exit: each suppression that matches is marked, so two that
                    // name the same rule for the same line both count as used.
                    s.used[i] = true;
                    silenced = true;
                }
        if (!silenced) kept.push_back(std::move(f));
    }
    for (const Suppression& s : *suppressions) {
        for (size_t i = 0; i < s.rules.size(); ++i) {
            if (s.used[i]) continue;
            Finding f;
            const RuleInfo* known = FindRule(s.rules[i]);
            f.rule = known ? "unused-suppression" : "unknown-suppression";
            // Both ids must stay in the catalogue, since the result of the lookup is dereferenced
            // directly.
            f.severity = FindRule(f.rule)->severity;
            f.text =
                known ? "the suppression of '" + s.rules[i] + "' silences nothing on line " + std::to_string(s.target)
                      : "the suppression names '" + s.rules[i] + "', which is no rule of check";
            if (!known) f.suggestion = Nearest(s.rules[i], RuleIds());
            f.offset = s.span.begin;
            f.length = s.span.size();
            map.Position(s.span.begin, &f.line, &f.column);
            map.Position(s.span.end, &f.endLine, &f.endColumn);
            kept.push_back(std::move(f));
        }
    }
    SortFindings(&kept);
    *findings = std::move(kept);
}

}  // namespace camsched_tools
