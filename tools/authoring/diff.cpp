#include "diff.h"

#include <map>
#include <set>

#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloVocabulary.h"
#include "tag_names.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

int TagLine(const Snapshot& s, const xmlInputInfo& key, int id) {
    const Node* thermal = s.NodeAt(s.EntryNode(key));
    if (!thermal) return 0;
    for (int c : thermal->children) {
        const auto t = ZrVeloSched::tagIdMap.find(s.nodes[c].name);
        if (t != ZrVeloSched::tagIdMap.end() && t->second == id) return s.nodes[c].line;
    }
    return thermal->line;
}

// How many entries of the file have this scene and level: with more than
// one, the first in the file wins, so their order is part of the answer.
int Copies(const Snapshot& s, const xmlInputInfo& key) {
    int n = 0;
    for (const auto& e : s.entries) n += e.sceneName == key.sceneName && e.thermalLevel == key.thermalLevel;
    return n;
}

const char kFirstWins[] =
    "the file gives this scene and level more than once and the first one in the file is used: the order of the "
    "entries changed what is used";

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string AnswerText(const Answer& a) { return a.found ? "level " + std::to_string(a.level) : "none"; }

}  // namespace

const char* ChangeKindName(Change::Kind kind) {
    switch (kind) {
        case Change::Added:
            return "added";
        case Change::Removed:
            return "removed";
        default:
            return "changed";
    }
}

std::vector<Change> DiffSnapshots(const Snapshot& a, const Snapshot& b) {
    std::vector<Change> changes;
    if (a.useSwitch != b.useSwitch) {
        Change c;
        c.what = "use-switch";
        c.before = a.useSwitch ? "on" : "off";
        c.after = b.useSwitch ? "on" : "off";
        const Node* na = a.NodeAt(a.FirstRootChild(ZrVeloSched::kElementUseSwitch));
        const Node* nb = b.NodeAt(b.FirstRootChild(ZrVeloSched::kElementUseSwitch));
        c.lineA = na ? na->line : 0;
        c.lineB = nb ? nb->line : 0;
        changes.push_back(c);
    }
    const Node* ta = a.NodeAt(a.FirstRootChild(ZrVeloSched::kElementTemperature));
    const Node* tb = b.NodeAt(b.FirstRootChild(ZrVeloSched::kElementTemperature));
    if (a.temperatureEnabled != b.temperatureEnabled) {
        Change c;
        c.what = "temperature-table";
        c.before = a.temperatureEnabled ? "enabled" : "disabled";
        c.after = b.temperatureEnabled ? "enabled" : "disabled";
        c.lineA = ta ? ta->line : 0;
        c.lineB = tb ? tb->line : 0;
        changes.push_back(c);
    }
    std::set<int> temperatures;
    for (const auto& kv : a.temperatureLevels) temperatures.insert(kv.first);
    for (const auto& kv : b.temperatureLevels) temperatures.insert(kv.first);
    for (int t : temperatures) {
        const auto ia = a.temperatureLevels.find(t), ib = b.temperatureLevels.find(t);
        const bool inA = ia != a.temperatureLevels.end(), inB = ib != b.temperatureLevels.end();
        if (inA && inB && ia->second == ib->second) continue;
        Change c;
        c.what = "temperature";
        c.temperature = t;
        c.kind = !inA ? Change::Added : !inB ? Change::Removed : Change::Changed;
        if (inA) c.before = "level " + std::to_string(ia->second);
        if (inB) c.after = "level " + std::to_string(ib->second);
        c.lineA = ta ? ta->line : 0;
        c.lineB = tb ? tb->line : 0;
        changes.push_back(c);
    }

    std::set<xmlInputInfo> keys;
    for (const auto& kv : a.tree) keys.insert(kv.first);
    for (const auto& kv : b.tree) keys.insert(kv.first);
    for (const xmlInputInfo& key : keys) {
        const auto ea = a.tree.find(key), eb = b.tree.find(key);
        Change base;
        base.scene = key.sceneName;
        base.level = key.thermalLevel;
        base.lineA = a.EntryLine(key);
        base.lineB = b.EntryLine(key);
        if (ea == a.tree.end() || eb == b.tree.end()) {
            Change c = base;
            c.what = "entry";
            c.kind = ea == a.tree.end() ? Change::Added : Change::Removed;
            changes.push_back(c);
            continue;
        }
        const xmlOutputInfo& va = ea->second;
        const xmlOutputInfo& vb = eb->second;
        const bool orderMatters = Copies(a, key) > 1 || Copies(b, key) > 1;
        const size_t before = changes.size();
        if (va.enable != vb.enable) {
            Change c = base;
            c.what = "enable";
            c.before = Bool(va.enable);
            c.after = Bool(vb.enable);
            changes.push_back(c);
        }
        if (va.durationMs != vb.durationMs) {
            Change c = base;
            c.what = "duration";
            c.before = std::to_string(va.durationMs);
            c.after = std::to_string(vb.durationMs);
            changes.push_back(c);
        }
        std::map<int, int> sa, sb;
        for (const auto& p : va.params) sa[p.id] = p.value;
        for (const auto& p : vb.params) sb[p.id] = p.value;
        std::set<int> ids;
        for (const auto& kv : sa) ids.insert(kv.first);
        for (const auto& kv : sb) ids.insert(kv.first);
        for (int id : ids) {
            const auto pa = sa.find(id), pb = sb.find(id);
            const bool inA = pa != sa.end(), inB = pb != sb.end();
            if (inA && inB && pa->second == pb->second) continue;
            Change c = base;
            c.what = "setting";
            c.tag = TagNameOrLabel(id);
            c.kind = !inA ? Change::Added : !inB ? Change::Removed : Change::Changed;
            if (inA) c.before = std::to_string(pa->second);
            if (inB) c.after = std::to_string(pb->second);
            c.lineA = inA ? TagLine(a, key, id) : base.lineA;
            c.lineB = inB ? TagLine(b, key, id) : base.lineB;
            changes.push_back(c);
        }
        if (orderMatters && changes.size() > before) changes[before].note = kFirstWins;
    }

    // Which entry answers a request can change without any entry changing
    // (an added lower level, a family member): say so per level.
    std::set<std::string> names;
    for (const auto& kv : a.answers) names.insert(kv.first);
    for (const auto& kv : b.answers) names.insert(kv.first);
    for (const std::string& name : names) {
        const auto ra = a.answers.find(name), rb = b.answers.find(name);
        for (int level = 0; level < kLevels; ++level) {
            const Answer none;
            const Answer& x = ra == a.answers.end() ? none : ra->second[static_cast<size_t>(level)];
            const Answer& y = rb == b.answers.end() ? none : rb->second[static_cast<size_t>(level)];
            if (x.found == y.found && (!x.found || x.level == y.level)) continue;
            // An entry of its own that appeared or went is already named above.
            if ((x.found && x.level == level) != (y.found && y.level == level) &&
                (a.tree.count(xmlInputInfo{name, level}) != b.tree.count(xmlInputInfo{name, level})))
                continue;
            Change c;
            c.what = "answer";
            c.scene = name;
            c.level = level;
            c.before = AnswerText(x);
            c.after = AnswerText(y);
            changes.push_back(c);
        }
    }
    return changes;
}

