/*
 * Checks a configuration file by loading it through the library's own loader and explaining what
 * the loader made of it. RunCheck sets up a temporary device root, and a Recorder listens during
 * the load and copies the upper levels of the document and the events with their lines. Checker
 * then joins those copies with the tables the loader filled, prints what is in force and hands its
 * findings to a Report. The Report sorts them by line, prints them and gives the exit status. The
 * copies matter because the elements the events point at belong to the loader's document.
 */
#include "check.h"

#include <CamCipher.h>
#include <android/log.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config_io.h"
#include "log_sink.h"
#include "schedVeloParam.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using tinyxml2::XMLElement;
using ZrVeloSched::LoadEvent;
using ZrVeloSched::schedVeloParam;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

// The highest level a request is tried with here. Several messages write the range 0-7 out as
// text, so they must change along with this number.
constexpr int kMaxLevel = 7;
constexpr int kMaxDurationMs = 10000;
const char kDefaultScene[] = "defaultSceneModeHint";
const char kThirdPartyPrefix[] = "thirdPartyApp::";
// Scene names that contain the same one of these words can answer for one another in a lookup,
// which Reachability tests for.
const char* const kLooseWords[] = {"vantoa", "pelmira"};

// The part of the document the walk runs over: the root, its children and
// their children, copied while the loader still holds the document.
struct Node {
    std::string name;
    int line = 0;
    // Parents and children are indexes into the node list, not pointers, because the list moves
    // its nodes as it grows. The root has the parent -1.
    int parent = -1;
    std::vector<int> children;
    bool hasText = false;
    std::string text;
    // Kept in document order, since the loader takes attributes by position: the first of a scene
    // is its name, the second its enable flag.
    std::vector<std::pair<std::string, std::string>> attrs;
};

struct Event {
    LoadEvent kind;
    int line = 0;
    std::string name;
    int node = -1;   // index in the snapshot, when the element is in it
    int scene = -1;  // the root child the element lies in
    int earlierLine = 0;
};

class Recorder : public ZrVeloSched::schedVeloLoadListener {
public:
    void OnLoadEvent(LoadEvent kind, const XMLElement* e) override {
        if (!e) return;
        // The first event with an element triggers the copy, while the document is complete and
        // alive. A load without such an event leaves nodes empty, which the Checker's methods test
        // for.
        if (nodes.empty()) Snapshot(e->GetDocument()->FirstChildElement());
        Event ev;
        ev.kind = kind;
        ev.line = e->GetLineNum();
        ev.name = e->Value();
        // Elements deeper than the root's grandchildren, such as the settings inside a thermal
        // element, are not in the index and keep node -1.
        const auto found = m_index.find(e);
        if (found != m_index.end()) ev.node = found->second;
        // Climbs from the element until its parent is the root, which gives the root child it lies
        // in. For the root itself no step matches and scene stays -1.
        for (const tinyxml2::XMLNode* p = e; p && p->Parent(); p = p->Parent()) {
            const auto up = m_index.find(p->ToElement());
            if (p->Parent()->ToElement() == m_root && up != m_index.end()) {
                ev.scene = up->second;
                break;
            }
        }
        // Steps back to the first sibling of the same name, the one the messages refer to. Without
        // such a sibling the line stays 0 and the message leaves it out.
        if (kind == LoadEvent::DuplicateTag || kind == LoadEvent::DuplicateLevel) {
            const XMLElement* first = e->PreviousSiblingElement(e->Value());
            while (first && first->PreviousSiblingElement(e->Value())) first = first->PreviousSiblingElement(e->Value());
            if (first) ev.earlierLine = first->GetLineNum();
        }
        events.push_back(ev);
    }

    std::vector<Node> nodes;  // [0] is the root
    std::vector<Event> events;

private:
    // The parent has to be added before its children, because its index is used to link them.
    int Add(const XMLElement* e, int parent) {
        Node n;
        n.name = e->Value();
        n.line = e->GetLineNum();
        n.parent = parent;
        if (const char* t = e->GetText()) {
            n.hasText = true;
            n.text = t;
        }
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) n.attrs.emplace_back(a->Name(), a->Value());
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(n);
        // Linked through the index after push_back, since growing the vector would invalidate a
        // reference taken earlier.
        if (parent >= 0) nodes[parent].children.push_back(index);
        m_index[e] = index;
        return index;
    }

    void Snapshot(const XMLElement* root) {
        if (!root) return;
        m_root = root;
        Add(root, -1);
        for (const XMLElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const int ci = Add(c, 0);
            for (const XMLElement* g = c->FirstChildElement(); g; g = g->NextSiblingElement()) Add(g, ci);
        }
    }

    const XMLElement* m_root = nullptr;
    // The keys are element addresses, used for comparing and not followed. They mean something
    // only while the loader's document exists.
    std::map<const void*, int> m_index;
};

struct Diagnostic {
    // 0 stands for a finding about the file as a whole. It sorts first and is printed without a
    // line number.
    int line;
    bool error;
    std::string text;
};

class Report {
public:
    void Warn(int line, const std::string& text) { m_diags.push_back({line, false, text}); }
    void Error(int line, const std::string& text) { m_diags.push_back({line, true, text}); }

