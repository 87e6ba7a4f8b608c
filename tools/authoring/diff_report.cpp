/*
 * Presents a Diff as plain text, as Markdown tables or as JSON. The two readable forms share their
 * wording: Subject, Values and Where describe a change, FormatEffect describes an effect, and
 * Grouped merges neighbouring levels whose effect text is identical. The JSON is built from the
 * fields instead, with raw numbers, booleans, and null for what is absent, and keeps one effect
 * per level. The file names serve as labels, fileA for the state before and fileB for the state
 * after.
 */
#include "diff_report.h"

#include "table_format.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

// Reads one side of a change. The last return is for temperatures, whose value is a level; an
// entry has no value, so callers deal with it before they come here.
std::string Value(const Change& c, bool after) {
    const int64_t v = after ? c.after : c.before;
    if (c.what == "setting") return FormatTagValue(c.tag, v);
    if (c.what == "duration") return std::to_string(v) + " ms";
    if (c.what == "use-switch") return v ? "on" : "off";
    if (c.what == "temperature-table") return v ? "enabled" : "disabled";
    if (c.what == "enable") return v ? "true" : "false";
    return "level " + std::to_string(v);
}

std::string Subject(const Change& c) {
    if (c.what == "use-switch") return "use switch";
    if (c.what == "temperature-table") return "temperature table";
    if (c.what == "temperature") return "temperature " + std::to_string(c.temperature);
    // An enable or a duration is the scene element's, at its line: no levels.
    std::string s = c.scene;
    // A change told once for several levels has -1 here and names none of them.
    if (c.level >= 0) s += " level " + std::to_string(c.level);
    if (c.what == "setting") s += " " + ShortTagName(c.tag);
    if (c.what == "duration" || c.what == "enable") s += " " + c.what;
    return s;
}

std::string Where(const Change& c, const std::string& fileA, const std::string& fileB) {
    std::string where;
    if (c.lineA) where += fileA + ":" + std::to_string(c.lineA);
    if (c.lineB) where += (where.empty() ? "" : ", ") + fileB + ":" + std::to_string(c.lineB);
    return where;
}

char Mark(const Change& c) { return c.kind == Change::Added ? '+' : c.kind == Change::Removed ? '-' : '~'; }

std::string EntryText(const Resolution& r, const std::string& file) {
    std::string s = r.entry.scene + " level " + std::to_string(r.entry.level);
    if (r.entry.line) s += " (" + file + ":" + std::to_string(r.entry.line) + ")";
    if (r.fallback == Fallback::Default || r.fallback == Fallback::DefaultLowerLevel) s += ", the fall-back";
    return s;
}

std::string Setting(const std::string& tag, bool has, int32_t v) {
    return has ? FormatTagValue(tag, v) : "not requested";
}

std::string SettingsText(const Effect& e) {
    std::string s;
    for (const SettingEffect& x : e.settings) {
        // With both values present they are formatted as a pair; otherwise the side without one
        // reads "not requested".
        const auto pair = x.hasBefore && x.hasAfter ? FormatTagPair(x.tag, x.before, x.after)
                                                    : std::make_pair(Setting(x.tag, x.hasBefore, x.before),
                                                                     Setting(x.tag, x.hasAfter, x.after));
        s += (s.empty() ? "" : ", ") + ShortTagName(x.tag) + " " + pair.first + " -> " + pair.second;
    }
    if (e.unchanged == 0) return s;
    std::string rest;
    // Up to three unchanged settings are named, more are only counted: five read as "5 others
    // unchanged" after a list of changes and as "5 settings unchanged" on their own.
    if (e.unchanged <= 3) {
        for (const std::string& t : e.unchangedTags) rest += (rest.empty() ? "" : ", ") + ShortTagName(t);
        rest += " unchanged";
    } else {
        rest = std::to_string(e.unchanged) + (s.empty() ? " settings unchanged" : " others unchanged");
    }
    return s.empty() ? rest : s + "; " + rest;
}

json State(const Resolution& r) {
    const char* fallback = FallbackName(r.fallback);
    // The entry and the cause are written whether or not the request was sent; the fallback is
    // null when nothing answered or when its name is empty.
    return json{{"sent", r.sent},
                {"entry", EntryJson(r)},
                {"fallback", r.answered && fallback[0] ? json(fallback) : json(nullptr)},
                {"cause", CauseJson(r)}};
}

json Number(bool has, int64_t v) { return has ? json(v) : json(nullptr); }

