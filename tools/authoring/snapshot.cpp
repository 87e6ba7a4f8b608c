#include "snapshot.h"

#include <android/log.h>
#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "suggest.h"

namespace camsched_tools {
namespace {

using tinyxml2::XMLElement;
using ZrVeloSched::LoadEvent;
using ZrVeloSched::schedVeloParam;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

class Recorder : public ZrVeloSched::schedVeloLoadListener {
public:
    explicit Recorder(Snapshot* s) : m_s(s) {}

    void OnLoadEvent(LoadEvent kind, const XMLElement* e) override {
        if (!e) return;
        if (m_s->nodes.empty()) Take(e->GetDocument()->FirstChildElement());
        LoadRecord ev;
        ev.kind = kind;
        ev.line = e->GetLineNum();
        ev.name = e->Value();
        const auto found = m_index.find(e);
        if (found != m_index.end()) ev.node = found->second;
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
        if (kind == LoadEvent::SceneEntry) m_s->entryNodes.push_back(ev.node);
        m_s->events.push_back(ev);
    }

private:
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
        const int index = static_cast<int>(m_s->nodes.size());
        m_s->nodes.push_back(n);
        if (parent >= 0) m_s->nodes[parent].children.push_back(index);
        m_index[e] = index;
        // The loader reads nothing deeper than a setting of a thermal element.
        if (depth < 3)
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) Add(c, index, depth + 1);
    }

    void Take(const XMLElement* root) {
        if (!root) return;
        m_root = root;
        Add(root, -1, 0);
    }

    Snapshot* m_s;
    const XMLElement* m_root = nullptr;
    std::map<const void*, int> m_index;
};

std::string Element(const std::string& name) { return "<" + name + ">"; }

// Start and end tags as they stand, for naming the element a syntax error
// leaves open. Comments, declarations and CDATA are stepped over.
struct Tag {
    std::string name;
    int line;
    bool end;
};

