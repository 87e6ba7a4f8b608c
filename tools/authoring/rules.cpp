/*
 * Checks a configuration snapshot for settings that are dropped, misread or without effect, and
 * returns sorted findings. CheckSnapshot runs one Checks object over the snapshot; its checks read
 * the node tree, the load events and the resulting entries, and add to one shared list. Findings
 * go through Add or At, which take the severity from the catalogue and the columns from the source
 * map, and some gain a suggestion or edits. The checks depend on their order: Events collects the
 * scenes that SceneElements visits, which in turn collects the durations that Numbers reads. The
 * free functions at the end parse numbers, trim and sort.
 */
#include "rules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "facts.h"
#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloParamIndex.h"
#include "schedVeloSendRule.h"
#include "schedVeloVocabulary.h"
#include "suggest.h"
#include "tag_names.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::LoadEvent;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }
std::string Element(const std::string& name) { return "<" + name + ">"; }

// The length test comes first because the subtraction would wrap around for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The family word a name holds, for the text of a finding.
const char* FamilyWord(const std::string& name) {
    for (const char* w : {ZrVeloSched::kVantoa, ZrVeloSched::kPelmira})
        if (name.find(w) != std::string::npos) return w;
    return nullptr;
}

// Values that a person reads as "on" and "off".
bool ReadsAsOn(const std::string& flag) {
    std::string l;
    for (char c : flag) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* on : {"true", "yes", "on", "1", "enable", "enabled"})
        if (l == on) return true;
    // Beyond the fixed words, anything Close accepts against the loader's own flag counts as on
    // too. ReadsAsOff has no such tolerance, so a near miss of an off word is not taken for a
    // deliberate off.
    return Close(l, ZrVeloSched::kEnableTrue);
}

bool ReadsAsOff(const std::string& flag) {
    std::string l;
    for (char c : flag) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* off : {"false", "no", "off", "0", "disable", "disabled"})
        if (l == off) return true;
    return false;
}

// What part of an element a finding is about.
enum class Part { Name, Text, AttributeValue, Attribute, StartTag };

// Parameters are compared position by position, so two entries with the same settings in a
// different order count as different.
bool SameValue(const xmlOutputInfo& a, const xmlOutputInfo& b) {
    if (a.enable != b.enable || a.durationMs != b.durationMs || a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].id != b.params[i].id || a.params[i].value != b.params[i].value) return false;
    return true;
}

// One run over one snapshot. It keeps a reference to the snapshot and a bare pointer to the
// platform, so both must outlive it; a null platform only skips the comparison with hardware
// steps.
class Checks {
public:
    Checks(const Snapshot& s, const Platform* platform) : m_s(s), m_platform(platform) {}

    std::vector<Finding> Run() {
        // A refused file yields this one finding and nothing else, since the other checks describe
        // what a successful load did with the text.
        if (!m_s.loaded) {
            if (m_s.crowded.attributes)
                Add(m_s.refusalLine, "attribute-count", m_s.refusal);
            else
                Add(m_s.refusalLine, "load-refused", "the loader refuses the file: " + m_s.refusal);
            return Sorted();
        }
        // These three nodes are looked up before any check runs. MarkAfter and SceneElements
        // compare children with them to avoid calling an element unread that the loader did use.
        m_useNode = m_s.FirstRootChild(ZrVeloSched::kElementUseSwitch);
        m_temperatureNode = m_s.FirstRootChild(ZrVeloSched::kElementTemperature);
        m_firstScene = m_s.FirstRootChild(ZrVeloSched::kElementScene);
        UseSwitch();
        Temperatures();
        Walk();
        Events();
        DuplicateEntries();
        SceneElements();
        Numbers();
        MinAboveMax();
        Throttling();
        Reachability();
        DefaultCoverage();
        return Sorted();
    }

private:
    // A finding at a line (0: the file), its severity the catalogue's.
    Finding& Add(int line, const char* rule, const std::string& text) {
        Finding f;
        f.line = line;
        const RuleInfo* info = FindRule(rule);
        // A rule id that the catalogue does not hold still gives a finding, as a warning.
        f.severity = info ? info->severity : Severity::Warning;
        f.rule = rule;
        f.text = text;
        m_found.push_back(std::move(f));
        // The reference points into m_found and is good only until the next Add, which may move
        // the vector's storage. Callers finish the suggestion and the edits of one finding before
        // they add another.
        return m_found.back();
    }

    // A finding about part of a node, with its columns where the map knows them.
    Finding& At(int node, Part part, const char* rule, const std::string& text, size_t attribute = 0) {
        const Node* n = m_s.NodeAt(node);
        Finding& f = Add(n ? n->line : 0, rule, text);
        Span span;
        if (SpanOf(node, part, attribute, &span)) Place(m_s, span.begin, span.size(), &f);
        return f;
    }

    // Null when the source map is not valid or has no element for the node. Callers take that as
    // "no columns and no fix", while the finding itself is still reported.
    const ElementSpan* Source(int node) const {
        const Node* n = m_s.NodeAt(node);
        return n && m_s.source.valid() ? m_s.source.Element(n->source) : nullptr;
    }

    // Answers with the best span available, so true does not mean that the exact part was found: a
    // missing attribute or a text that cannot be mapped gives the element's name instead. Code
    // that writes an edit must rule out that fallback first, as TextSpan does for text.
    bool SpanOf(int node, Part part, size_t attribute, Span* span) const {
        const ElementSpan* e = Source(node);
        if (!e) return false;
        switch (part) {
            case Part::Name:
                *span = e->name;
                return true;
            case Part::StartTag:
                *span = e->startTag;
                return true;
            case Part::Attribute:
            case Part::AttributeValue:
                // An element with one attribute can still draw a finding about its second, such as
                // a disabled temperature table; the name is then marked.
                if (attribute >= e->attrs.size()) {
                    *span = e->name;
                } else {
                    *span = part == Part::Attribute ? e->attrs[attribute].whole : e->attrs[attribute].value;
                }
                return true;
            case Part::Text: {
                // Indexing is fine here because Source has already found the node.
                const Node& n = m_s.nodes[static_cast<size_t>(node)];
                const std::string t = Trim(n.text);
                // Only where the bytes are the text as read, without entities.
                if (e->selfClosing || t.empty() || e->content.size() != n.text.size()) {
                    *span = e->name;
                    return true;
                }
                // Moves from the content to the trimmed text. For content " 60 " starting at byte
                // 100, lead is 1 and the span runs from 101 to 103.
                const size_t lead = n.text.find_first_not_of(" \t\r\n");
                *span = {e->content.begin + lead, e->content.begin + lead + t.size()};
                return true;
            }
        }
        return false;
    }