    int Print(const std::string& file) {
        // The sort is stable, so findings on one line keep the order they were reported in. It
        // must run before unique, which compares neighbours only.
        std::stable_sort(m_diags.begin(), m_diags.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        // The same fault reported by several events is shown once.
        m_diags.erase(std::unique(m_diags.begin(), m_diags.end(),
                                  [](const Diagnostic& a, const Diagnostic& b) {
                                      return a.line == b.line && a.error == b.error && a.text == b.text;
                                  }),
                      m_diags.end());
        int errors = 0, warnings = 0;
        if (!m_diags.empty()) std::printf("\n");
        for (const Diagnostic& d : m_diags) {
            const std::string where = d.line > 0 ? file + ":" + std::to_string(d.line) : file;
            std::printf("%s: %s: %s\n", where.c_str(), d.error ? "error" : "warning", d.text.c_str());
            (d.error ? errors : warnings)++;
        }
        std::printf("\n%d error(s), %d warning(s)\n", errors, warnings);
        // Warnings do not change the status: a file with warnings alone still gives 0.
        return errors ? 1 : 0;
    }

private:
    std::vector<Diagnostic> m_diags;
};

// What the loader logged: shown with --verbose, its error lines explain a
// load that failed.
struct LoadLog {
    bool capture = true;
    bool verbose = false;
    std::vector<std::string> errors;
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }
std::string Element(const std::string& name) { return "<" + name + ">"; }

// Text made of blanks alone gives an empty string. Past that test at least one other character
// exists, so the search from the end cannot fail.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Blanks around the number and one sign are allowed, so " -3 " passes, while "+", "" and "3a" do
// not. The size of the number is not looked at.
bool IsPlainInteger(const std::string& s) {
    const std::string t = Trim(s);
    size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    return i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
}

std::string Join(const std::vector<int>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? ", " : "") + std::to_string(lines[i]);
    return s;
}

std::string Settings(schedVeloParam* param, const xmlOutputInfo& out) {
    std::string s;
    for (const auto& p : out.params) {
        int id = p.id;
        std::string name = param->GetParamStrByID(id);
        // An id without a name is still printed by its number, so no loaded setting drops out of
        // the listing.
        if (name.empty()) name = "tag " + std::to_string(id);
        s += (s.empty() ? "" : " ") + name + "=" + std::to_string(p.value);
    }
    return s.empty() ? "(no settings)" : s;
}

// Asks the loaded tree what it answers for a name at a level, the way the
// service does. False when nothing answered.
bool Lookup(schedVeloParam* param, const std::string& name, int level, xmlOutputInfo* out, int* answered) {
    // A local copy, because the lookup writes the level that answered back into the key. A request
    // at level 5 served by the level 3 entry leaves 3 in it.
    xmlInputInfo key{name, level};
    *out = xmlOutputInfo{false, INT_MIN, false, {}};
    param->GetParamFromParameterTree(key, out);
    *answered = key.thermalLevel;
    // out starts with values that mean untouched, INT_MIN for the duration among them. One changed
    // field is enough to count as an answer, so a disabled entry with a duration is found too.
    return out->durationMs != INT_MIN || out->enable || !out->params.empty();
}

// Settings are compared position by position, so the same settings in another order count as
// different.
bool SameValue(const xmlOutputInfo& a, const xmlOutputInfo& b) {
    if (a.enable != b.enable || a.durationMs != b.durationMs || a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].id != b.params[i].id || a.params[i].value != b.params[i].value) return false;
    return true;
}

// Gives the first word of the list the name contains, or null. Reachability uses that word to look
// for the entry that answered instead.
const char* LooseWord(const std::string& name) {
    for (const char* w : kLooseWords)
        if (name.find(w) != std::string::npos) return w;
    return nullptr;
}

// Catches wrong letter case and nothing else: "velo_tag_gpu_min" leads to the upper case name, a
// misspelt one gives no hint.
std::string Suggest(const std::string& name) {
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for a negative char, such
    // as a byte of UTF-8 text.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& tag : ZrVeloSched::tagIdMap)
        if (tag.first == upper) return " (did you mean " + tag.first + "?)";
    return std::string();
}

// Works after a successful load. It holds references and pointers to the recorder, the loaded
// parameters and the report, so all three must outlive it.
class Checker {
public:
    Checker(const Recorder& rec, schedVeloParam* param, Report* report)
        : m_rec(rec), m_nodes(rec.nodes), m_param(param), m_report(report) {}

    // The order carries data: IndexRoot finds the entries and root elements the rest uses,
    // PrintScenes notes the scene lines for Reachability and DefaultCoverage, and EventFacts
    // collects the scenes SceneElementFacts goes through.
    void Run() {
        IndexRoot();
        PrintUseSwitch();
        PrintTemperatureTable();
        PrintScenes();
        WalkFacts();
        EventFacts();
        Duplicates();
        SceneElementFacts();
        Reachability();
        DefaultCoverage();
    }

private:
    // Gives null for -1 and for any index outside the list, so callers can pass an event's node
    // unchecked.
    const Node* NodeAt(int i) const { return i >= 0 && i < static_cast<int>(m_nodes.size()) ? &m_nodes[i] : nullptr; }