json ChangeJsonV2(const Change& c) {
    // These three hold 1 or 0 in the change and become true or false in the JSON.
    const bool flag = c.what == "use-switch" || c.what == "temperature-table" || c.what == "enable";
    json before = nullptr, after = nullptr;
    // An entry change keeps both values null: its kind already tells which file has it.
    if (c.what != "entry") {
        before = !c.hasBefore ? json(nullptr) : flag ? json(c.before != 0) : json(c.before);
        after = !c.hasAfter ? json(nullptr) : flag ? json(c.after != 0) : json(c.after);
    }
    // The level is filled for an entry or a setting only. An enable or a duration told once has
    // its levels in the array, and a switch or a temperature leaves both null.
    const bool entryLevel = c.what == "entry" || c.what == "setting";
    const char* unit = c.what == "setting" ? KindOfTag(c.tag).unit : c.what == "duration" ? "ms" : "";
    return json{{"change", ChangeKindName(c.kind)},
                {"what", c.what},
                {"scene", c.scene.empty() ? json(nullptr) : json(c.scene)},
                {"level", entryLevel ? json(c.level) : json(nullptr)},
                {"levels", c.levels.empty() ? json(nullptr) : json(c.levels)},
                {"tag", c.what == "setting" ? json(c.tag) : json(nullptr)},
                {"id", c.what == "setting" ? json(c.tagId) : json(nullptr)},
                {"unit", unit[0] ? json(unit) : json(nullptr)},
                {"temperature", c.what == "temperature" ? json(c.temperature) : json(nullptr)},
                {"before", before},
                {"after", after},
                {"lineA", c.lineA > 0 ? json(c.lineA) : json(nullptr)},
                {"lineB", c.lineB > 0 ? json(c.lineB) : json(nullptr)},
                {"note", c.note.empty() ? json(nullptr) : json(c.note)}};
}

// Effects of one scene at neighbouring levels that read the same, as one.
struct EffectGroup {
    std::string scene;
    std::vector<int> levels;
    std::string text;
};

std::vector<EffectGroup> Grouped(const Diff& d, const std::string& fileA, const std::string& fileB) {
    std::vector<EffectGroup> groups;
    // Only the last group can grow, so the effects of a scene must come together and in rising
    // level order. Equal texts at levels 2, 3 and 5 give the groups {2, 3} and {5}, since 3 + 1 is
    // not 5.
    for (const Effect& e : d.effects) {
        const std::string text = FormatEffect(e, fileA, fileB);
        if (!groups.empty() && groups.back().scene == e.scene && groups.back().text == text &&
            groups.back().levels.back() + 1 == e.level) {
            groups.back().levels.push_back(e.level);
            continue;
        }
        groups.push_back({e.scene, {e.level}, text});
    }
    return groups;
}

std::string Levels(const std::vector<int>& levels) {
    return (levels.size() == 1 ? "level " : "levels ") + LevelList(levels);
}

// A changed setting's two values read in one unit.
std::pair<std::string, std::string> Values(const Change& c) {
    // An added or removed change has one side only; the other becomes an empty string, which
    // leaves its Markdown cell blank.
    if (c.what == "setting" && c.hasBefore && c.hasAfter) return FormatTagPair(c.tag, c.before, c.after);
    return {c.hasBefore ? Value(c, false) : std::string(), c.hasAfter ? Value(c, true) : std::string()};
}

}  // namespace

// An entry names the file that has it, a changed value gives both sides, and an added or removed
// one gives the side that exists. A duration reads, for example, "~ preview duration: 300 ms ->
// 500 ms (a.xml:12, b.xml:14)".
std::string FormatChange(const Change& c, const std::string& fileA, const std::string& fileB) {
    std::string s = std::string(1, Mark(c)) + " " + Subject(c);
    if (c.what == "entry")
        s += ": only in " + (c.kind == Change::Added ? fileB : fileA);
    else if (c.kind == Change::Changed)
        s += ": " + Values(c).first + " -> " + Values(c).second;
    else
        s += ": " + Value(c, c.kind == Change::Added);
    const std::string where = Where(c, fileA, fileB);
    if (!where.empty()) s += " (" + where + ")";
    if (!c.note.empty()) s += "; " + c.note;
    return s;
}