    // The bytes of the text part of node, when they are exactly its text.
    bool TextSpan(int node, Span* span) const {
        // Repeats the conditions under which SpanOf would fall back to the name, and refuses then.
        // Without this, replacing a number could overwrite the element's name. Equal sizes are the
        // test for unchanged bytes: an entity takes more bytes in the file than in the text.
        const ElementSpan* e = Source(node);
        const Node* n = m_s.NodeAt(node);
        if (!e || !n || e->selfClosing || e->content.size() != n->text.size() || Trim(n->text).empty()) return false;
        return SpanOf(node, Part::Text, 0, span);
    }

    // A misspelt element renamed, its end tag too.
    void Rename(Finding& f, int node, const std::string& to) {
        const ElementSpan* e = Source(node);
        if (!e) return;
        // Both edits carry offsets into the text as it stands, so neither takes account of the
        // other's change in length.
        f.fix.push_back(Edit{e->name.begin, e->name.size(), to});
        if (!e->selfClosing) f.fix.push_back(Edit{e->endName.begin, e->endName.size(), to});
    }

    void Replace(Finding& f, const Span& span, const std::string& to) {
        f.fix.push_back(Edit{span.begin, span.size(), to});
    }

    std::vector<Finding> Sorted() {
        // The sort has to come first, because std::unique compares neighbours only. Two findings
        // are the same when line, severity and text agree; rule and column are not looked at, and
        // the first of the two stays.
        SortFindings(&m_found);
        m_found.erase(std::unique(m_found.begin(), m_found.end(),
                                  [](const Finding& a, const Finding& b) {
                                      return a.line == b.line && a.severity == b.severity && a.text == b.text;
                                  }),
                      m_found.end());
        return m_found;
    }

    // Lines of the root's scene children that follow rootChild (and
    // rootChild itself when inclusive).
    std::vector<int> LaterScenes(int rootChild, bool inclusive) const {
        std::vector<int> lines;
        // Node 0 is the root. A node that is not a direct child of it gives an empty list, as does
        // a snapshot without nodes.
        if (m_s.nodes.empty()) return lines;
        const auto& kids = m_s.nodes[0].children;
        auto it = std::find(kids.begin(), kids.end(), rootChild);
        if (it == kids.end()) return lines;
        if (!inclusive) ++it;
        for (; it != kids.end(); ++it)
            if (m_s.nodes[*it].name == ZrVeloSched::kElementScene) lines.push_back(m_s.nodes[*it].line);
        return lines;
    }

    void UseSwitch() {
        // Only a switch that is off without being written as 0 is reported, since a plain 0 is a
        // clear choice. A switch that is on gets its text checked in Numbers.
        const Node* n = m_s.NodeAt(m_useNode);
        if (!m_s.useSwitch && n && n->hasText && Trim(n->text) != "0")
            At(m_useNode, Part::Text, "use-switch",
               "use switch " + Quote(Trim(n->text)) + " is not 1: the switch is off");
    }

    // Works in stages, each of which needs the one before: the table must exist, have entries and
    // be enabled before its levels are compared. An earlier failure returns, because the built-in
    // table is then in force and details of this one would not matter.
    void Temperatures() {
        const Node* t = m_s.NodeAt(m_temperatureNode);
        if (!t) {
            Add(0, "temperature-missing",
                "no " + Element(ZrVeloSched::kElementTemperature) +
                    " element: every level comes from the built-in table");
            return;
        }
        if (!m_s.temperatureEntries) return;  // the rejection is reported with its event
        const auto& map = m_s.temperatureLevels;
        if (!m_s.temperatureEnabled) {
            // EnableFlag returns true once it has reported the flag, which keeps the same fault
            // from being reported twice. A plain "false" makes it return false, and the general
            // finding below is used.
            if (t->attrs.size() > 1 && EnableFlag(m_temperatureNode, "the temperature table")) return;
            At(m_temperatureNode, Part::AttributeValue, "temperature-disabled",
               "the temperature table is disabled (its second attribute is not exactly \"true\"): every level "
               "comes from the built-in table",
               1);
            return;
        }
        if (map.find(0) == map.end())
            At(m_temperatureNode, Part::Name, "temperature-zero",
               "temperature 0 has no level: without a debug temperature every request logs an error and uses "
               "level 0 of the built-in table");
        // Level elements the loader dropped as repeats must not count as givers of a temperature,
        // or the comparison below would report conflicts that never reached the table.
        std::set<int> dropped;
        for (const LoadRecord& e : m_s.events)
            if (e.kind == LoadEvent::DuplicateLevel) dropped.insert(e.line);
        std::map<int, std::vector<std::pair<int, int>>> byTemperature;  // temperature -> (node, level)
        std::map<int, int> nodeOf;  // temperature -> the level element that holds it
        for (const LoadRecord& e : m_s.events) {
            if (e.kind != LoadEvent::TemperatureLevel) continue;
            const size_t prefix = ZrVeloSched::kLevelNamePrefixLength;
            // A name no longer than the prefix has no digits to judge; one that is shorter is
            // reported from its ShortLevelName event instead.
            if (e.name.size() > prefix && !IsPlainInteger(e.name.substr(prefix))) {
                const int read = ZrVeloSched::AtoiSaturating(e.name.c_str() + prefix);
                At(e.node, Part::Name, "level-name",
                   "level element " + Element(e.name) + ": the level is read from the name's " +
                       std::to_string(prefix + 1) + "th character on (" + Quote(e.name.substr(prefix)) +
                       "), which is not a number: read as level " + std::to_string(read));
            }
            const Node* n = m_s.NodeAt(e.node);
            // An element without text is left out as well, although the loader reads it as 0, so
            // it cannot appear in the lines listed for a shared temperature.
            if (!n || !n->hasText || dropped.count(e.line)) continue;
            const int level = e.name.size() >= prefix ? ZrVeloSched::AtoiSaturating(e.name.c_str() + prefix) : 0;
            const int temperature = ZrVeloSched::AtoiSaturating(n->text.c_str());
            byTemperature[temperature].emplace_back(e.node, level);
        }
        // Compares what the file gives with what the table ended up holding. If two elements give
        // 45, one for level 2 and one for level 4, and the table holds 2, the element of level 4
        // is reported and that of level 2 is remembered in nodeOf.
        for (const auto& kv : map) {
            const auto& given = byTemperature[kv.first];
            std::vector<int> lines;
            for (const auto& g : given) lines.push_back(m_s.nodes[static_cast<size_t>(g.first)].line);
            for (const auto& g : given) {
                // The first element that agrees with the table wins, so the order check further
                // down has one place to point at.
                if (g.second == kv.second && !nodeOf.count(kv.first)) nodeOf[kv.first] = g.first;
                if (given.size() > 1 && g.second != kv.second)
                    At(g.first, Part::Text, "temperature-shared",
                       "temperature " + std::to_string(kv.first) + " is given for several levels (line " +
                           JoinNumbers(lines) + "): it maps to level " + std::to_string(kv.second) +
                           ", the lowest, never to level " + std::to_string(g.second));
                if (g.second == kv.second && kv.second > ZrVeloSched::kMaxThermalLevel)
                    At(g.first, Part::Name, "temperature-level-range",
                       "temperature " + std::to_string(kv.first) + " maps to level " + std::to_string(kv.second) +
                           ": requests at this temperature are refused (levels go up to " +
                           std::to_string(ZrVeloSched::kMaxThermalLevel) + ")");
                if (g.second == kv.second && kv.second < 0)
                    At(g.first, Part::Name, "temperature-level-range",
                       "temperature " + std::to_string(kv.first) + " maps to level " + std::to_string(kv.second) +
                           ": no entry has a level below 0");
            }
        }
        // Hotter must not mean a lower level: the table would relax throttling as the device heats up.
        const std::pair<const int, int>* cooler = nullptr;
        // The map iterates in rising temperature, so comparing neighbours is enough. With 40 at
        // level 3 and 45 at level 2, the entry for 45 is reported.
        for (const auto& kv : map) {
            if (cooler && kv.second < cooler->second)
                At(nodeOf.count(kv.first) ? nodeOf[kv.first] : m_temperatureNode, Part::Text, "temperature-order",
                   "temperature " + std::to_string(kv.first) + " maps to level " + std::to_string(kv.second) +
                       ", below level " + std::to_string(cooler->second) + " of the cooler temperature " +
                       std::to_string(cooler->first) + ": a hotter device would be throttled less");
            // Moves on even after a finding: with levels 3, 1 and 2 in turn, only the drop to 1 is
            // reported, since 2 is not below its neighbour.
            cooler = &kv;
        }
        // Uses the highest listed temperature plus one as its example, a value that is certain not
        // to be in the table: for a table ending at 50 the text says 51.
        if (!map.empty())
            At(m_temperatureNode, Part::Name, "temperature-exact",
               "the table is looked up by exact value: a temperature it does not list (say " +
                   std::to_string(map.rbegin()->first + 1) +
                   ") has no level of its own and takes one from the "
                   "built-in table");
    }