std::vector<Tag> ScanTags(std::string_view text) {
    std::vector<Tag> tags;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        if (text[i] != '<') continue;
        auto skipTo = [&](const char* close) {
            const size_t end = text.find(close, i);
            const size_t stop = end == std::string::npos ? text.size() : end + std::strlen(close);
            for (size_t k = i; k < stop && k < text.size(); ++k)
                if (text[k] == '\n') ++line;
            i = stop - 1;
        };
        if (text.compare(i, 4, "<!--") == 0) {
            skipTo("-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipTo("]]>");
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
            skipTo(">");
            continue;
        }
        const bool end = i + 1 < text.size() && text[i + 1] == '/';
        size_t j = i + (end ? 2 : 1);
        const size_t start = j;
        while (j < text.size() && !std::strchr(" \t\r\n/>", text[j])) ++j;
        Tag t{std::string(text.substr(start, j - start)), line, end};
        // Find the end of the tag, minding quoted values.
        char quote = 0;
        size_t k = j;
        for (; k < text.size(); ++k) {
            if (quote) {
                if (text[k] == quote) quote = 0;
            } else if (text[k] == '"' || text[k] == '\'') {
                quote = text[k];
            } else if (text[k] == '>') {
                break;
            }
        }
        const bool selfClosing = k < text.size() && k > 0 && text[k - 1] == '/';
        for (size_t m = i; m < k && m < text.size(); ++m)
            if (text[m] == '\n') ++line;
        i = k < text.size() ? k : text.size() - 1;
        if (!selfClosing) tags.push_back(t);
    }
    return tags;
}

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
        return text.substr(at, text.find('\n', at) - at);
    }();
    switch (doc.ErrorID()) {
        case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE: {
            size_t quotes = 0;
            for (char c : lineText) quotes += c == '"';
            if (quotes % 2) return "unclosed attribute quote";
            const size_t eq = lineText.find('=');
            if (eq != std::string_view::npos && eq + 1 < lineText.size() && lineText[eq + 1] != '"' &&
                lineText[eq + 1] != '\'')
                return "attribute value without quotes";
            return "malformed attribute (an attribute given twice, or a name without a value)";
        }
        case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
        case tinyxml2::XML_ERROR_PARSING: {
            std::vector<Tag> open;
            for (const Tag& t : ScanTags(text)) {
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

// Why the loader refused a text that tinyxml2 reads: the first step it failed.
void ExplainRefusal(std::string_view text, Snapshot* s) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        int line = 0;
        s->refusal = "not well-formed XML: " + SyntaxSentence(doc, text, &line);
        s->refusalLine = line;
        return;
    }
    const XMLElement* root = doc.FirstChildElement();
    if (!root) {
        s->refusal = "the file has no root element";
        return;
    }
    s->refusalLine = root->GetLineNum();
    std::vector<std::string> present;
    for (const XMLElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) present.push_back(c->Value());
    auto missing = [&](const char* name, const char* what) {
        std::string hint;
        for (const std::string& p : present) {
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
    s->refusal = "the loader cannot read it";
}

}  // namespace

int Snapshot::FirstRootChild(const std::string& name) const {
    if (nodes.empty()) return -1;
    for (int c : nodes[0].children)
        if (nodes[c].name == name) return c;
    return -1;
}

int Snapshot::FirstChild(int node, const std::string& name) const {
    const Node* n = NodeAt(node);
    if (!n) return -1;
    for (int c : n->children)
        if (nodes[c].name == name) return c;
    return -1;
}

int Snapshot::EntryNode(const xmlInputInfo& key) const {
    for (size_t i = 0; i < entries.size() && i < entryNodes.size(); ++i)
        if (entries[i].sceneName == key.sceneName && entries[i].thermalLevel == key.thermalLevel) return entryNodes[i];
    return -1;
}

int Snapshot::EntryLine(const xmlInputInfo& key) const {
    const Node* n = NodeAt(EntryNode(key));
    return n ? n->line : 0;
}

int Snapshot::SceneLine(const std::string& name) const {
    for (size_t i = 0; i < entries.size() && i < entryNodes.size(); ++i) {
        if (entries[i].sceneName != name) continue;
        const Node* n = NodeAt(entryNodes[i]);
        const Node* scene = n ? NodeAt(n->parent) : nullptr;
        return scene ? scene->line : 0;
    }
    return 0;
}

const std::string& DefaultSceneName() { return ZrVeloSched::sceneNameMap.at(VELO_MODE_DEFAULT_SCENE_MODE_HINT); }

bool TakeSnapshot(const Secret& input, const std::string& file, Snapshot* s, std::string* why,
                  const LogHandler& verbose) {
    *s = Snapshot();
    s->file = file;
    s->sealed = IsSealed(input.data(), input.size());
    if (s->sealed && !std::getenv("CAMSCHED_KEY_FILE")) {
        *why = file + " is encrypted: give its key with --key FILE or CAMSCHED_KEY_FILE";
        return false;
    }
    CollectCipherLines();
    TempDir dir;
    if (!dir.ok()) {
        *why = "cannot create a temporary folder";
        return false;
    }
    const char* keyVariable = std::getenv("CAMSCHED_KEY_FILE");
    const bool hadKey = keyVariable != nullptr;
    const std::string userKey = hadKey ? keyVariable : "";
    // A plain input points the key variable at a throw-away key; the caller's stays.
    auto restoreKey = [&] {
        if (hadKey)
            setenv("CAMSCHED_KEY_FILE", userKey.c_str(), 1);
        else
            unsetenv("CAMSCHED_KEY_FILE");
    };
    if (!PrepareDeviceRoot(dir, input, why)) {
        restoreKey();
        return false;
    }

    std::vector<std::string> errors;
    bool capture = true;
    SetLogHandler([&](int prio, const std::string& tag, const std::string& msg) {
        if (!capture) return;
        if (verbose) verbose(prio, tag, msg);
        if (prio >= ANDROID_LOG_ERROR && tag == "CamCipher") {
            const size_t cut = msg.find(">: ");
            errors.push_back(cut == std::string::npos ? msg : msg.substr(cut + 3));
        }
    });
    Recorder recorder(s);
    schedVeloParam* param = schedVeloParam::GetInstance();
    param->SetLoadListener(&recorder);
    s->loaded = param->GetParamFromXML(ZrVeloSched::xmlConfigPath) == 0;
    param->SetLoadListener(nullptr);
    capture = false;
    SetLogHandler(LogHandler());

    if (!s->loaded) {
        Secret plain;
        std::string cipherWhy;
        if (s->sealed && !errors.empty()) {
            std::string joined;
            for (const std::string& e : errors) joined += (joined.empty() ? "" : "; ") + e;
            s->refusal = "it cannot be decrypted (" + InUserTerms(joined, file) + ")";
        } else if (s->sealed) {
            if (!DecryptImage(input, &plain, &cipherWhy)) {
                s->refusal = "it cannot be decrypted (" + InUserTerms(cipherWhy, file) + ")";
            } else {
                ExplainRefusal(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), s);
            }
        } else {
            ExplainRefusal(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), s);
        }
        restoreKey();
        return true;
    }
    restoreKey();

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
    names.push_back(DefaultSceneName());
    for (const std::string& name : names) {
        auto& row = s->answers[name];
        for (int level = 0; level < kLevels; ++level) {
            xmlInputInfo key{name, level};
            // A lookup that finds nothing leaves out as it was.
            xmlOutputInfo out{false, INT_MIN, false, {}};
            param->GetParamFromParameterTree(key, &out);
            Answer& a = row[static_cast<size_t>(level)];
            a.found = out.durationMs != INT_MIN || out.enable || !out.params.empty();
            if (!a.found) continue;
            a.level = key.thermalLevel;
            a.value = out;
        }
    }
    return true;
}

}  // namespace camsched_tools
