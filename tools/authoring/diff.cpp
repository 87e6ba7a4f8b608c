/*
 * Compares two snapshots at two depths: what is written differently, and what is sent differently.
 * EntryChanges lists the first, AnswerChanges adds levels that another level now answers, and
 * DiffSnapshots joins both lists. DiffConfigurations instead folds the enable and duration changes
 * of EntryChanges together with TellOnce, then compares the resolved requests to build the
 * effects. Names and keys of both sides go into ordered sets first, so what only one side has is
 * visited too.
 */
#include "diff.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloVocabulary.h"
#include "tag_names.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::VeloParamInfo;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

// Gives the line of the first child whose name maps to the id, in step with PairSettings, which
// also keeps the first value. Without such a child it is the thermal element's line, and 0 when
// the entry has no node.
int TagLine(const Snapshot& s, const xmlInputInfo& key, int id) {
    const Node* thermal = s.NodeAt(s.EntryNode(key));
    if (!thermal) return 0;
    for (int c : thermal->children) {
        const auto t = ZrVeloSched::tagIdMap.find(s.nodes[c].name);
        if (t != ZrVeloSched::tagIdMap.end() && t->second == id) return s.nodes[c].line;
    }
    return thermal->line;
}

// A tag either list sets, with its value in each (0 where it is not set).
struct SettingPair {
    int32_t id;
    bool inA, inB;
    int32_t a, b;
};

// Every tag of a or b, in id order; the first value of a repeated id counts.
std::vector<SettingPair> PairSettings(const std::vector<ZrVeloSched::OutputInfo>& a,
                                      const std::vector<ZrVeloSched::OutputInfo>& b) {
    std::map<int32_t, SettingPair> pairs;
    // emplace leaves an id that is already there alone, so the first of repeated values stays.
    // With a = {5: 10, 5: 20} and b = {5: 10, 7: 3} the result is 5 in both with 10 and 10, then 7
    // in b only with 0 and 3.
    for (const auto& p : a) pairs.emplace(p.id, SettingPair{p.id, true, false, p.value, 0});
    for (const auto& p : b) {
        SettingPair& pair = pairs.emplace(p.id, SettingPair{p.id, false, false, 0, 0}).first->second;
        // The pair may be here from a alone, so inB, not its presence, tells whether b has set
        // this id before.
        if (pair.inB) continue;
        pair.inB = true;
        pair.b = p.value;
    }
    std::vector<SettingPair> out;
    out.reserve(pairs.size());
    for (const auto& kv : pairs) out.push_back(kv.second);
    return out;
}

// The entries of the file with this scene and level, in file order: with
// more than one, the first is used.
std::vector<const VeloParamInfo*> Copies(const Snapshot& s, const xmlInputInfo& key) {
    std::vector<const VeloParamInfo*> copies;
    for (const auto& e : s.entries)
        if (e.sceneName == key.sceneName && e.thermalLevel == key.thermalLevel) copies.push_back(&e);
    return copies;
}

bool SameEntry(const VeloParamInfo& x, const VeloParamInfo& y) {
    return x.enable == y.enable && x.durationMs == y.durationMs && x.params == y.params;
}

// Whether the order of repeated entries decided the change: both files repeat
// the key, and the entry used in one is one the other has behind its first.
bool OrderDecides(const Snapshot& a, const Snapshot& b, const xmlInputInfo& key) {
    // With X then Y in a and Y then X in b, a uses X and b uses Y, which a has behind its first:
    // the order decides. A single copy on either side rules this out.
    const auto ca = Copies(a, key), cb = Copies(b, key);
    if (ca.size() < 2 || cb.size() < 2) return false;
    auto behind = [](const std::vector<const VeloParamInfo*>& copies, const VeloParamInfo& used) {
        return std::any_of(copies.begin() + 1, copies.end(),
                           [&used](const VeloParamInfo* c) { return SameEntry(*c, used); });
    };
    return behind(ca, *cb[0]) || behind(cb, *ca[0]);
}

const char kFirstWins[] =
    "the file gives this scene and level more than once and the first one in the file is used: the order of the "
    "entries changed what is used";

// The kind follows from which sides have a value; callers pass at least one side as present.
void Values(Change* c, bool inA, int64_t a, bool inB, int64_t b) {
    c->hasBefore = inA;
    c->hasAfter = inB;
    c->before = a;
    c->after = b;
    c->kind = !inA ? Change::Added : !inB ? Change::Removed : Change::Changed;
}

// The line an enable or a duration stands at: its scene element, its duration element.
int OwnLine(const Snapshot& s, const Change& c) {
    // The entry's node is the thermal element, and its parent is the scene element. Without a
    // duration element the scene's line stands in.
    const Node* thermal = s.NodeAt(s.EntryNode(xmlInputInfo{c.scene, c.level}));
    const Node* scene = thermal ? s.NodeAt(thermal->parent) : nullptr;
    if (!scene) return 0;
    if (c.what == "enable") return scene->line;
    const Node* duration = s.NodeAt(s.FirstChild(thermal->parent, ZrVeloSched::kElementDuration));
    return duration ? duration->line : scene->line;
}