    // Explains where the scene walk ended early and what was lost by it. A walk that stopped at a
    // scene element loses that whole scene, while one that stopped inside a scene loses the rest
    // of it; both lose the scenes that follow.
    void Walk() {
        // Without a stop record there was no early end, and nothing is marked as unread here.
        const WalkEnd end = SceneWalkEnd(m_s);
        const LoadRecord* stop = end.stop;
        if (!stop) return;
        const Node* at = m_s.NodeAt(stop->node);
        if (stop->kind == LoadEvent::SceneWalkStopped) {
            // The walk ended at an element behind the last scene, so no scene was lost. That
            // element and those after it are only marked as not read, with no walk-stopped
            // finding.
            if (end.afterLastScene) {
                MarkAfter(stop->node, true);
                return;
            }
            // Inclusive, because the scene at which the walk stopped is itself not loaded.
            const std::vector<int> lost = LaterScenes(stop->node, true);
            std::string why, near;
            int misspelt = -1;
            if (at) {
                const std::string thermalName = Quote(ZrVeloSched::kElementThermal);
                const std::string durationName = Quote(ZrVeloSched::kElementDuration);
                const bool thermal = m_s.FirstChild(stop->node, ZrVeloSched::kElementThermal) >= 0;
                const bool duration = m_s.FirstChild(stop->node, ZrVeloSched::kElementDuration) >= 0;
                why = !thermal && !duration ? "neither a " + thermalName + " nor a " + durationName + " child"
                      : !thermal            ? "no " + thermalName + " child"
                                            : "no " + durationName + " child";
                // Takes the first child whose name is near one of the two required ones as the
                // likely misspelling. Near is empty again after a child that does not match, so it
                // and misspelt always belong together.
                for (int c : at->children) {
                    near = Nearest(m_s.nodes[c].name, {ZrVeloSched::kElementThermal, ZrVeloSched::kElementDuration});
                    if (near.empty()) continue;
                    misspelt = c;
                    break;
                }
            }
            Finding& f = At(stop->node, Part::Name, "walk-stopped",
                            "the scene walk stops at " + Element(stop->name) + ": it has " + why + "; " +
                                std::to_string(lost.size()) + " scene element(s) from here on are not loaded (line " +
                                JoinNumbers(lost) + ")");
            if (misspelt >= 0) {
                f.suggestion = near;
                // Renaming the child is the fix, although the finding points at the scene element,
                // since the missing name is what ended the walk.
                Rename(f, misspelt, near);
            }
            MarkAfter(stop->node, false);
            return;
        }
        // The later siblings of the stopping element within its own scene. The list stays empty
        // when the stop is the last child.
        std::vector<int> restOfScene;
        if (at && at->parent >= 0) {
            const auto& kids = m_s.nodes[at->parent].children;
            auto it = std::find(kids.begin(), kids.end(), stop->node);
            if (it != kids.end())
                for (++it; it != kids.end(); ++it) restOfScene.push_back(m_s.nodes[*it].line);
        }
        // Not inclusive here: part of the scene was read before the stop, and its lost elements
        // are counted in restOfScene.
        const std::vector<int> lost = LaterScenes(stop->scene, false);
        std::string tail = "the walk stops";
        if (!restOfScene.empty())
            tail += "; " + std::to_string(restOfScene.size()) + " later element(s) of this scene are not read (line " +
                    JoinNumbers(restOfScene) + ")";
        if (!lost.empty())
            tail += "; " + std::to_string(lost.size()) + " later scene element(s) are not loaded (line " +
                    JoinNumbers(lost) + ")";
        std::string what;
        // The same event covers two cases, told apart by the scene's own attributes: if the scene
        // has some, the element inside it is the one that lacks its level.
        if (stop->kind == LoadEvent::MissingAttribute) {
            const Node* scene = m_s.NodeAt(stop->scene);
            if (scene && scene->attrs.empty())
                what = "the scene element has no attribute (its first attribute is the scene name)";
            else
                what =
                    Element(stop->name) + " has no attribute (the first attribute of a thermal element is its level)";
            // A duration placed after the first thermal element is read as a thermal element
            // itself, so the advice is to move it rather than to give it a level.
            if (stop->name == ZrVeloSched::kElementDuration)
                what +=
                    "; it stands after the first thermal element, so it is read as one (put " + stop->name + " first)";
        } else {
            const std::string level = at && !at->attrs.empty() ? " level " + at->attrs[0].second : "";
            what = Element(stop->name) + level + " has no settings: the entry is dropped";
        }
        At(stop->node, Part::Name, "walk-stopped", what + "; " + tail);
        // Starts from the scene, not from the stopping node, because MarkAfter looks only among
        // the root's children and would find nothing for a node inside a scene.
        MarkAfter(stop->scene, false);
    }