    int FirstRootChild(const std::string& name) const {
        if (m_nodes.empty()) return -1;
        for (int c : m_nodes[0].children)
            if (m_nodes[c].name == name) return c;
        return -1;
    }

    // Unlike NodeAt this does not test the index, so node must be a valid one.
    int FirstChild(int node, const std::string& name) const {
        for (int c : m_nodes[node].children)
            if (m_nodes[c].name == name) return c;
        return -1;
    }

    // Root children named "scence" after position pos of the root's children.
    std::vector<int> LaterScenes(int rootChild, bool inclusive) const {
        std::vector<int> lines;
        if (m_nodes.empty()) return lines;
        const auto& kids = m_nodes[0].children;
        // An index that is not a child of the root, -1 included, gives an empty list.
        auto it = std::find(kids.begin(), kids.end(), rootChild);
        if (it == kids.end()) return lines;
        if (!inclusive) ++it;
        for (; it != kids.end(); ++it)
            if (m_nodes[*it].name == "scence") lines.push_back(m_nodes[*it].line);
        return lines;
    }

    void IndexRoot() {
        // Entry i here belongs to item i of VeloParamInfos. EntryLine and Duplicates pair the two
        // by position to give a loaded entry its line.
        for (const Event& e : m_rec.events)
            if (e.kind == LoadEvent::SceneEntry) m_entries.push_back(e);
        m_useNode = FirstRootChild("usecamerapowerconfig");
        m_temperatureNode = FirstRootChild("temperature");
        m_firstScene = FirstRootChild("scence");
    }

    void PrintUseSwitch() {
        const bool on = m_param->IsUseXMLParam();
        std::printf("use switch: %s\n", on ? "1 (configured settings on)" : "off (the host is told not to use them)");
        const Node* n = NodeAt(m_useNode);
        // "0" is a plain way to turn the switch off and passes quietly. Other text that leaves it
        // off, such as "true", is pointed out.
        if (!on && n && n->hasText && Trim(n->text) != "0")
            m_report->Warn(n->line, "use switch " + Quote(Trim(n->text)) + " is not 1: the switch is off");
    }

    // Leaves early when the element is absent, when nothing was accepted from it, and when the
    // table is disabled. The checks on single temperatures below therefore run for a table that is
    // in use.
    void PrintTemperatureTable() {
        const auto& map = m_param->TemperatureLevelMap();
        const Node* t = NodeAt(m_temperatureNode);
        if (!t) {
            std::printf("temperature table: none\n");
            m_report->Warn(0, "no <temperature> element: every level comes from the built-in table");
            return;
        }
        if (m_param->TemperatureParamInfos().empty()) {
            std::printf("temperature table: none\n");
            return;  // the rejection itself is reported with its event
        }
        const bool on = m_param->IsTemperatureEnabled();
        std::printf("temperature table (line %d): %s, %zu value(s)\n", t->line, on ? "enabled" : "disabled",
                    map.size());
        for (const auto& kv : map) std::printf("  temperature %d -> level %d\n", kv.first, kv.second);
        if (!on) {
            m_report->Warn(t->line, "the temperature table is disabled (its second attribute is not exactly "
                                    "\"true\"): every level comes from the built-in table");
            return;
        }
        if (map.find(0) == map.end())
            m_report->Warn(t->line, "temperature 0 has no level: without a debug temperature every request "
                                    "logs an error and uses level 0 of the built-in table");
        // Level elements by temperature, for pointing at the ones behind a finding.
        std::set<int> dropped;
        // Dropped level elements are remembered by line, and the loop below passes over level
        // events on those lines so that they do not count as given.
        for (const Event& e : m_rec.events)
            if (e.kind == LoadEvent::DuplicateLevel) dropped.insert(e.line);
        std::map<int, std::vector<std::pair<int, int>>> byTemperature;  // temperature -> (line, level)
        for (const Event& e : m_rec.events) {
            if (e.kind != LoadEvent::TemperatureLevel) continue;
            if (e.name.size() > 18 && !IsPlainInteger(e.name.substr(18)))
                m_report->Warn(e.line, "level element " + Element(e.name) + ": the level is read from the name's "
                               "19th character on (" + Quote(e.name.substr(18)) + "), which is not a number");
            const Node* n = NodeAt(e.node);
            if (!n || !n->hasText || dropped.count(e.line)) continue;
            // The size test keeps the offset inside the name. With exactly 18 characters the
            // pointer stands on the terminating zero, and atoi reads 0.
            const int level = e.name.size() >= 18 ? std::atoi(e.name.c_str() + 18) : 0;
            byTemperature[std::atoi(n->text.c_str())].emplace_back(e.line, level);
        }
        for (const auto& kv : map) {
            // A temperature without a matching level element gets an empty list here, and the
            // loops that follow then do nothing.
            const auto& given = byTemperature[kv.first];
            std::vector<int> lines;
            for (const auto& g : given) lines.push_back(g.first);
            for (const auto& g : given) {
                // With temperature 40 given for levels 2 and 4, the loaded map holds 2 and the
                // element for level 4 gets this warning. The two warnings after it go to the
                // element whose level won.
                if (given.size() > 1 && g.second != kv.second)
                    m_report->Warn(g.first, "temperature " + std::to_string(kv.first) + " is given for several levels "
                                   "(line " + Join(lines) + "): it maps to level " + std::to_string(kv.second) +
                                   ", the lowest, never to level " + std::to_string(g.second));
                if (g.second == kv.second && kv.second > kMaxLevel)
                    m_report->Warn(g.first, "temperature " + std::to_string(kv.first) + " maps to level " +
                                   std::to_string(kv.second) + ": requests at this temperature are refused "
                                   "(levels go up to 7)");
                if (g.second == kv.second && kv.second < 0)
                    m_report->Warn(g.first, "temperature " + std::to_string(kv.first) + " maps to level " +
                                   std::to_string(kv.second) + ": no entry has a level below 0");
            }
        }
    }

