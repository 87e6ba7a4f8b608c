/*
 * Runs the library's parser over one configuration and copies what it met and built into a
 * Snapshot. TakeSnapshot decrypts a sealed input, holds back a text with a crowded element, and
 * passes any other text to LoadText. There a Recorder fills nodes and events during the parse,
 * MapSource compares the nodes with a separate lexing of the text, and the tree, tables and lookup
 * answers are copied out. The lookups go to the library's shared instance, so they must run before
 * another configuration is parsed.
 */
#include "snapshot.h"

#include <android/log.h>
#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <CamCipher.h>

#include "cipher.h"
#include "markup.h"
#include "refusal.h"
#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using tinyxml2::XMLElement;
using ZrVeloSched::LoadEvent;
using ZrVeloSched::schedVeloParam;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

// Serves a single parse. The pointers in m_root and m_index belong to the tinyxml2 document and
// only tie events to nodes; what the Snapshot keeps is copied text and indices.
class Recorder : public ZrVeloSched::schedVeloLoadListener {
public:
    explicit Recorder(Snapshot* s) : m_s(s) {}

    // The first event that brings an element triggers the walk of the whole document, so this
    // event and later ones can be tied to a node. An element below the depth that Add stores is
    // not in m_index, and its node stays -1.
    void OnLoadEvent(LoadEvent kind, const XMLElement* e) override {
        if (!e) return;
        if (m_s->nodes.empty()) Take(e->GetDocument()->FirstChildElement());
        LoadRecord ev;
        ev.kind = kind;
        ev.line = e->GetLineNum();
        ev.name = e->Value();
        const auto found = m_index.find(e);
        if (found != m_index.end()) ev.node = found->second;
        // Climbs until the parent is the root. From a setting the path is setting, thermal
        // element, scene, and the scene's index is kept. An event on the root itself leaves scene
        // at -1, because the root's parent is the document, which is not an element.
        for (const tinyxml2::XMLNode* p = e; p && p->Parent(); p = p->Parent()) {
            const auto up = m_index.find(p->ToElement());
            if (p->Parent()->ToElement() == m_root && up != m_index.end()) {
                ev.scene = up->second;
                break;
            }
        }
        if (kind == LoadEvent::DuplicateTag || kind == LoadEvent::DuplicateLevel) {
            const XMLElement* first = e->PreviousSiblingElement(e->Value());
            while (first && first->PreviousSiblingElement(e->Value()))
                first = first->PreviousSiblingElement(e->Value());
            if (first) ev.earlierLine = first->GetLineNum();
        }
        // One push per SceneEntry event, in event order. EntryNode and SceneLine rely on this to
        // pair entryNodes[i] with entries[i].
        if (kind == LoadEvent::SceneEntry) m_s->entryNodes.push_back(ev.node);
        m_s->events.push_back(ev);
    }

private:
    // Stores an element before its children and links them by index, since nodes grows during the
    // recursion and a pointer into it could go stale. Parent -1 marks the root.
    void Add(const XMLElement* e, int parent, int depth) {
        Node n;
        n.name = e->Value();
        n.line = e->GetLineNum();
        n.parent = parent;
        if (const char* t = e->GetText()) {
            n.hasText = true;
            n.text = t;
        }
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            n.attrs.emplace_back(a->Name(), a->Value());
        // The source number also counts elements that are not stored, so it can run ahead of
        // index. If a setting at depth 3 is number 7 and has two elements inside, the next stored
        // element is number 10, as in the lexer's list.
        n.source = m_order++;
        const int index = static_cast<int>(m_s->nodes.size());
        m_s->nodes.push_back(n);
        if (parent >= 0) m_s->nodes[parent].children.push_back(index);
        m_index[e] = index;
        // The loader reads nothing deeper than a setting of a thermal element.
        if (depth < 3)
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) Add(c, index, depth + 1);
        else
            m_order += Descendants(e);
    }

    // Leaves e itself out, because Add has already numbered it.
    static int Descendants(const XMLElement* e) {
        int n = 0;
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) n += 1 + Descendants(c);
        return n;
    }

    void Take(const XMLElement* root) {
        if (!root) return;
        m_root = root;
        Add(root, -1, 0);
    }

    Snapshot* m_s;
    const XMLElement* m_root = nullptr;
    std::map<const void*, int> m_index;
    int m_order = 0;  // the next element's place in document order
};

// The map holds only where the parser agrees with the lexer, element by element.
void MapSource(std::string_view text, Snapshot* s) {
    // Each node must have the same name and start line as the element at its source number. One
    // mismatch discards all elements of the map, since a shift in the numbering would misplace the
    // later nodes as well.
    s->source = SourceMap::Build(text);
    for (const Node& n : s->nodes) {
        const ElementSpan* e = s->source.Element(n.source);
        if (!e || text.substr(e->name.begin, e->name.size()) != n.name ||
            s->source.LineOf(e->startTag.begin) != n.line) {
            s->source.Invalidate();
            return;
        }
    }
}