    void MarkAfter(int rootChild, bool inclusive) {
        if (m_s.nodes.empty()) return;
        // Elements after the temperature element already have a finding from their own event, so
        // they are left out here.
        std::set<int> siblingsOfTemperature;
        for (const LoadRecord& e : m_s.events)
            if (e.kind == LoadEvent::TemperatureSibling) siblingsOfTemperature.insert(e.node);
        const auto& kids = m_s.nodes[0].children;
        auto it = std::find(kids.begin(), kids.end(), rootChild);
        if (it == kids.end()) return;
        if (!inclusive) ++it;
        for (; it != kids.end(); ++it) {
            const int c = *it;
            // Later scenes are skipped too, since Walk has listed their lines in its own finding.
            if (c == m_useNode || c == m_temperatureNode || siblingsOfTemperature.count(c) ||
                m_s.nodes[c].name == ZrVeloSched::kElementScene)
                continue;
            Hint(At(c, Part::Name, "not-read", Element(m_s.nodes[c].name) + " is not read (it follows the scene run)"),
                 c, ElementNames());
        }
    }

    // The nearest name as a suggestion, and as the fix when no other is as near.
    void Hint(Finding& f, int node, const std::vector<std::string>& names) {
        const std::string& name = m_s.nodes[static_cast<size_t>(node)].name;
        // A suggestion may be one of several equally near names, but an edit is made only when
        // UniqueNearest gives one, so a tie never changes the file by itself.
        f.suggestion = Nearest(name, names);
        const std::string only = UniqueNearest(name, names);
        if (!only.empty()) Rename(f, node, only);
    }

    // Turns load events into findings in one pass. Kinds without a case here are left alone: the
    // stops of the walk belong to Walk, and accepted temperature levels to Temperatures and
    // Numbers.
    void Events() {
        for (const LoadRecord& e : m_s.events) {
            switch (e.kind) {
                case LoadEvent::UnknownTag: {
                    Hint(At(e.node, Part::Name, "unknown-tag", Element(e.name) + " is not a tag name: skipped"), e.node,
                         TagNames());
                    break;
                }
                case LoadEvent::DuplicateTag:
                    // An earlier line of 0 means that it is not known, and the text then leaves it
                    // out.
                    At(e.node, Part::Name, "duplicate-tag",
                       Element(e.name) + " appears again in this thermal element: dropped, the first" +
                           (e.earlierLine ? " (line " + std::to_string(e.earlierLine) + ")" : std::string()) +
                           " is used");
                    break;
                case LoadEvent::DuplicateLevel:
                    At(e.node, Part::Name, "duplicate-level",
                       "level element " + Element(e.name) + " repeats a level given before" +
                           (e.earlierLine ? " (line " + std::to_string(e.earlierLine) + ")" : std::string()) +
                           ": its temperature is dropped");
                    break;
                case LoadEvent::TemperatureRejected:
                    At(e.node, Part::Name, "temperature-rejected",
                       "the temperature element has no attribute or no level element: the file gives no temperature "
                       "table");
                    break;
                case LoadEvent::TemperatureSibling:
                    At(e.node, Part::Name, "after-temperature",
                       Element(e.name) + " follows " + Element(ZrVeloSched::kElementTemperature) +
                           ": it adds an empty temperature entry and nothing of it is read");
                    break;
                case LoadEvent::MissingText:
                    At(e.node, Part::Name, "no-text", Element(e.name) + " has no text: read as 0");
                    break;
                case LoadEvent::NoEnableAttribute:
                    At(e.node, Part::Name, "no-enable",
                       e.name == ZrVeloSched::kElementTemperature
                           ? std::string("the temperature element has no second attribute: the table is disabled")
                           : "the scene element has no second attribute: the scene is disabled (the second attribute "
                             "is the enable flag)");
                    break;
                case LoadEvent::ShortLevelName:
                    At(e.node, Part::Name, "level-name",
                       "level element " + Element(e.name) + " has a name shorter than " +
                           std::to_string(ZrVeloSched::kLevelNamePrefixLength) + " characters: read as level 0");
                    break;
                case LoadEvent::SceneEntry: {
                    const Node* n = m_s.NodeAt(e.node);
                    // The loader takes each element after the first thermal one as thermal
                    // whatever its name, so a misspelt name still makes an entry. It gets a hint
                    // but no claim that something was lost.
                    if (e.name != ZrVeloSched::kElementThermal)
                        Hint(At(e.node, Part::Name, "read-as-thermal",
                                Element(e.name) + " is read as a thermal element (every element after the first " +
                                    Quote(ZrVeloSched::kElementThermal) + " of a scene is)"),
                             e.node, ElementNames());
                    if (n && !n->attrs.empty()) {
                        const std::string& level = n->attrs[0].second;
                        const int l = ZrVeloSched::AtoiSaturating(level.c_str());
                        // A level that is not a plain integer is left to Numbers, which reports
                        // how it is read. The range is judged only for text whose meaning is
                        // clear.
                        if (IsPlainInteger(level) && (l < 0 || l > ZrVeloSched::kMaxThermalLevel))
                            At(e.node, Part::AttributeValue, "level-range",
                               "thermal level " + std::to_string(l) + " is outside 0-" +
                                   std::to_string(ZrVeloSched::kMaxThermalLevel) + ": no request looks it up");
                    }
                    // A scene counts as walked once one of its entries was met. SceneElements
                    // visits these scenes only, so that elements of a scene that gave no entry are
                    // not judged one by one.
                    m_walkedScenes.insert(e.scene);
                    break;
                }
                default:
                    break;
            }
        }
    }

    void DuplicateEntries() {
        // Keyed by scene name and level, with the line of the first entry as the value. The key is
        // not updated for a repeat, so a third entry is also compared with the first, the one in
        // use.
        std::map<std::pair<std::string, int>, int> first;
        // The two vectors run in parallel, entryNodes[i] being the element of entries[i]; the
        // double bound guards against different lengths.
        for (size_t i = 0; i < m_s.entries.size() && i < m_s.entryNodes.size(); ++i) {
            const auto key = std::make_pair(m_s.entries[i].sceneName, m_s.entries[i].thermalLevel);
            const Node* n = m_s.NodeAt(m_s.entryNodes[i]);
            const int line = n ? n->line : 0;
            const auto f = first.find(key);
            if (f == first.end()) {
                first[key] = line;
                continue;
            }
            At(m_s.entryNodes[i], Part::AttributeValue, "duplicate-entry",
               "scene " + Quote(key.first) + " level " + std::to_string(key.second) +
                   " is given again: dropped, the entry at line " + std::to_string(f->second) + " is used");
        }
    }