// An enable or a duration changes for a scene element, not per level: one
// change for the entries that share it.
std::vector<Change> TellOnce(const Snapshot& a, const Snapshot& b, const std::vector<Change>& perEntry) {
    std::vector<Change> out;
    // Lines and note are part of the key, so equal changes from two scene elements of one name
    // stay apart. The value is an index into out, which stays valid as out grows. Levels 3, 4 and
    // 5 of one element going from 300 to 500 ms become one change with levels {3, 4, 5}.
    std::map<std::tuple<std::string, std::string, int64_t, int64_t, int, int, std::string>, size_t> told;
    for (const Change& c : perEntry) {
        if (c.what != "enable" && c.what != "duration") {
            out.push_back(c);
            continue;
        }
        Change once = c;
        once.lineA = OwnLine(a, c);
        once.lineB = OwnLine(b, c);
        const auto key = std::make_tuple(c.scene, c.what, c.before, c.after, once.lineA, once.lineB, c.note);
        const auto it = told.find(key);
        if (it != told.end()) {
            out[it->second].levels.push_back(c.level);
            continue;
        }
        once.levels = {c.level};
        // -1 marks that no single level applies; they are in the list.
        once.level = -1;
        told[key] = out.size();
        out.push_back(once);
    }
    return out;
}

// Two unsent requests are the same when their causes agree, whatever the wording of the reason.
// Sent ones must also come from the same scene and level by the same fallback, so equal settings
// from another entry still count as a difference. Settings are compared by position.
bool SameRequest(const Resolution& x, const Resolution& y) {
    if (x.sent != y.sent || x.answered != y.answered) return false;
    if (!x.sent) return x.cause == y.cause && x.fallbackPart.cause == y.fallbackPart.cause;
    if (x.entry.scene != y.entry.scene || x.entry.level != y.entry.level || x.fallback != y.fallback) return false;
    if (x.settings.size() != y.settings.size()) return false;
    for (size_t i = 0; i < x.settings.size(); ++i)
        if (x.settings[i].id != y.settings[i].id || x.settings[i].value != y.settings[i].value) return false;
    return true;
}

Effect EffectOf(const std::string& scene, int level, const Resolution& before, const Resolution& after) {
    Effect e;
    e.scene = scene;
    e.level = level;
    e.before = before;
    e.after = after;
    // A request that was not sent counts as setting nothing, so going from refused to sent shows
    // each setting as present after only.
    const std::vector<ZrVeloSched::OutputInfo> none;
    for (const SettingPair& p :
         PairSettings(before.sent ? before.settings : none, after.sent ? after.settings : none)) {
        if (p.inA && p.inB && p.a == p.b) {
            ++e.unchanged;
            e.unchangedTags.push_back(TagNameOrLabel(p.id));
            continue;
        }
        SettingEffect s;
        s.id = p.id;
        s.tag = TagNameOrLabel(p.id);
        s.hasBefore = p.inA;
        s.hasAfter = p.inB;
        s.before = p.a;
        s.after = p.b;
        e.settings.push_back(s);
    }
    return e;
}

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

std::vector<Change> EntryChanges(const Snapshot& a, const Snapshot& b) {
    std::vector<Change> changes;
    if (a.useSwitch != b.useSwitch) {
        Change c;
        c.what = "use-switch";
        Values(&c, true, a.useSwitch, true, b.useSwitch);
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
        Values(&c, true, a.temperatureEnabled, true, b.temperatureEnabled);
        c.lineA = ta ? ta->line : 0;
        c.lineB = tb ? tb->line : 0;
        changes.push_back(c);
    }
    // Temperatures are compared whether or not the table is enabled. If 40 maps to 3 in a and to 4
    // in b, that is a change from 3 to 4; if 45 is only in b, it is added. Both point at the line
    // of the table's element, not of a row.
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
        Values(&c, inA, inA ? ia->second : 0, inB, inB ? ib->second : 0);
        c.lineA = ta ? ta->line : 0;
        c.lineB = tb ? tb->line : 0;
        changes.push_back(c);
    }

    // A tree holds one entry per scene and level, so repeated entries of a file are compared by
    // the one it holds.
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
        // An entry in one file only is a single change without values; its settings are not listed
        // one by one.
        if (ea == a.tree.end() || eb == b.tree.end()) {
            Change c = base;
            c.what = "entry";
            c.kind = ea == a.tree.end() ? Change::Added : Change::Removed;
            changes.push_back(c);
            continue;
        }
        const xmlOutputInfo& va = ea->second;
        const xmlOutputInfo& vb = eb->second;
        // Index of the entry's first change, if it gets one: the note about order goes there once,
        // not on each change.
        const size_t before = changes.size();
        if (va.enable != vb.enable) {
            Change c = base;
            c.what = "enable";
            Values(&c, true, va.enable, true, vb.enable);
            changes.push_back(c);
        }
        if (va.durationMs != vb.durationMs) {
            Change c = base;
            c.what = "duration";
            Values(&c, true, va.durationMs, true, vb.durationMs);
            changes.push_back(c);
        }
        for (const SettingPair& p : PairSettings(va.params, vb.params)) {
            if (p.inA && p.inB && p.a == p.b) continue;
            Change c = base;
            c.what = "setting";
            c.tagId = p.id;
            c.tag = TagNameOrLabel(p.id);
            Values(&c, p.inA, p.a, p.inB, p.b);
            // A tag that one file does not set has no line there, so that side points at the entry
            // instead.
            c.lineA = p.inA ? TagLine(a, key, p.id) : base.lineA;
            c.lineB = p.inB ? TagLine(b, key, p.id) : base.lineB;
            changes.push_back(c);
        }
        if (changes.size() > before && OrderDecides(a, b, key)) changes[before].note = kFirstWins;
    }
    return changes;
}