    // Takes the first entry with this name and level, which is the one in use when the file gives
    // it twice. Without a match both lines are 0.
    int EntryLine(const xmlInputInfo& key, int* sceneLine) const {
        const auto& infos = m_param->VeloParamInfos();
        for (size_t i = 0; i < infos.size() && i < m_entries.size(); ++i) {
            if (infos[i].sceneName == key.sceneName && infos[i].thermalLevel == key.thermalLevel) {
                const Node* s = NodeAt(m_entries[i].scene);
                *sceneLine = s ? s->line : 0;
                return m_entries[i].line;
            }
        }
        *sceneLine = 0;
        return 0;
    }

    // Relies on the tree keeping the entries of one scene next to each other, so that a change of
    // name marks the start of the next scene.
    void PrintScenes() {
        const auto& tree = m_param->ParamTree();
        std::set<std::string> names;
        for (const auto& kv : tree) names.insert(kv.first.sceneName);
        std::printf("scenes: %zu name(s), %zu entr%s\n", names.size(), tree.size(), tree.size() == 1 ? "y" : "ies");
        std::string current;
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            const xmlInputInfo& key = it->first;
            const xmlOutputInfo& value = it->second;
            int sceneLine = 0;
            const int line = EntryLine(key, &sceneLine);
            // The test for the first entry covers a scene with an empty name, which would
            // otherwise equal the initial value of current and get no heading.
            if (key.sceneName != current || it == tree.begin()) {
                // The answers of a scene are printed when the next one begins, so the last scene
                // needs its own call after the loop.
                if (!current.empty()) PrintAnswers(current);
                current = key.sceneName;
                m_sceneLine[current] = sceneLine;
                std::printf("  %s (line %d): duration %d ms, %s\n", current.c_str(), sceneLine, value.durationMs,
                            value.enable ? "enabled" : "disabled");
                // The first entry's duration and flag stand in the heading. The level lines below
                // mention them only where they differ.
                m_header = value;
            }
            std::string extra;
            if (value.durationMs != m_header.durationMs) extra += ", duration " + std::to_string(value.durationMs) + " ms";
            if (value.enable != m_header.enable) extra += value.enable ? ", enabled" : ", disabled";
            std::printf("    level %d (line %d%s): %s\n", key.thermalLevel, line, extra.c_str(),
                        Settings(m_param, value).c_str());
        }
        if (!current.empty()) PrintAnswers(current);
    }

    // Which entry answers a request for the name at each level 0-7.
    void PrintAnswers(const std::string& name) {
        std::string s;
        for (int level = 0; level <= kMaxLevel; ++level) {
            xmlOutputInfo out;
            int answered = 0;
            const bool found = Lookup(m_param, name, level, &out, &answered);
            // "3:2" says that a request at level 3 is answered by the level 2 entry, and "3:-"
            // that nothing answers it.
            s += " " + std::to_string(level) + ":" + (found ? std::to_string(answered) : "-");
        }
        std::printf("    requests at levels 0-7 use level%s\n", s.c_str());
    }

    // Finds where the loader stopped reading scenes and what was lost by it. A stop after the last
    // scene element is the normal end and is no error. A stop before or inside a scene is one,
    // because the entries behind it are silently missing from the tree.
    void WalkFacts() {
        const Event* stop = nullptr;
        // The first stopping event decides, whichever of the three kinds it is.
        for (const Event& e : m_rec.events) {
            if (e.kind == LoadEvent::SceneWalkStopped || e.kind == LoadEvent::MissingAttribute ||
                e.kind == LoadEvent::ThermalWithoutChild) {
                stop = &e;
                break;
            }
        }
        if (!stop) {
            std::printf("scene walk: runs to the last element of the root\n");
            return;
        }
        const Node* at = NodeAt(stop->node);
        if (stop->kind == LoadEvent::SceneWalkStopped) {
            // Counted from the stopping element itself, because it may be a scene that was not
            // loaded either.
            const std::vector<int> lost = LaterScenes(stop->node, true);
            if (lost.empty()) {
                std::printf("scene walk: ends at %s (line %d), after the last scene element\n",
                            Element(stop->name).c_str(), stop->line);
                // The stopping element is included here since no finding has named it yet. After
                // the error below it is left out.
                MarkAfter(stop->node, true);
                return;
            }
            std::string why;
            if (at) {
                const bool thermal = FirstChild(stop->node, "thermal") >= 0;
                const bool duration = FirstChild(stop->node, "VELO_TAG_DURATION") >= 0;
                why = !thermal && !duration ? "neither a \"thermal\" nor a \"VELO_TAG_DURATION\" child"
                      : !thermal           ? "no \"thermal\" child"
                                           : "no \"VELO_TAG_DURATION\" child";
            }
            std::printf("scene walk: stops at %s (line %d)\n", Element(stop->name).c_str(), stop->line);
            m_report->Error(stop->line, "the scene walk stops at " + Element(stop->name) + ": it has " + why +
                            "; " + std::to_string(lost.size()) + " scene element(s) from here on are not loaded "
                            "(line " + Join(lost) + ")");
            MarkAfter(stop->node, false);
            return;
        }
        // The walk stopped inside a scene: the rest of it and every later scene are lost.
        std::vector<int> restOfScene;
        if (at && at->parent >= 0) {
            const auto& kids = m_nodes[at->parent].children;
            auto it = std::find(kids.begin(), kids.end(), stop->node);
            if (it != kids.end())
                for (++it; it != kids.end(); ++it) restOfScene.push_back(m_nodes[*it].line);
        }
        // The scene the walk stopped in is not counted among the later ones: the remark about the
        // rest of the scene speaks for it.
        const std::vector<int> lost = LaterScenes(stop->scene, false);
        std::string tail = "the walk stops";
        if (!restOfScene.empty()) tail += "; " + std::to_string(restOfScene.size()) + " later element(s) of this scene are not read (line " + Join(restOfScene) + ")";
        if (!lost.empty()) tail += "; " + std::to_string(lost.size()) + " later scene element(s) are not loaded (line " + Join(lost) + ")";
        std::string what;
        if (stop->kind == LoadEvent::MissingAttribute) {
            // The same event is raised for a scene and for a thermal element, and the attributes
            // of the enclosing scene tell which of the two it was.
            const Node* scene = NodeAt(stop->scene);
            if (scene && scene->attrs.empty())
                what = "the scene element has no attribute (its first attribute is the scene name)";
            else
                what = Element(stop->name) + " has no attribute (the first attribute of a thermal element is its level)";
            if (stop->name == "VELO_TAG_DURATION")
                what += "; it stands after the first thermal element, so it is read as one (put VELO_TAG_DURATION first)";
        } else {
            // The level is quoted as written in the first attribute, without reading it as a
            // number.
            std::string level = at && !at->attrs.empty() ? " level " + at->attrs[0].second : "";
            what = Element(stop->name) + level + " has no settings: the entry is dropped";
        }
        std::printf("scene walk: stops at %s (line %d)\n", Element(stop->name).c_str(), stop->line);
        m_report->Error(stop->line, what + "; " + tail);
        MarkAfter(stop->scene, false);
    }

    // Root children from the stop on that nothing reads.
    void MarkAfter(int rootChild, bool inclusive) {
        if (m_nodes.empty()) return;
        // EventFacts has a warning of its own for these elements, so they are left out here rather
        // than reported twice.
        std::set<int> siblingsOfTemperature;
        for (const Event& e : m_rec.events)
            if (e.kind == LoadEvent::TemperatureSibling) siblingsOfTemperature.insert(e.node);
        const auto& kids = m_nodes[0].children;
        auto it = std::find(kids.begin(), kids.end(), rootChild);
        if (it == kids.end()) return;
        if (!inclusive) ++it;
        for (; it != kids.end(); ++it) {
            const int c = *it;
            // Scene elements are skipped because WalkFacts already lists the lost ones in its
            // error.
            if (c == m_useNode || c == m_temperatureNode || siblingsOfTemperature.count(c) ||
                m_nodes[c].name == "scence")
                continue;
            m_report->Warn(m_nodes[c].line, Element(m_nodes[c].name) + " is not read (it follows the scene run)");
        }
    }

    // Translates the events that stand for one finding each into warnings. It also notes the
    // scenes that produced an entry, which SceneElementFacts needs afterwards.
    void EventFacts() {
        for (const Event& e : m_rec.events) {
            switch (e.kind) {
                case LoadEvent::UnknownTag:
                    m_report->Warn(e.line, Element(e.name) + " is not a tag name: skipped" + Suggest(e.name));
                    break;
                case LoadEvent::DuplicateTag:
                    m_report->Warn(e.line, Element(e.name) + " appears again in this thermal element: dropped, the first" +
                                   (e.earlierLine ? " (line " + std::to_string(e.earlierLine) + ")" : std::string()) +
                                   " is used");
                    break;
                case LoadEvent::DuplicateLevel:
                    m_report->Warn(e.line, "level element " + Element(e.name) + " repeats a level given before" +
                                   (e.earlierLine ? " (line " + std::to_string(e.earlierLine) + ")" : std::string()) +
                                   ": its temperature is dropped");
                    break;
                case LoadEvent::TemperatureRejected:
                    m_report->Warn(e.line, "the temperature element has no attribute or no level element: the file "
                                           "gives no temperature table");
                    break;
                case LoadEvent::TemperatureSibling:
                    m_report->Warn(e.line, Element(e.name) + " follows <temperature>: it adds an empty temperature "
                                   "entry and nothing of it is read");
                    break;
                case LoadEvent::MissingText:
                    m_report->Warn(e.line, Element(e.name) + " has no text: read as 0");
                    break;
                case LoadEvent::NoEnableAttribute:
                    // The event is shared by the temperature element and the scenes, so the
                    // element's name chooses the wording.
                    m_report->Warn(e.line, e.name == "temperature"
                        ? std::string("the temperature element has no second attribute: the table is disabled")
                        : "the scene element has no second attribute: the scene is disabled (the second attribute is "
                          "the enable flag)");
                    break;
                case LoadEvent::ShortLevelName:
                    m_report->Warn(e.line, "level element " + Element(e.name) + " has a name shorter than 18 "
                                   "characters: read as level 0");
                    break;
                case LoadEvent::SceneEntry: {
                    const Node* n = NodeAt(e.node);
                    if (e.name != "thermal")
                        m_report->Warn(e.line, Element(e.name) + " is read as a thermal element (every element after "
                                       "the first \"thermal\" of a scene is)");
                    if (n && !n->attrs.empty()) {
                        const std::string& level = n->attrs[0].second;
                        if (!IsPlainInteger(level))
                            m_report->Warn(e.line, "thermal level " + Quote(level) + " is not a number");
                        const int l = std::atoi(level.c_str());
                        // The range is tested for real numbers only. For other text atoi would
                        // judge a leading part or 0, and the warning above has already covered it.
                        if (IsPlainInteger(level) && (l < 0 || l > kMaxLevel))
                            m_report->Warn(e.line, "thermal level " + std::to_string(l) +
                                           " is outside 0-7: no request looks it up");
                    }
                    // Each entry reports its scene, and the set keeps a scene with several levels
                    // from being gone through more than once.
                    m_walkedScenes.insert(e.scene);
                    break;
                }
                // Stopping events belong to WalkFacts and the level elements to
                // PrintTemperatureTable, so they pass here without a word.
                default:
                    break;
            }
        }
    }

    void Duplicates() {
        const auto& infos = m_param->VeloParamInfos();
        std::map<std::pair<std::string, int>, int> first;
        for (size_t i = 0; i < infos.size() && i < m_entries.size(); ++i) {
            const auto key = std::make_pair(infos[i].sceneName, infos[i].thermalLevel);
            const auto f = first.find(key);
            if (f == first.end()) {
                // Only the first line is stored, so a third copy of an entry also points to the
                // first and not to the second.
                first[key] = m_entries[i].line;
                continue;
            }
            m_report->Warn(m_entries[i].line, "scene " + Quote(key.first) + " level " + std::to_string(key.second) +
                           " is given again: dropped, the entry at line " + std::to_string(f->second) + " is used");
        }
    }

    void SceneElementFacts() {
        if (m_nodes.empty()) return;
        // Root children before the scene run that no lookup reads.
        for (int c : m_nodes[0].children) {
            // Elements from the first scene on are left to WalkFacts. In a file without a scene
            // m_firstScene is -1, so the loop runs over all root children.
            if (c == m_firstScene) break;
            if (c == m_useNode || c == m_temperatureNode) continue;
            m_report->Warn(m_nodes[c].line, Element(m_nodes[c].name) + " is not read");
        }
        for (int s : m_walkedScenes) {
            const Node* scene = NodeAt(s);
            if (!scene) continue;
            bool haveDuration = false;
            for (int c : scene->children) {
                const Node& n = m_nodes[c];
                // From the first "thermal" on, every element of the scene is read as an entry, so
                // the rule about unread elements ends here.
                if (n.name == "thermal") break;
                if (n.name == "VELO_TAG_DURATION" && !haveDuration) {
                    haveDuration = true;
                    // A duration without text counts as 0, which agrees with the MissingText
                    // warning.
                    const int d = n.hasText ? std::atoi(n.text.c_str()) : 0;
                    // The limit itself is allowed: 10000 passes and 10001 is reported.
                    if (d > kMaxDurationMs)
                        m_report->Warn(n.line, "duration " + std::to_string(d) + " ms is over 10000: the scene's "
                                       "requests are refused unless the host gives a duration of its own");
                    continue;
                }
                m_report->Warn(n.line, Element(n.name) + (n.name == "VELO_TAG_DURATION"
                    ? " is not read: only the first VELO_TAG_DURATION of a scene counts"
                    : " is not read (before the first thermal element only VELO_TAG_DURATION counts)"));
            }
            if (scene->attrs.empty()) continue;
            const auto& first = scene->attrs[0];
            // Detects attributes in the wrong order. In a scene that starts with enable="true",
            // the loader takes "true" as the scene's name.
            if (first.first == "enable" || first.second == "true" || first.second == "false")
                m_report->Warn(scene->line, "the scene's first attribute (" + first.first + "=" + Quote(first.second) +
                               ") is read as its name: attributes count by order, the name first, the enable flag second");
            if (scene->attrs.size() > 1) {
                const std::string& flag = scene->attrs[1].second;
                // "false" is a regular way to disable a scene and passes. "True" or "1" disable it
                // as well, which is easily overlooked.
                if (flag != "true" && flag != "false")
                    m_report->Warn(scene->line, "enable flag " + Quote(flag) + " is not exactly \"true\": the scene is disabled");
            }
        }
    }

    // Works in two passes. The first looks at names and reports those the host does not ask for.
    // The second asks the loaded tree for each loosely matched entry under its own name and level,
    // and reports it when something else answers.
    void Reachability() {
        std::set<std::string> names;
        for (const auto& kv : m_param->ParamTree()) names.insert(kv.first.sceneName);
        std::map<std::string, int> ids;
        // The vocabulary's map runs from id to name, so it is turned round to look up the id of a
        // name.
        for (const auto& kv : ZrVeloSched::sceneNameMap) ids[kv.second] = kv.first;
        for (const std::string& name : names) {
            const int line = m_sceneLine.count(name) ? m_sceneLine[name] : 0;
            const auto id = ids.find(name);
            if (id != ids.end()) {
                if (id->second <= static_cast<int>(ZrVeloSched::kLastBasicScene))
                    m_report->Warn(line, Quote(name) + " is a basic scene, served by boost events: unreachable without "
                                   "a debug scene property");
                else if (id->second == VELO_MODE_THIRD_PARTY_APP)
                    m_report->Warn(line, "\"thirdPartyApp\" is never looked up: its requests look up "
                                         "\"thirdPartyApp::<application name>\"");
                // Any other name of the vocabulary is asked for by the host and needs no warning.
                continue;
            }
            // Names with an application after the prefix are reachable, though whether such an
            // application exists cannot be told from the file.
            if (name.compare(0, std::strlen(kThirdPartyPrefix), kThirdPartyPrefix) == 0) continue;
            // A loose name can be reached through other names with the same word, so it is left to
            // the second pass.
            if (LooseWord(name)) continue;
            m_report->Warn(line, Quote(name) + " is no scene name of the host: unreachable without a debug scene property");
        }
        // A loose match can hand a name's requests to another entry.
        for (const auto& kv : m_param->ParamTree()) {
            const char* word = LooseWord(kv.first.sceneName);
            if (!word) continue;
            xmlOutputInfo out;
            int answered = 0;
            // The entry counts as used when the answer has its own level and equal values. Two
            // entries with equal values cannot be told apart this way, and then neither is
            // reported, since the requests get the same settings from both.
            if (Lookup(m_param, kv.first.sceneName, kv.first.thermalLevel, &out, &answered) &&
                answered == kv.first.thermalLevel && SameValue(out, kv.second))
                continue;
            std::string by;
            // The lookup returns values and a level but no name, so the entry that answered is
            // searched for by those and by the shared word. If none fits, the message speaks of
            // another entry.
            for (const auto& other : m_param->ParamTree())
                if (other.first.thermalLevel == answered && other.first.sceneName != kv.first.sceneName &&
                    other.first.sceneName.find(word) != std::string::npos && SameValue(other.second, out)) {
                    by = other.first.sceneName;
                    break;
                }
            int sceneLine = 0;
            const int line = EntryLine(kv.first, &sceneLine);
            m_report->Warn(line, Quote(kv.first.sceneName) + " level " + std::to_string(kv.first.thermalLevel) +
                           " is never used: names containing \"" + word + "\" stand for one another and " +
                           (by.empty() ? std::string("another entry") : Quote(by)) + " comes first");
        }
    }

    void DefaultCoverage() {
        std::vector<int> missing;
        for (int level = 0; level <= kMaxLevel; ++level) {
            xmlOutputInfo out;
            int answered = 0;
            // An answer is usable when it is enabled and has at least one setting. With a single
            // default entry at level 3, levels 0 to 2 are missing, because a lookup falls back to
            // lower levels and not to higher ones.
            if (!Lookup(m_param, kDefaultScene, level, &out, &answered) || !out.enable || out.params.empty())
                missing.push_back(level);
        }
        if (missing.empty()) {
            std::printf("defaultSceneModeHint: answers every level 0-7\n");
            return;
        }
        std::string list;
        for (int l : missing) list += (list.empty() ? "" : ", ") + std::to_string(l);
        std::printf("defaultSceneModeHint: no usable entry for level(s) %s\n", list.c_str());
        // Without a default scene in the file there is no line to point at, and 0 makes the
        // warning one about the whole file.
        const int line = m_sceneLine.count(kDefaultScene) ? m_sceneLine[kDefaultScene] : 0;
        m_report->Warn(line, "no usable defaultSceneModeHint entry at or below level(s) " + list +
                       ": a scene without its own entry at such a level is refused");
    }

    const Recorder& m_rec;
    const std::vector<Node>& m_nodes;
    schedVeloParam* m_param;
    Report* m_report;
    std::vector<Event> m_entries;  // one per parsed entry, in the loader's order
    int m_useNode = -1, m_temperatureNode = -1, m_firstScene = -1;
    // Filled by PrintScenes with the line of the scene element that holds a name's first entry in
    // the tree.
    std::map<std::string, int> m_sceneLine;
    // Indexes of root children, not lines, so that NodeAt can fetch them.
    std::set<int> m_walkedScenes;
    xmlOutputInfo m_header{};
};