    void SceneElements() {
        if (m_s.nodes.empty()) return;
        for (int c : m_s.nodes[0].children) {
            // Only children before the first scene are handled here; those after the run belong to
            // MarkAfter. With no scene at all m_firstScene is -1, which matches no child, and the
            // whole root is covered.
            if (c == m_firstScene) break;
            if (c == m_useNode || c == m_temperatureNode) continue;
            Hint(At(c, Part::Name, "not-read", Element(m_s.nodes[c].name) + " is not read"), c, ElementNames());
        }
        for (int s : m_walkedScenes) {
            const Node* scene = m_s.NodeAt(s);
            if (!scene) continue;
            bool haveDuration = false;
            for (int c : scene->children) {
                const Node& n = m_s.nodes[c];
                // From the first thermal element on, each child is read as an entry and is not
                // this loop's concern.
                if (n.name == ZrVeloSched::kElementThermal) break;
                if (n.name == ZrVeloSched::kElementDuration && !haveDuration) {
                    haveDuration = true;
                    m_durationNodes.push_back(c);
                    // A duration without text counts as 0, the value the loader reads for missing
                    // text.
                    const int d = n.hasText ? ZrVeloSched::AtoiSaturating(n.text.c_str()) : 0;
                    if (!ZrVeloSched::IsWithinDurationLimit(d))
                        At(c, Part::Text, "duration-limit",
                           "duration " + std::to_string(d) + " ms is over " +
                               std::to_string(ZrVeloSched::kMaxDurationMs) +
                               ": the scene's requests are refused unless the host gives a duration of its own");
                    continue;
                }
                const std::string duration = ZrVeloSched::kElementDuration;
                if (n.name == duration) {
                    At(c, Part::Name, "not-read",
                       Element(n.name) + " is not read: only the first " + duration + " of a scene counts");
                    continue;
                }
                Hint(At(c, Part::Name, "not-read",
                        Element(n.name) + " is not read (before the first thermal element only " + duration +
                            " counts)"),
                     c, ElementNames());
            }
            if (scene->attrs.empty()) continue;
            const auto& first = scene->attrs[0];
            // Since attributes count by position, a first attribute that is called enable or holds
            // an on or off word suggests swapped attributes. A scene that is really named "on"
            // would be reported as well.
            if (first.first == ZrVeloSched::kAttributeEnable || ReadsAsOn(first.second) || ReadsAsOff(first.second)) {
                Finding& f = At(s, Part::Attribute, "attribute-order",
                                "the scene's first attribute (" + first.first + "=" + Quote(first.second) +
                                    ") is read as its name: attributes count by order, the name first, the enable "
                                    "flag second");
                const ElementSpan* e = Source(s);
                // The exchange is offered only when the first two attributes are exactly enable
                // and name in that order. In other cases it is not clear which value was meant as
                // which, and the finding stays without a fix.
                if (e && e->attrs.size() > 1 && first.first == ZrVeloSched::kAttributeEnable &&
                    scene->attrs[1].first == ZrVeloSched::kAttributeName) {
                    const Span a = e->attrs[0].whole, b = e->attrs[1].whole;
                    f.suggestion = scene->attrs[1].first + "=" + Quote(scene->attrs[1].second) + " " + first.first +
                                   "=" + Quote(first.second);
                    // Two edits make the swap, each putting one attribute's text over the other's
                    // span. Whatever stands between the two attributes stays as it was.
                    Replace(f, a, m_s.source.valid() ? Bytes(b) : std::string());
                    Replace(f, b, Bytes(a));
                }
                continue;  // its second attribute is the name, not a flag
            }
            if (scene->attrs.size() > 1) EnableFlag(s, "the scene");
        }
    }

    // The bytes of a span, from the attribute values the snapshot holds.
    std::string Bytes(const Span& span) const {
        // The snapshot is searched for the attribute at exactly this span, and its text is rebuilt
        // from the parsed name and value. It therefore comes out with double quotes and without
        // spaces around the equals sign, whatever the file had.
        for (const Node& n : m_s.nodes) {
            const ElementSpan* e = m_s.source.Element(n.source);
            if (!e) continue;
            for (size_t i = 0; i < e->attrs.size() && i < n.attrs.size(); ++i) {
                const AttributeSpan& a = e->attrs[i];
                if (a.whole.begin != span.begin || a.whole.end != span.end) continue;
                const char quote = '"';
                // Different sizes mean that the value holds something like an entity, whose raw
                // form cannot be rebuilt from the parsed value.
                if (a.value.size() != n.attrs[i].second.size()) return std::string();
                return n.attrs[i].first + "=" + quote + n.attrs[i].second + quote;
            }
        }
        return std::string();
    }

    // The second attribute of node read as its enable flag: true when it
    // reads as on to a person and off to the loader, which is reported.
    bool EnableFlag(int node, const char* what) {
        // The node must have at least two attributes; both callers test that before the call.
        const std::string& flag = m_s.nodes[static_cast<size_t>(node)].attrs[1].second;
        // The loader's own value and a clear off word are both deliberate and give no finding. Any
        // other flag is reported and returns true, even a word that reads as neither on nor off.
        if (flag == ZrVeloSched::kEnableTrue || ReadsAsOff(flag)) return false;
        Finding& f = At(node, Part::AttributeValue, "enable-flag",
                        "enable flag " + Quote(flag) + " is not exactly " + Quote(ZrVeloSched::kEnableTrue) + ": " +
                            what + " is disabled",
                        1);
        if (ReadsAsOn(flag)) {
            f.suggestion = ZrVeloSched::kEnableTrue;
            Span span;
            // The attribute count is tested again because SpanOf would otherwise answer with the
            // element's name, and the edit would overwrite that.
            if (SpanOf(node, Part::AttributeValue, 1, &span) && Source(node) && Source(node)->attrs.size() > 1)
                Replace(f, span, ZrVeloSched::kEnableTrue);
        }
        return true;
    }