std::vector<Change> AnswerChanges(const Snapshot& a, const Snapshot& b) {
    // Which entry answers a lookup can change without any entry changing
    // (an added lower level, a family member): say so per level.
    std::vector<Change> changes;
    std::set<std::string> names;
    for (const auto& kv : a.answers) names.insert(kv.first);
    for (const auto& kv : b.answers) names.insert(kv.first);
    for (const std::string& name : names) {
        const auto ra = a.answers.find(name), rb = b.answers.find(name);
        for (int level = 0; level < kLevels; ++level) {
            const Answer none;
            const Answer& x = ra == a.answers.end() ? none : ra->second[static_cast<size_t>(level)];
            const Answer& y = rb == b.answers.end() ? none : rb->second[static_cast<size_t>(level)];
            // Two misses are equal whatever their level holds. For the test below, say both files
            // have level 3 and b adds level 4: level 4 now answers itself and its key is in one
            // tree only, so EntryChanges has told it. Level 5, answered by 3 before and by 4 now,
            // is reported.
            if (x.found == y.found && (!x.found || x.level == y.level)) continue;
            // An entry of its own that appeared or went is already named.
            if ((x.found && x.level == level) != (y.found && y.level == level) &&
                (a.tree.count(xmlInputInfo{name, level}) != b.tree.count(xmlInputInfo{name, level})))
                continue;
            // The kind stays Changed even when one side has no answer; hasBefore and hasAfter tell
            // that.
            Change c;
            c.what = "answer";
            c.scene = name;
            c.level = level;
            c.hasBefore = x.found;
            c.hasAfter = y.found;
            c.before = x.level;
            c.after = y.level;
            changes.push_back(c);
        }
    }
    return changes;
}

std::vector<Change> DiffSnapshots(const Snapshot& a, const Snapshot& b) {
    std::vector<Change> changes = EntryChanges(a, b);
    const std::vector<Change> answers = AnswerChanges(a, b);
    changes.insert(changes.end(), answers.begin(), answers.end());
    return changes;
}

std::string FirstVersionText(const Change& c, bool after) {
    const bool has = after ? c.hasAfter : c.hasBefore;
    const int64_t v = after ? c.after : c.before;
    // Comes before the test for absence, because a missing answer reads "none" where other absent
    // values are empty.
    if (c.what == "answer") return has ? "level " + std::to_string(v) : "none";
    if (!has || c.what == "entry") return std::string();
    if (c.what == "use-switch") return v ? "on" : "off";
    if (c.what == "temperature-table") return v ? "enabled" : "disabled";
    if (c.what == "enable") return v ? "true" : "false";
    if (c.what == "temperature") return "level " + std::to_string(v);
    return std::to_string(v);
}

Diff DiffConfigurations(const Snapshot& a, const Snapshot& b, const RequestGrid& requestsA,
                        const RequestGrid& requestsB) {
    Diff d;
    d.changes = TellOnce(a, b, EntryChanges(a, b));
    std::set<std::string> names;
    for (const auto& kv : requestsA) names.insert(kv.first);
    for (const auto& kv : requestsB) names.insert(kv.first);
    for (const std::string& name : names) {
        const auto ra = requestsA.find(name), rb = requestsB.find(name);
        // A name that only one grid has gives nothing to compare and is passed over.
        if (ra == requestsA.end() || rb == requestsB.end()) continue;
        // Levels are paired by position, up to the end of the shorter list.
        for (size_t l = 0; l < ra->second.size() && l < rb->second.size(); ++l) {
            if (SameRequest(ra->second[l], rb->second[l])) continue;
            d.effects.push_back(EffectOf(name, ra->second[l].level, ra->second[l], rb->second[l]));
        }
    }
    return d;
}

}  // namespace camsched_tools