// Where tinyxml2 stopped, for a file the loader could not parse.
void ReportParseError(const std::vector<unsigned char>& input, Report* report) {
    std::vector<unsigned char> plain;
    if (IsSealed(input)) {
        std::unique_ptr<unsigned char> data;
        unsigned int length = 0;
        // Decrypts from the device path and not from input, so it must run while RunCheck's
        // temporary folder still exists. A failure adds nothing, because the loader's refusal has
        // been reported by then.
        if (!Sit::CamCipher::DoDecryptFile(kDeviceConfigPath, data, &length)) return;
        plain.assign(data.get(), data.get() + length);
        // The buffer is an array, while the pointer's own deleter frees a single object, so it is
        // released and freed with delete[] after the copy.
        delete[] data.release();
    } else {
        plain = input;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // Text that parses was refused by the loader for another reason, and the loader's own messages
    // have to explain it.
    if (doc.Parse(reinterpret_cast<const char*>(plain.data()), plain.size()) == tinyxml2::XML_SUCCESS) return;
    // ErrorStr() repeats name, id and line before the detail after ": ".
    std::string detail = doc.ErrorStr() ? doc.ErrorStr() : "";
    const size_t cut = detail.find(": ");
    // Keeps what follows the first ": ", so "... Line number=3: XMLElement name=b" becomes "
    // (XMLElement name=b)". An error without detail adds nothing.
    detail = cut == std::string::npos ? std::string() : " (" + detail.substr(cut + 2) + ")";
    report->Error(doc.ErrorLineNum(), std::string("not well-formed XML: ") + doc.ErrorName() + detail);
}

}  // namespace