    // The integer text of node as the loader reads it. negativeIsWrong: a
    // value below 0 means nothing there; unit: the one the value is written in.
    void Number(int node, const std::string& what, bool negativeIsWrong, const std::string& unit) {
        const std::string& text = m_s.nodes[static_cast<size_t>(node)].text;
        const std::string t = Trim(text);
        // Read from the untrimmed text, as the loader does, so that the finding quotes the value
        // really used.
        const int32_t read = ZrVeloSched::AtoiSaturating(text.c_str());
        if (!IsPlainInteger(text)) {
            if (t.empty()) return;  // reported as an element without text
            Finding& f = At(node, Part::Text, "number-text",
                            what + " " + Quote(t) + " is not a whole decimal number: the loader reads it as " +
                                std::to_string(read));
            // The fix needs both a number that can have only one meaning and a span that is
            // exactly the text. If either is missing, the finding still says how the loader reads
            // the value.
            const std::string meant = CertainNumber(t, unit);
            Span span;
            if (!meant.empty() && TextSpan(node, &span)) {
                f.suggestion = meant;
                Replace(f, span, meant);
            }
            return;
        }
        // The range is tested on the digits as text, since the value as read has already been
        // forced into 32 bits. Leading zeros are cut, then a longer string is larger, and strings
        // of equal length compare digit by digit: 2147483648 is out of range, -2147483648 is not.
        const size_t digits = t.find_first_of("0123456789");
        const std::string magnitude = t.substr(digits);
        const std::string limit = t[0] == '-' ? "2147483648" : "2147483647";
        const size_t nonZero = magnitude.find_first_not_of('0');
        const std::string m = nonZero == std::string::npos ? "0" : magnitude.substr(nonZero);
        if (m.size() > limit.size() || (m.size() == limit.size() && m > limit)) {
            At(node, Part::Text, "number-range",
               what + " " + t + " is outside the 32-bit range: the loader reads it as " + std::to_string(read));
            // A value out of range is not also called negative.
            return;
        }
        if (negativeIsWrong && read < 0)
            At(node, Part::Text, "number-negative", what + " " + t + " is negative, which means nothing for it");
    }

    void Numbers() {
        // A switch that reads as off has its own finding.
        if (const Node* n = m_s.NodeAt(m_useNode))
            if (n->hasText && m_s.useSwitch) Number(m_useNode, "use switch", false, "");
        for (int d : m_durationNodes) {
            const Node& n = m_s.nodes[d];
            if (!n.hasText) continue;
            // A negative duration has its own wording, because the library replaces it with the
            // default. The continue keeps Number from reporting the same text again.
            if (IsPlainInteger(n.text) && ZrVeloSched::AtoiSaturating(n.text.c_str()) < 0) {
                At(d, Part::Text, "number-negative",
                   "duration " + Trim(n.text) + " is negative: the library uses " +
                       std::to_string(ZrVeloSched::kDefaultDurationMs) + " ms instead; write 0 for that");
                continue;
            }
            Number(d, "duration", true, "ms");
        }
        for (size_t i = 0; i < m_s.entryNodes.size(); ++i) {
            const Node* thermal = m_s.NodeAt(m_s.entryNodes[i]);
            if (!thermal) continue;
            if (!thermal->attrs.empty() && !IsPlainInteger(thermal->attrs[0].second))
                At(m_s.entryNodes[i], Part::AttributeValue, "number-text",
                   "thermal level " + Quote(thermal->attrs[0].second) +
                       " is not a whole decimal number: the loader reads it as " +
                       std::to_string(ZrVeloSched::AtoiSaturating(thermal->attrs[0].second.c_str())));
            // Only the first of a repeated tag is judged, the one the loader keeps. The name is
            // entered in the set before the text is tested, so a first tag without text still
            // claims it and a later repeat stays unchecked.
            std::set<std::string> seen;
            for (int c : thermal->children) {
                const Node& tag = m_s.nodes[c];
                if (!ZrVeloSched::tagIdMap.count(tag.name) || !seen.insert(tag.name).second || !tag.hasText) continue;
                Number(c, tag.name, IsResourceTag(tag.name), KindOfTag(tag.name).unit);
                // Text that is not a plain integer already has a finding, and comparing the value
                // it happens to be read as would only add noise.
                if (m_platform && IsPlainInteger(tag.text)) Offered(c);
            }
        }
        for (const LoadRecord& e : m_s.events) {
            if (e.kind != LoadEvent::TemperatureLevel) continue;
            const Node* n = m_s.NodeAt(e.node);
            // No unit is passed, so a temperature written with one is reported without a proposed
            // number.
            if (n && n->hasText) Number(e.node, "temperature", false, "");
        }
    }

    // A setting against the steps the device's hardware offers.
    void Offered(int node) {
        const Node& n = m_s.nodes[static_cast<size_t>(node)];
        const Offer* o = m_platform->OfferFor(n.name);
        // A tag for which the platform offers nothing is not judged.
        if (!o) return;
        const int64_t v = ZrVeloSched::AtoiSaturating(n.text.c_str());
        const bool floor = EndsWith(n.name, "_MIN");
        const bool ceiling = EndsWith(n.name, "_MAX");
        // Zero as a minimum asks for nothing, so it is accepted even when the lowest step is
        // higher.
        if (floor && v == 0) return;  // no floor
        const auto human = [&](int64_t x) { return FormatTagValue(n.name, x) + " (" + std::to_string(x) + ")"; };
        const std::string range = human(o->lowest) + " to " + human(o->highest);
        if (v < o->lowest || v > o->highest) {
            std::string why = "outside the hardware's range of " + o->section + ", " + range;
            // The general text gives way to a sharper one in two cases: a minimum above all steps
            // and a maximum below all steps. A maximum above the range keeps the general text.
            if (floor && v > o->highest)
                why = "above the highest step of " + o->section + ", " + human(o->highest) +
                      ": the floor can never be met";
            if (ceiling && v < o->lowest)
                why = "below the lowest step of " + o->section + ", " + human(o->lowest) +
                      ": the ceiling can never be held";
            At(node, Part::Text, "platform-range", n.name + " " + std::to_string(v) + " is " + why);
            return;
        }
        // Both searches need the steps in rising order. An offer without steps is a continuous
        // range, and being inside it is enough.
        if (o->steps.empty() || std::binary_search(o->steps.begin(), o->steps.end(), v)) return;
        // The value lies inside the range and is no step, so the first larger step and the one
        // before it enclose it.
        const auto above = std::upper_bound(o->steps.begin(), o->steps.end(), v);
        Finding& f = At(node, Part::Text, "platform-step",
                        n.name + " " + std::to_string(v) + " is not a step of " + o->section + ": the nearest are " +
                            human(*(above - 1)) + " below and " + human(*above) + " above");
        // The nearer step is suggested, and a tie goes to the lower one. With steps 600 and 900, a
        // value of 700 gives 600, 800 gives 900 and 750 gives 600.
        f.suggestion = std::to_string(*above - v < v - *(above - 1) ? *above : *(above - 1));
    }