std::string FormatChange(const Change& c, const std::string& fileA, const std::string& fileB) {
    const char mark = c.kind == Change::Added ? '+' : c.kind == Change::Removed ? '-' : '~';
    std::string s(1, mark);
    s += ' ';
    if (c.what == "use-switch") {
        s += "use switch";
    } else if (c.what == "temperature-table") {
        s += "temperature table";
    } else if (c.what == "temperature") {
        s += "temperature " + std::to_string(c.temperature);
    } else if (c.what == "answer") {
        s += c.scene + " requests at level " + std::to_string(c.level) + " are answered by";
    } else {
        s += c.scene + " level " + std::to_string(c.level);
        if (c.what == "setting") s += " " + c.tag;
        if (c.what == "duration") s += " duration";
        if (c.what == "enable") s += " enable";
    }
    if (c.what == "entry") {
        s += c.kind == Change::Added ? ": only in " + fileB : ": only in " + fileA;
    } else if (c.kind == Change::Changed) {
        s += ": " + c.before + " -> " + c.after;
    } else {
        s += ": " + (c.kind == Change::Added ? c.after : c.before);
    }
    std::string where;
    if (c.lineA) where += fileA + ":" + std::to_string(c.lineA);
    if (c.lineB) where += (where.empty() ? "" : ", ") + fileB + ":" + std::to_string(c.lineB);
    if (!where.empty()) s += " (" + where + ")";
    if (!c.note.empty()) s += "; " + c.note;
    return s;
}

}  // namespace camsched_tools
