/*
 * Finds which calls of a logged session would have sent something else under another
 * configuration. CompareWhatIf groups the replay's events by scenario line, finds the line of each
 * logged call through desk.calls, and keeps the calls whose requests or result differ. WhatIfText
 * and WhatIfJson print what it returns; a change refers to its call by index, so both must be
 * given the field session that was compared. What the log does not tell is left out of the
 * comparison and not taken as a difference.
 */
#include "what_if.h"

#include <cstdio>
#include <map>

#include "device_clock.h"
#include "library_lines.h"
#include "schedVeloImpl.h"
#include "tag_names.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

bool IsConfiguration(const VeloCall& c) { return !c.isEvent && !c.IsRelease(); }

// Whether two requests are the same, as far as the log tells the first.
bool SameRequest(const VeloCall& field, const VeloCall& desk, bool durationAssumed) {
    if (field.isEvent != desk.isEvent || field.first != desk.first || field.Accepted() != desk.Accepted()) return false;
    // The exact code counts only where the log gave it. Acceptance is compared above either way,
    // so a request with an unknown code can still differ.
    if (field.codeKnown && field.result != desk.result) return false;
    if (field.ids.size() != desk.ids.size() || field.values.size() != desk.values.size()) return false;
    // Settings are compared in order, so the same tags sent in another order make a different
    // request.
    for (size_t i = 0; i < field.ids.size(); ++i) {
        if (field.ids[i] != desk.ids[i]) return false;
        // Only the value of a leading duration is excused: if the log left it to be assumed, 2000
        // against 3000 is no difference, but another tag in its place is one.
        if (i == 0 && durationAssumed && field.ids[i] == ZrVeloSched::kTagDuration) continue;
        // Both value lists have the same length by now, so one bound serves for both; it is needed
        // because there may be fewer values than ids.
        if (i < field.values.size() && field.values[i] != desk.values[i]) return false;
    }
    return true;
}

// Returns a pointer into calls, valid only as long as the vector is left alone, or null when no
// configuration was sent.
const VeloCall* FirstConfiguration(const std::vector<VeloCall>& calls) {
    for (const VeloCall& c : calls)
        if (IsConfiguration(c)) return &c;
    return nullptr;
}

// Merges both requests into one row per tag, in ascending tag order, and drops the rows that
// agree. With 1=5, 2=6 before and 2=7, 3=0 after, the rows are 1 (5, then not set), 2 (6, then 7)
// and 3 (not set, then 0). A tag that occurs twice in one request keeps its last value.
std::vector<SettingChange> Settings(const VeloCall& before, const VeloCall& after) {
    std::map<int32_t, SettingChange> byTag;
    for (size_t i = 0; i < before.ids.size() && i < before.values.size(); ++i) {
        SettingChange& s = byTag[before.ids[i]];
        s.tag = before.ids[i];
        s.before = true;
        s.beforeValue = before.values[i];
    }
    for (size_t i = 0; i < after.ids.size() && i < after.values.size(); ++i) {
        SettingChange& s = byTag[after.ids[i]];
        s.tag = after.ids[i];
        s.after = true;
        s.afterValue = after.values[i];
    }
    std::vector<SettingChange> out;
    for (const auto& kv : byTag) {
        const SettingChange& s = kv.second;
        // An unset value stays 0, so the flags must be compared as well; by value alone a tag
        // newly set to 0 would go unnoticed.
        if (s.before != s.after || s.beforeValue != s.afterValue) out.push_back(s);
    }
    return out;
}

std::string ValueText(int32_t tag, bool set, int32_t value) {
    return set ? FormatTagValue(TagNameOrNumber(tag), value) : std::string("(not set)");
}

// Level 3 with entry 2 reads "level 3, entry of level 2"; an entry that equals the level or is
// below 0 is not mentioned.
std::string LevelText(int level, int entry) {
    if (level < 0) return "no lookup";
    return "level " + std::to_string(level) +
           (entry >= 0 && entry != level ? ", entry of level " + std::to_string(entry) : "");
}

std::string CallsText(const std::vector<VeloCall>& calls) {
    if (calls.empty()) return "nothing sent";
    std::string s;
    for (const VeloCall& c : calls) s += (s.empty() ? "" : "; ") + FormatCall(c);
    return s;
}

// What the replay did for each of its lines: the requests, the result and the lookup's levels.
struct DeskCall {
    std::vector<VeloCall> calls;
    std::string result;
    int level = -1, entry = -1;
};

}  // namespace