    // A setting in the entry's thermal element (the element itself when none).
    int TagNode(const xmlInputInfo& key, int id) const {
        // Leads from an entry of the result back to the text. It takes the first child with this
        // tag id, which is the one used when a tag is repeated, and falls back on the entry's
        // element.
        const int entry = m_s.EntryNode(key);
        const Node* thermal = m_s.NodeAt(entry);
        if (!thermal) return -1;
        for (int c : thermal->children) {
            const auto t = ZrVeloSched::tagIdMap.find(m_s.nodes[c].name);
            if (t != ZrVeloSched::tagIdMap.end() && t->second == id) return c;
        }
        return entry;
    }

    void MinAboveMax() {
        for (const auto& kv : m_s.tree) {
            // Collected before the comparison, because the maximum may stand before or after its
            // minimum in the parameter list.
            std::map<int, int> values;
            for (const auto& p : kv.second.params) values[p.id] = p.value;
            for (const auto& p : kv.second.params) {
                const std::string name = TagNameOrLabel(p.id);
                if (!EndsWith(name, "_MIN")) continue;
                // The partner's name comes from swapping the last four characters, _MIN for _MAX.
                // A minimum whose partner is no known tag, or is not set in this entry, is
                // skipped; equal values are accepted.
                const auto max = ZrVeloSched::tagIdMap.find(name.substr(0, name.size() - 4) + "_MAX");
                if (max == ZrVeloSched::tagIdMap.end() || !values.count(max->second)) continue;
                if (p.value > values[max->second])
                    At(TagNode(kv.first, p.id), Part::Text, "min-above-max",
                       name + " " + std::to_string(p.value) + " is above " + max->first + " " +
                           std::to_string(values[max->second]) + " in " + Quote(kv.first.sceneName) + " level " +
                           std::to_string(kv.first.thermalLevel) + ": the floor is over the ceiling");
            }
        }
    }

    // A hotter level of a scene should ask for no more of a resource than a cooler one.
    void Throttling() {
        // Groups entries by scene name and keeps pointers into the snapshot's tree, which stays
        // unchanged while the checks run. The comparison relies on the tree giving the levels of a
        // scene from cool to hot.
        std::map<std::string, std::vector<const std::pair<const xmlInputInfo, xmlOutputInfo>*>> byName;
        for (const auto& kv : m_s.tree) byName[kv.first.sceneName].push_back(&kv);
        for (const auto& scene : byName) {
            // Kept per tag, so a level that does not set a tag is skipped over. If level 0 sets
            // 1500, level 1 leaves the tag out and level 2 sets 1800, then level 2 is compared
            // with level 0.
            std::map<int, std::pair<int, int>> last;  // tag -> (level, value) of the nearest cooler level with it
            for (const auto* entry : scene.second) {
                for (const auto& p : entry->second.params) {
                    const std::string name = TagNameOrLabel(p.id);
                    if (!IsResourceTag(name)) continue;
                    const auto before = last.find(p.id);
                    if (before != last.end() && p.value > before->second.second)
                        At(TagNode(entry->first, p.id), Part::Text, "throttling-order",
                           name + " " + std::to_string(p.value) + " at level " +
                               std::to_string(entry->first.thermalLevel) + " of " + Quote(scene.first) +
                               " asks for more than " + std::to_string(before->second.second) +
                               " at the cooler level " + std::to_string(before->second.first) +
                               ": throttling should not raise a resource");
                    // Updated after a finding too, so a single rise is reported at the level where
                    // it happens and not again at each hotter one.
                    last[p.id] = {entry->first.thermalLevel, p.value};
                }
            }
        }
    }

    // Looks for entries that no request can reach, in two passes. The first judges scene names,
    // once each, and the second judges entries whose name holds a family word, since another
    // member of the family may answer in their place.
    void Reachability() {
        std::set<std::string> names;
        for (const auto& kv : m_s.tree) names.insert(kv.first.sceneName);
        const std::string thirdParty = ZrVeloSched::kThirdPartyAppScene;
        // An empty application name leaves just the prefix shared by the keys of third-party
        // applications.
        const std::string prefix = ZrVeloSched::ThirdPartyKey("");
        for (const std::string& name : names) {
            const int scene = SceneNode(name);
            sceneMode id = VELO_MODE_OPEN_CAMERA;
            // A name the library knows is reported only if its id is a basic scene, the bare
            // third-party scene or the count value; other known names can be requested. Either way
            // the name is settled, and the spelling checks below are skipped.
            if (ZrVeloSched::FindSceneByName(name, &id)) {
                if (ZrVeloSched::IsBasicScene(id))
                    At(scene, Part::AttributeValue, "unreachable",
                       Quote(name) +
                           " is a basic scene, served by fixed boost events: no camera scene requests "
                           "this name, so the entry is never used (unless a developer forces it through "
                           "the debug scene property)");
                else if (id == VELO_MODE_THIRD_PARTY_APP)
                    At(scene, Part::AttributeValue, "unreachable",
                       Quote(thirdParty) + " is never looked up: third-party requests look up " +
                           Quote(prefix + "<application name>") + ", so the entry is never used");
                else if (id == VELO_MODE_COUNT)
                    At(scene, Part::AttributeValue, "unreachable",
                       Quote(name) + " names no camera scene, so the entry is never used");
                continue;
            }
            // The part after the prefix is an application's name, which cannot be checked from
            // here.
            if (name.compare(0, prefix.size(), prefix) == 0) continue;
            if (ZrVeloSched::InSceneFamily(name)) continue;
            const std::string near = Nearest(name, ConfiguredSceneNames());
            Finding& f = At(scene, Part::AttributeValue, "unreachable",
                            Quote(name) + ": no camera scene requests this name, so the entry is never used" +
                                (near.empty() ? std::string(" (only a developer's debug scene property reaches it)")
                                              : std::string()));
            f.suggestion = near;
            const std::string only = UniqueNearest(name, ConfiguredSceneNames());
            Span span;
            const ElementSpan* e = Source(scene);
            // The raw value must be as long as the parsed name, which excludes entities, and there
            // must be an attribute, or SpanOf would return the element's name.
            if (!only.empty() && e && !e->attrs.empty() && e->attrs[0].value.size() == name.size() &&
                SpanOf(scene, Part::AttributeValue, 0, &span))
                Replace(f, span, only);
        }
        for (const auto& kv : m_s.tree) {
            const char* word = FamilyWord(kv.first.sceneName);
            if (!word) continue;
            const auto row = m_s.answers.find(kv.first.sceneName);
            // The table of answers covers levels 0 to kLevels - 1. Entries at other levels have no
            // answer to compare with.
            if (row == m_s.answers.end() || kv.first.thermalLevel < 0 || kv.first.thermalLevel >= kLevels) continue;
            const Answer& a = row->second[static_cast<size_t>(kv.first.thermalLevel)];
            // An answer holds a level and a value but is not compared by name, so the entry counts
            // as used when both agree. A family member with identical settings is therefore not
            // reported as hiding it, as the outcome is the same.
            if (a.found && a.level == kv.first.thermalLevel && SameValue(a.value, kv.second)) continue;
            std::string by;
            // Searches for the entry behind the answer: same level, a different but matching name,
            // and the same value. If none is found, the text speaks of another entry.
            for (const auto& other : m_s.tree)
                if (other.first.thermalLevel == a.level && other.first.sceneName != kv.first.sceneName &&
                    ZrVeloSched::SceneNamesMatch(other.first.sceneName, kv.first.sceneName) &&
                    SameValue(other.second, a.value)) {
                    by = other.first.sceneName;
                    break;
                }
            At(m_s.EntryNode(kv.first), Part::AttributeValue, "hidden-by-family",
               Quote(kv.first.sceneName) + " level " + std::to_string(kv.first.thermalLevel) +
                   " is never used: names containing \"" + word + "\" stand for one another and " +
                   (by.empty() ? std::string("another entry") : Quote(by)) + " comes first");
        }
    }