// Returns 2 when the check could not be carried out, 1 when the report has errors and 0 otherwise.
// The early returns print to stderr, which keeps the report on stdout apart from them.
int RunCheck(const std::string& file, bool verbose) {
    std::vector<unsigned char> input;
    std::string why;
    if (!ReadFile(file, Sit::CamCipher::kMaxPlainLength + 64, &input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    const bool sealed = IsSealed(input);
    // Asked before loading, so that a missing key ends as a problem of the call with status 2 and
    // is not reported as a fault of the file.
    if (sealed && !std::getenv("CAMSCHED_KEY_FILE")) {
        std::fprintf(stderr, "camsched-config: %s is encrypted: give its key with --key FILE or CAMSCHED_KEY_FILE\n",
                     file.c_str());
        return 2;
    }
    CollectCipherLines();
    // Has to live to the end of the function, since both the load and ReportParseError read from
    // this folder.
    TempDir dir;
    if (!dir.ok()) {
        std::fprintf(stderr, "camsched-config: cannot create a temporary folder\n");
        return 2;
    }
    if (!PrepareDeviceRoot(dir, input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    // Must be set before the load, so that the device path leads into the temporary folder. The
    // last argument replaces a value already in the environment.
    setenv("CAMSCHED_DEVICE_ROOT", dir.path().c_str(), 1);

    LoadLog log;
    log.verbose = verbose;
    // The handler refers to the local log, so it is taken out again before the function returns.
    SetLogHandler([&log](int prio, const std::string& tag, const std::string& msg) {
        if (!log.capture) return;
        if (log.verbose) std::printf("  log: %s\n", FormatLogLine(prio, tag, msg).c_str());
        // Lower priorities are of use for --verbose alone; errors are kept to explain a load that
        // failed.
        if (prio < ANDROID_LOG_ERROR) return;
        // "func<line>: text" without the source line, which says nothing to an author.
        const size_t lt = msg.find('<'), gt = msg.find(">: ");
        // A message "Load<120>: no root" is stored as "Load: no root". One without both marks in
        // this order is kept whole.
        log.errors.push_back(lt != std::string::npos && gt != std::string::npos && lt < gt
                                 ? msg.substr(0, lt) + ": " + msg.substr(gt + 3)
                                 : msg);
    });

    std::printf("%s: %s configuration\n", file.c_str(), sealed ? "encrypted" : "plain text");
    Recorder recorder;
    schedVeloParam* param = schedVeloParam::GetInstance();
    // The listener is set for the load alone. The parameter object is a shared instance that
    // outlives the local recorder, so it must not keep the pointer.
    param->SetLoadListener(&recorder);
    const int loaded = param->GetParamFromXML(kDeviceConfigPath);
    param->SetLoadListener(nullptr);
    // Ends the capture before the Checker starts, so that log lines from its many trial lookups
    // are neither printed nor taken for load errors.
    log.capture = false;

    Report report;
    if (loaded != 0) {
        std::string reason;
        for (const std::string& e : log.errors) reason += (reason.empty() ? "" : "; ") + e;
        // Given without a line, because the log lines carry none for the file. ReportParseError
        // adds one when the cause is malformed XML.
        report.Error(0, "the loader refuses the file: " + reason);
        ReportParseError(input, &report);
    } else {
        // Runs after a successful load only, since its findings compare the recorded document with
        // tables the loader has filled.
        Checker(recorder, param, &report).Run();
    }
    const int status = report.Print(file);
    // An empty handler replaces the one above, whose reference to log would dangle after the
    // return.
    SetLogHandler(LogHandler());
    return status;
}

}  // namespace camsched_tools