WhatIf CompareWhatIf(const FieldSession& field, const Session& replay, const DeskScenario& desk,
                     const std::string& other) {
    std::map<int, DeskCall> byLine;
    int line = 0;
    for (const Event& e : replay.Events()) {
        // A periodic step does not move the line, so what it causes is counted to the last step
        // before it that is not periodic.
        if (e.kind == EventKind::Step && !e.periodic) line = e.line;
        DeskCall& d = byLine[line];
        if (e.kind == EventKind::Velo) d.calls.push_back(e.call);
        if (e.kind == EventKind::Result) d.result = e.result;
        if (e.kind == EventKind::Log) LevelsOfLogLine(e.tag, e.text, &d.level, &d.entry);
    }
    WhatIf w;
    w.other = other;
    // Each pair leads from a line of the desk scenario to an index in field.calls.
    for (const auto& kv : desk.calls) {
        const FieldCall& f = field.calls[kv.second];
        // A line that left no events gets a fresh entry here: no requests, no result and levels of
        // -1.
        const DeskCall& d = byLine[kv.first];
        // A different number of requests is a change by itself, even where the log does not show
        // their settings.
        bool same = f.calls.size() == d.calls.size();
        for (size_t i = 0; i < f.calls.size(); ++i) {
            // Counts the unknown requests too, so the number really held against the replay is
            // requests minus unknown.
            ++w.requests;
            if (!f.calls[i].settingsKnown) {
                ++w.unknown;
                continue;
            }
            const bool assumed = i < f.durationAssumed.size() && f.durationAssumed[i];
            if (i < d.calls.size() && !SameRequest(f.calls[i], d.calls[i], assumed)) same = false;
        }
        // Results are compared only if both sides have one; a "?" from the log or an empty result
        // from the replay decides nothing.
        if (f.resultKnown && f.result != "?" && !d.result.empty() && f.result != d.result) same = false;
        // A request whose settings the log does not show changes nothing here.
        if (same) continue;
        CallChange c;
        c.call = kv.second;
        c.before = f.calls;
        c.after = d.calls;
        c.beforeResult = f.resultKnown ? f.result : "?";
        c.afterResult = d.result;
        // The levels are kept for the report but play no part in the comparison: a lookup that
        // ends at another level and still sends the same is no change.
        c.beforeLevel = f.level;
        c.beforeEntry = f.correction;
        c.afterLevel = d.level;
        c.afterEntry = d.entry;
        // Only the first configuration of each side is broken down by tag; later ones show in the
        // request texts alone.
        const VeloCall* b = FirstConfiguration(f.calls);
        const VeloCall* a = FirstConfiguration(d.calls);
        if (b && a && b->settingsKnown) c.settings = Settings(*b, *a);
        w.changes.push_back(std::move(c));
    }
    return w;
}

std::string WhatIfText(const WhatIf& w, const FieldSession& field, const std::string& label) {
    std::string out = "what-if: session " + std::to_string(field.number) + " of " + label + " replayed against " +
                      w.other + ": " + std::to_string(w.changes.size()) + " call" + (w.changes.size() == 1 ? "" : "s") +
                      " of " + std::to_string(field.calls.size()) + " would send otherwise";
    if (w.unknown)
        out += "; " + std::to_string(w.unknown) + " request" + (w.unknown == 1 ? "" : "s") +
               " could not be compared (the log does not show the settings)";
    out += "\n";
    for (const CallChange& c : w.changes) {
        const FieldCall& f = field.calls[c.call];
        const Event& step = field.events[f.event];
        out += "[" + FormatClock(field.clock, f.timeMs) + "] " + label + ":" + std::to_string(f.line) + " " +
               step.text + "\n";
        if (c.beforeLevel != c.afterLevel || c.beforeEntry != c.afterEntry)
            out += "  lookup: " + LevelText(c.beforeLevel, c.beforeEntry) + " -> " +
                   LevelText(c.afterLevel, c.afterEntry) + "\n";
        if (c.beforeResult != c.afterResult) out += "  result: " + c.beforeResult + " -> " + c.afterResult + "\n";
        // The list can be empty for a changed call, for example when one side sent no
        // configuration or only the order of the tags differs; the two request lines below then
        // carry the difference.
        if (!c.settings.empty()) {
            for (const SettingChange& s : c.settings) {
                char row[160];
                std::snprintf(row, sizeof row, "  %-36s %s -> %s\n", TagNameOrNumber(s.tag).c_str(),
                              ValueText(s.tag, s.before, s.beforeValue).c_str(),
                              ValueText(s.tag, s.after, s.afterValue).c_str());
                out += row;
            }
        }
        out += "  was:   " + CallsText(c.before) + "\n";
        out += "  would: " + CallsText(c.after) + "\n";
    }
    return out;
}

json WhatIfJson(const WhatIf& w, const FieldSession& field, const std::string& label) {
    json changes = json::array();
    auto calls = [](const std::vector<VeloCall>& list) {
        json a = json::array();
        for (const VeloCall& c : list) a.push_back(FormatCall(c));
        return a;
    };
    for (const CallChange& c : w.changes) {
        const FieldCall& f = field.calls[c.call];
        json settings = json::array();
        for (const SettingChange& s : c.settings) {
            const std::string tag = TagNameOrNumber(s.tag);
            // A null stands for a tag that the request did not set, which keeps it apart from one
            // set to 0.
            settings.push_back({{"tag", tag},
                                {"id", s.tag},
                                {"before", s.before ? json(s.beforeValue) : json(nullptr)},
                                {"after", s.after ? json(s.afterValue) : json(nullptr)},
                                {"beforeText", s.before ? json(FormatTagValue(tag, s.beforeValue)) : json(nullptr)},
                                {"afterText", s.after ? json(FormatTagValue(tag, s.afterValue)) : json(nullptr)}});
        }
        auto level = [](int v) { return v >= 0 ? json(v) : json(nullptr); };
        changes.push_back({{"line", f.line},
                           {"time", FormatClock(field.clock, f.timeMs)},
                           {"call", field.events[f.event].text},
                           {"scene", f.key.empty() ? json(nullptr) : json(f.key)},
                           {"level", {{"before", level(c.beforeLevel)}, {"after", level(c.afterLevel)}}},
                           {"entryLevel", {{"before", level(c.beforeEntry)}, {"after", level(c.afterEntry)}}},
                           {"result", {{"before", c.beforeResult}, {"after", c.afterResult}}},
                           {"settings", settings},
                           {"requests", {{"before", calls(c.before)}, {"after", calls(c.after)}}}});
    }
    return json{
        {"version", 1},      {"command", "what-if"},        {"log", label},           {"session", field.number},
        {"other", w.other},  {"calls", field.calls.size()}, {"requests", w.requests}, {"notCompared", w.unknown},
        {"changes", changes}};
}

}  // namespace camsched_tools