std::string FormatEffect(const Effect& e, const std::string& fileA, const std::string& fileB) {
    const Resolution& x = e.before;
    const Resolution& y = e.after;
    if (x.sent && y.sent) {
        std::string settings = SettingsText(e);
        // With the same scene, level and fallback on both sides the settings tell everything;
        // otherwise the answering entries are named first, even when the settings are equal.
        if (x.entry.scene == y.entry.scene && x.entry.level == y.entry.level && x.fallback == y.fallback)
            return settings;
        return "answered by " + EntryText(x, fileA) + " -> " + EntryText(y, fileB) + "; " +
               (e.settings.empty() ? std::string("the same settings") : settings);
    }
    // A reason's lines are of the file it is given for.
    if (x.sent) return "no request now (" + fileB + "): " + y.why;
    if (y.sent) {
        std::string settings;
        // Nothing was sent before, so EffectOf gave each setting an after value and no before.
        for (const SettingEffect& s : e.settings)
            settings += (settings.empty() ? "" : ", ") + ShortTagName(s.tag) + " " + FormatTagValue(s.tag, s.after);
        return "sent now, by " + EntryText(y, fileB) + ": " + settings + "; refused before (" + fileA + "): " + x.why;
    }
    // Both requests were refused; the effect is here because the causes, or whether an entry
    // answered, differ.
    return "still no request (" + fileB + "): " + y.why + "; before (" + fileA + "): " + x.why;
}

// Without changes and effects the result is an empty string, so a caller has to word that case
// itself.
std::string DiffText(const Diff& d, const std::string& fileA, const std::string& fileB) {
    std::string out;
    for (const Change& c : d.changes) out += FormatChange(c, fileA, fileB) + "\n";
    const std::vector<EffectGroup> groups = Grouped(d, fileA, fileB);
    if (groups.empty()) return out;
    out += "\nwhat the library sends differently:\n";
    for (const EffectGroup& g : groups) out += "  " + g.scene + " " + Levels(g.levels) + ": " + g.text + "\n";
    return out;
}

std::string DiffMarkdown(const Diff& d, const std::string& fileA, const std::string& fileB) {
    std::string out = "**camsched-config diff** `" + MarkdownCell(fileA) + "` → `" + MarkdownCell(fileB) + "`: ";
    if (!d.Different()) return out + "no difference in what the library does.\n";
    // The heading counts the changes; effects are not in the number.
    out += std::to_string(d.changes.size()) + (d.changes.size() == 1 ? " change" : " changes") + "\n\n";
    out += "| | change | before | after | where |\n|---|---|---|---|---|\n";
    for (const Change& c : d.changes) {
        // An entry has no values: both cells stay blank, and the subject names the file that has
        // it.
        const bool entry = c.what == "entry";
        const std::string before = entry ? "" : Values(c).first, after = entry ? "" : Values(c).second;
        std::string subject = Subject(c);
        if (c.what == "entry") subject += ": only in " + (c.kind == Change::Added ? fileB : fileA);
        if (!c.note.empty()) subject += " (" + c.note + ")";
        // Tildes can mark struck-out text in Markdown, hence the backslash before the mark of a
        // changed value.
        out += std::string("| ") + (Mark(c) == '~' ? "\\~" : std::string(1, Mark(c))) + " | " + MarkdownCell(subject) +
               " | " + MarkdownCell(before) + " | " + MarkdownCell(after) + " | " +
               MarkdownCell(Where(c, fileA, fileB)) + " |\n";
    }
    const std::vector<EffectGroup> groups = Grouped(d, fileA, fileB);
    if (groups.empty()) return out;
    out += "\n**What the library sends differently**\n\n| scene | levels | effect |\n|---|---|---|\n";
    for (const EffectGroup& g : groups)
        out += "| " + MarkdownCell(g.scene) + " | " + LevelList(g.levels) + " | " + MarkdownCell(g.text) + " |\n";
    return out;
}

json DiffJsonV2(const Diff& d, const std::string& fileA, const std::string& fileB) {
    json j{{"version", kDiffJsonVersion}, {"command", "diff"}, {"a", fileA}, {"b", fileB}};
    json changes = json::array();
    for (const Change& c : d.changes) changes.push_back(ChangeJsonV2(c));
    json effects = json::array();
    for (const Effect& e : d.effects) {
        // Lists the settings that differ; the equal ones appear below as a count, without their
        // tags.
        json settings = json::array();
        for (const SettingEffect& s : e.settings)
            settings.push_back({{"tag", s.tag},
                                {"id", s.id},
                                {"unit", KindOfTag(s.tag).unit[0] ? json(KindOfTag(s.tag).unit) : json(nullptr)},
                                {"before", Number(s.hasBefore, s.before)},
                                {"after", Number(s.hasAfter, s.after)}});
        effects.push_back({{"scene", e.scene},
                           {"level", e.level},
                           {"before", State(e.before)},
                           {"after", State(e.after)},
                           {"settings", settings},
                           {"unchanged", e.unchanged}});
    }
    j["different"] = d.Different();
    j["changes"] = changes;
    j["effects"] = effects;
    return j;
}

}  // namespace camsched_tools
