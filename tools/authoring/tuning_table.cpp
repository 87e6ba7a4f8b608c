/*
 * Builds the grid of scenes, tags and levels from the library's answers, and turns its cells and
 * refusals into text. BuildTable resolves the rows first, because the columns take their range,
 * unit and decimals from the resolved cells. CellText and RefusalNotes then read the finished
 * table and ask the library nothing more. A row's cells run parallel to the table's levels, and
 * code that walks one by index relies on the other.
 */
#include "tuning_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "tag_names.h"

namespace camsched_tools {
namespace {

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// The tree is asked before the name is marked as seen, so an entry the tree does not hold cannot
// hide a later entry of the same scene that it does.
std::vector<std::string> FileOrderNames(const Snapshot& s) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& e : s.entries)
        if (s.tree.count(ZrVeloSched::xmlInputInfo{e.sceneName, e.thermalLevel}) && seen.insert(e.sceneName).second)
            names.push_back(e.sceneName);
    return names;
}

TuningTable BuildTable(const Snapshot& s, const TableFilter& filter) {
    TuningTable t;
    t.file = s.file;
    t.levels = filter.levels;
    if (t.levels.empty())
        for (int level = 0; level < kLevels; ++level) t.levels.push_back(level);

    // Scenes named in the filter are taken as they are, so one without an entry in the file still
    // gets a row, showing what answers in its place.
    const std::vector<std::string> names = filter.scenes.empty() ? FileOrderNames(s) : filter.scenes;
    for (const std::string& name : names) {
        SceneRow row;
        row.name = name;
        row.line = s.SceneLine(name);
        row.requested = IsRequestedName(name);
        const SceneRequest request = RequestFor(name);
        for (int level : t.levels) row.cells.push_back(Resolve(s, request, level));
        t.rows.push_back(std::move(row));
    }

    // Columns: the tags asked, or every tag an entry of the file sets.
    std::vector<int32_t> ids = filter.tags;
    if (ids.empty()) {
        // The set gives each id once and in rising order, which the final sort by resource relies
        // on.
        std::set<int32_t> set;
        for (const auto& kv : s.tree)
            for (const auto& p : kv.second.params) set.insert(p.id);
        ids.assign(set.begin(), set.end());
    }
    for (int32_t id : ids) {
        TagColumn c;
        c.id = id;
        c.name = TagNameOrLabel(id);
        c.shortName = ShortTagName(c.name);
        c.kind = KindOfTag(c.name);
        for (const SceneRow& row : t.rows) {
            for (const Resolution& cell : row.cells) {
                const ZrVeloSched::OutputInfo* p = cell.sent ? cell.Setting(id) : nullptr;
                if (!p) continue;
                // The first value found sets both ends. Starting from the initial zeros would
                // stretch a range such as 300 to 800 down to 0.
                c.lo = c.haveRange ? std::min<int64_t>(c.lo, p->value) : p->value;
                c.hi = c.haveRange ? std::max<int64_t>(c.hi, p->value) : p->value;
                c.haveRange = true;
            }
        }
        // The unit must be fixed before the decimals are counted, since the digits a value needs
        // depend on it. A column without values has the range 0 to 0, so a kHz column is then in
        // MHz.
        c.unit = DisplayUnitFor(c.kind.quantity, std::max(Magnitude(c.lo), Magnitude(c.hi)));
        for (const SceneRow& row : t.rows)
            for (const Resolution& cell : row.cells)
                if (const ZrVeloSched::OutputInfo* p = cell.sent ? cell.Setting(id) : nullptr)
                    c.decimals = std::max(c.decimals, DecimalsShown(c.unit, p->value));
        t.tags.push_back(c);
    }
    // Tags given in the filter keep the order asked for. Otherwise the stable sort groups by
    // resource and leaves the id order within a group.
    if (filter.tags.empty())
        std::stable_sort(t.tags.begin(), t.tags.end(), [](const TagColumn& a, const TagColumn& b) {
            return static_cast<int>(a.kind.resource) < static_cast<int>(b.kind.resource);
        });
    return t;
}

// A refused cell is told apart before its settings are read, so "x" wins over "-". A default entry
// gets the same mark whether it answered at the asked level or at a lower one.
std::string CellText(const TagColumn& column, const Resolution& cell) {
    if (!cell.sent) return kNoRequest;
    const ZrVeloSched::OutputInfo* p = cell.Setting(column.id);
    if (!p) return kNotRequested;
    std::string text = FormatFixed(column.unit, p->value, column.decimals);
    if (cell.fallback == Fallback::LowerLevel) text += kMarkLowerLevel;
    if (cell.fallback == Fallback::Default || cell.fallback == Fallback::DefaultLowerLevel) text += kMarkDefault;
    return text;
}

// Walks runs of consecutive levels, i at the start and j at the end of one. A run of two is
// written with a comma and a longer one with a dash: 0, 1, 2, 5, 6 gives "0-2, 5, 6". The list
// must be ascending for runs to be found.
std::string LevelList(const std::vector<int>& levels) {
    std::string s;
    for (size_t i = 0; i < levels.size();) {
        size_t j = i;
        while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
        s += (s.empty() ? "" : ", ") + std::to_string(levels[i]);
        if (j > i) s += (j == i + 1 ? ", " : "-") + std::to_string(levels[j]);
        i = j + 1;
    }
    return s;
}

std::vector<std::string> RefusalNotes(const TuningTable& t) {
    std::vector<std::string> notes;
    for (const SceneRow& row : t.rows) {
        // One note per reason, with the levels it stands for, in the order met.
        std::vector<std::pair<std::string, std::vector<int>>> reasons;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Resolution& cell = row.cells[i];
            if (cell.sent) continue;
            // Reasons are searched in a vector rather than kept in a map, which would sort them by
            // text and lose the order of the levels.
            auto it =
                std::find_if(reasons.begin(), reasons.end(), [&cell](const auto& r) { return r.first == cell.why; });
            if (it == reasons.end()) it = reasons.insert(reasons.end(), {cell.why, {}});
            it->second.push_back(t.levels[i]);
        }
        for (const auto& r : reasons)
            notes.push_back(row.name + (r.second.size() == 1 ? ", level " : ", levels ") + LevelList(r.second) + ": " +
                            r.first);
    }
    return notes;
}

}  // namespace camsched_tools