    void DefaultCoverage() {
        // A level is covered by a default entry at that level or below, so one default entry at
        // level 0 would cover them all, provided it is usable.
        const std::vector<int> missing = LevelsWithoutDefault(m_s);
        if (missing.empty()) return;
        const int scene = SceneNode(DefaultSceneName());
        // Without an entry for the default scene there is no element to point at, and the finding
        // goes to the file as a whole.
        if (scene < 0) {
            Add(0, "default-coverage",
                "no usable " + DefaultSceneName() + " entry at or below level(s) " + JoinNumbers(missing) +
                    ": a scene without its own entry at such a level is refused");
            return;
        }
        At(scene, Part::AttributeValue, "default-coverage",
           "no usable " + DefaultSceneName() + " entry at or below level(s) " + JoinNumbers(missing) +
               ": a scene without its own entry at such a level is refused");
    }

    // The scene element of a name's first entry, or -1.
    int SceneNode(const std::string& name) const {
        // Entries hang on thermal elements, so the scene is the parent of the first entry with
        // this name. Dropped repeats are in the list too, but the first match ends the search.
        for (size_t i = 0; i < m_s.entries.size() && i < m_s.entryNodes.size(); ++i) {
            if (m_s.entries[i].sceneName != name) continue;
            const Node* n = m_s.NodeAt(m_s.entryNodes[i]);
            return n ? n->parent : -1;
        }
        return -1;
    }

    // Held by reference: findings are made from it and it is never changed.
    const Snapshot& m_s;
    const Platform* m_platform;
    // Shared by all checks, and not in order until Sorted has run.
    std::vector<Finding> m_found;
    // Set at the start of Run; -1 means that the root has no such child.
    int m_useNode = -1, m_temperatureNode = -1, m_firstScene = -1;
    // Filled by Events and read by SceneElements.
    std::set<int> m_walkedScenes;
    // The duration element that counts for each walked scene, filled by SceneElements and read by
    // Numbers.
    std::vector<int> m_durationNodes;
};

}  // namespace

// The endings must stand at the end of the name, while _FREQ may stand anywhere in it. These tags
// are the ones for which a negative value is wrong and for which a hotter level should not ask for
// more.
bool IsResourceTag(const std::string& tag) {
    return EndsWith(tag, "_MIN") || EndsWith(tag, "_MAX") || EndsWith(tag, "_CUR") ||
           tag.find("_FREQ") != std::string::npos;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Text made of blanks alone becomes empty; without this return the substr below would start
    // beyond the end and throw.
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Gives the plain number a text must have meant, or an empty string when there is doubt or nothing
// to correct. "60 ms" with unit "ms" gives "60", "1,800,000" gives "1800000", and "1.5" gives
// nothing because a point is not accepted as a separator.
std::string CertainNumber(const std::string& text, const std::string& unit) {
    std::string t = Trim(text);
    // The unit is cut only when something stands before it, and it must match in case.
    if (!unit.empty() && t.size() > unit.size() && t.compare(t.size() - unit.size(), unit.size(), unit) == 0)
        t = Trim(t.substr(0, t.size() - unit.size()));
    const size_t sign = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    std::string digits = t.substr(0, sign);
    // Groups of three after the first, one separator throughout.
    char separator = 0;
    // Group counts the digits since the last separator, and groups counts the separators seen.
    size_t group = 0, groups = 0;
    for (size_t i = sign; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++group;
            continue;
        }
        // A separator must be the same throughout, follow at least one digit, and close a group of
        // three, or of one to three for the first. So "1200,000" fails at the comma with a first
        // group of four.
        if (!std::strchr(",_' ", c) || (separator && c != separator) || group == 0 || (groups && group != 3) ||
            (!groups && group > 3))
            return std::string();
        separator = c;
        ++groups;
        group = 0;
    }
    // The last group has no separator to close it and is tested here: "12,34" ends with two digits
    // and is refused, as is a text with no digits.
    if (digits.size() == sign || (groups && group != 3)) return std::string();
    // A text that is already plain gives an empty result, so no edit is proposed that would change
    // nothing.
    return IsPlainInteger(digits) && digits != Trim(text) ? digits : std::string();
}

void SortFindings(std::vector<Finding>* findings) {
    // Errors come first because the enumeration declares them first. The sort is stable, so
    // findings at the same place keep the order in which the checks made them.
    std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
        if (a.severity != b.severity) return a.severity < b.severity;
        if (a.line != b.line) return a.line < b.line;
        return a.column < b.column;
    });
}

void Place(const Snapshot& s, size_t offset, size_t length, Finding* f) {
    f->offset = offset;
    f->length = length;
    // Replaces the line as well as the column, so a text that starts below its element's tag is
    // reported on its own line. The end position is the one just after the last byte.
    s.source.Position(offset, &f->line, &f->column);
    s.source.Position(offset + length, &f->endLine, &f->endColumn);
}

// One optional sign and then digits only, with blanks around them allowed. A lone sign or an empty
// text is refused, and the size is not limited, so a caller that needs 32 bits must test the range
// itself, as Number does.
bool IsPlainInteger(const std::string& text) {
    const std::string t = Trim(text);
    const size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    return i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
}

// The platform may be null. The findings are returned by value and stay usable after the temporary
// Checks object is gone.
std::vector<Finding> CheckSnapshot(const Snapshot& snapshot, const Platform* platform) {
    return Checks(snapshot, platform).Run();
}

}  // namespace camsched_tools