// The library's own parse of text, and what it built.
void LoadText(std::string_view text, const LogHandler& verbose, Snapshot* s) {
    SetLogHandler(verbose);
    Recorder recorder(s);
    schedVeloParam* param = schedVeloParam::GetInstance();
    param->SetLoadListener(&recorder);
    s->loaded = param->ParseConfig(text.data(), text.size(), ZrVeloSched::xmlConfigPath) == 0;
    // The recorder is a local object, so the library must let go of it before this function
    // returns, on the refusal path too.
    param->SetLoadListener(nullptr);
    SetLogHandler(LogHandler());
    MapSource(text, s);
    // After a refusal nothing is copied from the instance, and the tree, tables and answers of the
    // Snapshot stay empty.
    if (!s->loaded) {
        ExplainRefusal(text, s);
        return;
    }

    s->useSwitch = param->IsUseXMLParam();
    s->temperatureEntries = !param->TemperatureParamInfos().empty();
    s->temperatureEnabled = param->IsTemperatureEnabled();
    s->temperatureLevels = param->TemperatureLevelMap();
    s->tree = param->ParamTree();
    s->entries = param->VeloParamInfos();
    // The lookups log as on a device; nobody asked to see them.
    std::vector<std::string> names;
    for (const auto& kv : s->tree)
        if (names.empty() || names.back() != kv.first.sceneName) names.push_back(kv.first.sceneName);
    // The default name may already be in the list. Its row is then just filled a second time with
    // the same lookups.
    names.push_back(DefaultSceneName());
    for (const std::string& name : names) {
        auto& row = s->answers[name];
        for (int level = 0; level < kLevels; ++level) row[static_cast<size_t>(level)] = LookUp(name, level);
    }
}

}  // namespace

// Looks only at direct children of the root, in document order, so the first of several elements
// with this name is returned.
int Snapshot::FirstRootChild(const std::string& name) const {
    if (nodes.empty()) return -1;
    for (int c : nodes[0].children)
        if (nodes[c].name == name) return c;
    return -1;
}

// An index that names no node, -1 included, gives -1, so the result of one search can be passed
// straight to the next.
int Snapshot::FirstChild(int node, const std::string& name) const {
    const Node* n = NodeAt(node);
    if (!n) return -1;
    for (int c : n->children)
        if (nodes[c].name == name) return c;
    return -1;
}

// Stops at the shorter of the two lists, so an entry without a recorded node is not reached.
int Snapshot::EntryNode(const xmlInputInfo& key) const {
    for (size_t i = 0; i < entries.size() && i < entryNodes.size(); ++i)
        if (entries[i].sceneName == key.sceneName && entries[i].thermalLevel == key.thermalLevel) return entryNodes[i];
    return -1;
}

int Snapshot::EntryLine(const xmlInputInfo& key) const {
    const Node* n = NodeAt(EntryNode(key));
    return n ? n->line : 0;
}

// Goes from the first entry of this name to its thermal element and up to the parent. A scene that
// produced no entry gives 0 even if it stands in the file.
int Snapshot::SceneLine(const std::string& name) const {
    for (size_t i = 0; i < entries.size() && i < entryNodes.size(); ++i) {
        if (entries[i].sceneName != name) continue;
        const Node* n = NodeAt(entryNodes[i]);
        const Node* scene = n ? NodeAt(n->parent) : nullptr;
        return scene ? scene->line : 0;
    }
    return 0;
}

Answer LookUp(const std::string& name, int level) {
    xmlInputInfo key{name, level};
    // A lookup that finds nothing leaves out as it was.
    xmlOutputInfo out{false, INT_MIN, false, {}};
    schedVeloParam::GetInstance()->GetParamFromParameterTree(key, &out);
    Answer a;
    // Any change from the starting values counts as an answer. INT_MIN serves as the mark because
    // a duration of 0 can be a real setting.
    a.found = out.durationMs != INT_MIN || out.enable || !out.params.empty();
    if (!a.found) return a;
    // Read from key after the call rather than from the argument, so a level that the lookup put
    // there is the one reported.
    a.level = key.thermalLevel;
    a.value = out;
    return a;
}

// Refers to the string inside sceneNameMap; at throws std::out_of_range if the hint has no entry.
const std::string& DefaultSceneName() { return ZrVeloSched::sceneNameMap.at(VELO_MODE_DEFAULT_SCENE_MODE_HINT); }

// True does not mean loaded. A failed decryption, a crowded element and a text the parser refuses
// also return true, so callers have to look at loaded. plainOut is left untouched on a false
// return and after a failed decryption.
bool TakeSnapshot(const Secret& input, const std::string& file, Snapshot* s, std::string* why,
                  const LogHandler& verbose, Secret* plainOut) {
    *s = Snapshot();
    s->file = file;
    s->sealed = IsSealed(input);
    Secret opened;
    if (s->sealed) {
        if (!HaveKey()) {
            *why = file + " is encrypted: give its key with --key FILE or CAMSCHED_KEY_FILE";
            return false;
        }
        std::string cipherWhy;
        if (!Open(file, input, &opened, &cipherWhy, verbose)) {
            s->refusal = "it cannot be decrypted (" + file + ": " + cipherWhy + ")";
            return true;
        }
    } else if (input.size() > Sit::CamCipher::kMaxPlainLength) {
        *why = "the configuration is larger than the decryption library accepts";
        return false;
    }
    // A view into opened or input, not a copy, which is why opened is moved to plainOut only after
    // the last use of text.
    const std::string_view text = s->sealed ? opened.text() : input.text();

    if (FindCrowdedElement(text, &s->crowded)) {
        s->refusal = "element <" + s->crowded.name + "> has " + std::to_string(s->crowded.attributes) +
                     " attributes, more than " + std::to_string(kMaxAttributesPerElement) +
                     ": the parser's time grows with the square of one element's attribute count, so the file "
                     "was not loaded";
        s->refusalLine = s->crowded.line;
        // Built for its line table alone: Invalidate drops the elements but keeps the line starts.
        s->source = SourceMap::Build(text);
        s->source.Invalidate();  // the parser never saw it
    } else {
        LoadText(text, verbose, s);
    }
    if (plainOut && s->sealed) *plainOut = std::move(opened);
    if (plainOut && !s->sealed) plainOut->Assign(input.data(), input.size());
    return true;
}

}  // namespace camsched_tools
