/*
 * Renders a TuningTable as plain text, CSV, Markdown or JSON. The text form measures its columns
 * in TextLayout, splits the table into blocks that aim to fit the given width, and prints each
 * with the same name column. Text and Markdown share the summary, legend and notes and show cells
 * through CellText, in display units; CSV and JSON write the settings' raw values for other
 * programs. In all of them the cells of a row are matched to the table's levels by position, so
 * both must have the same order and length.
 */
#include "table_format.h"

#include <algorithm>

#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

// The name column never grows past this; longer scene names are shortened by Fit.
constexpr size_t kLongestName = 40;
constexpr size_t kGroupGap = 2;

// Text already as wide as the column comes back uncut, so callers must measure or shorten it
// first.
std::string Pad(const std::string& s, size_t width, bool right) {
    if (s.size() >= width) return s;
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

// A name too long for its column loses its middle, where names of one kind
// differ least ("thirdPartyApp::com.ex..videochat").
std::string Fit(const std::string& name, size_t width) {
    // At width 10, head and tail are 4 each: "abcdefghijklmnop" becomes "abcd..mnop". Below 5
    // there is no useful room around the dots, and the name stays whole.
    if (name.size() <= width || width < 5) return name;
    const size_t head = (width - 2) / 2;
    const size_t tail = width - 2 - head;
    return name.substr(0, head) + ".." + name.substr(name.size() - tail);
}

// An empty unit name means a plain number, which gets no brackets.
std::string UnitSuffix(const TagColumn& c) { return c.unit.name[0] ? std::string(" (") + c.unit.name + ")" : ""; }

bool IsMark(char c) { return c == kMarkLowerLevel || c == kMarkDefault; }

// The value part of a cell and its mark (a space when it has none).
std::pair<std::string, char> Split(const std::string& text) {
    // A single character stays the value even if it is one of the marks, so the value part of a
    // cell is not emptied by the split.
    if (text.size() > 1 && IsMark(text.back())) return {text.substr(0, text.size() - 1), text.back()};
    return {text, ' '};
}

// One printed block: the tags and levels it covers, as positions in the table and not as tag ids
// or level numbers.
struct Fold {
    std::vector<size_t> tags;    // indexes of table columns
    std::vector<size_t> levels;  // indexes of table levels
};

// Lays out the text table. The constructor measures the columns, Folds chooses the blocks and
// RenderFold prints one. It keeps a reference to the table, which must outlive it.
class TextLayout {
public:
    TextLayout(const TuningTable& t, int width) : m_t(t), m_width(static_cast<size_t>(std::max(width, 20))) {
        // Starts at the length of "scene", the heading of the name column in a shared block.
        m_nameWidth = 5;
        for (const SceneRow& r : t.rows) m_nameWidth = std::max(m_nameWidth, std::min(r.name.size(), kLongestName));
        // Widths are taken without the mark and over all levels, so a tag keeps its column width
        // in each block its levels are split into.
        m_valueWidth.assign(t.tags.size(), 1);
        for (size_t c = 0; c < t.tags.size(); ++c)
            for (const SceneRow& r : t.rows)
                for (const Resolution& cell : r.cells)
                    m_valueWidth[c] = std::max(m_valueWidth[c], Split(CellText(t.tags[c], cell)).first.size());
    }

    std::string Render() {
        std::string out;
        for (const Fold& f : Folds()) out += "\n" + RenderFold(f);
        return out;
    }

private:
    // Width of one column of a tag: its values and a mark, and its name when it shares a group.
    size_t ColumnWidth(size_t c, bool shared) const {
        // The extra place is for the mark and is kept even where a cell has none, so that values
        // line up.
        const size_t w = m_valueWidth[c] + 1;
        // Several tags in one group need their names above their columns; a single tag is named in
        // the title, and its values alone set the width.
        return shared ? std::max(w, m_t.tags[c].shortName.size()) : std::max<size_t>(w, 2);
    }

    size_t GroupWidth(const std::vector<size_t>& tags) const {
        const bool shared = tags.size() > 1;
        size_t w = 0;
        // The blank goes between columns, so the first one adds none.
        for (size_t c : tags) w += ColumnWidth(c, shared) + (w ? 1 : 0);
        // Eight characters hold the heading "level 10".
        return shared ? std::max<size_t>(w, 8) : w;
    }

    size_t Width(const std::vector<size_t>& tags, size_t levels) const {
        // With a name column of 20, three levels and groups of 8, a block takes 20 + 3 * (2 + 8) =
        // 50 characters.
        return m_nameWidth + levels * (kGroupGap + GroupWidth(tags));
    }

    // Walks the tags in table order and puts each in exactly one run of neighbours. A run becomes
    // one block, or several when a single tag has too many levels for the width. Tags of one
    // resource that are not adjacent are not brought together.
    std::vector<Fold> Folds() const {
        std::vector<Fold> folds;
        const size_t levels = m_t.levels.size();
        std::vector<size_t> all(levels);
        for (size_t i = 0; i < levels; ++i) all[i] = i;
        for (size_t c = 0; c < m_t.tags.size();) {
            Fold f;
            f.tags.push_back(c);
            size_t next = c + 1;
            // Tags of one resource share a block while it fits.
            while (next < m_t.tags.size() && m_t.tags[next].kind.resource == m_t.tags[c].kind.resource) {
                // The longer group is tried on a copy, so f.tags still holds the last set that
                // fitted when the loop breaks. The test counts all levels, because a shared block
                // is not split by level.
                std::vector<size_t> more = f.tags;
                more.push_back(next);
                if (Width(more, levels) > m_width) break;
                f.tags = more;
                ++next;
            }
            if (Width(f.tags, levels) <= m_width) {
                f.levels = all;
                folds.push_back(f);
            } else {
                // Even one tag is too wide: its levels in as few even blocks as fit.
                const size_t room = m_width > m_nameWidth ? m_width - m_nameWidth : 0;
                // At width 80 with a name column of 20 and groups of 8, room is 60 and a block
                // holds 60 / 10 = 6 levels. The lower bound of 1 keeps the division below valid
                // and the loop moving, even if that one level exceeds the width.
                const size_t perBlock = std::max<size_t>(1, room / (kGroupGap + GroupWidth(f.tags)));
                const size_t blocks = std::max<size_t>(1, (levels + perBlock - 1) / perBlock);
                // Spreads the levels instead of filling each block: 13 levels at 6 a block need 3
                // blocks, and (13 + 2) / 3 = 5 gives 5, 5 and 3, not 6, 6 and 1.
                const size_t even = (levels + blocks - 1) / blocks;
                for (size_t from = 0; from < levels; from += even) {
                    Fold part = f;
                    for (size_t i = from; i < std::min(levels, from + even); ++i) part.levels.push_back(i);
                    folds.push_back(part);
                }
            }
            // Continues after the last tag taken into the group, so none is printed twice.
            c = next;
        }
        return folds;
    }

    std::string RenderFold(const Fold& f) const {
        const bool shared = f.tags.size() > 1;
        std::string title;
        if (shared) {
            title = std::string(ResourceName(m_t.tags[f.tags[0]].kind.resource)) + ":";
            for (size_t i = 0; i < f.tags.size(); ++i)
                title += (i ? ", " : " ") + m_t.tags[f.tags[i]].shortName + UnitSuffix(m_t.tags[f.tags[i]]);
        } else {
            title = m_t.tags[f.tags[0]].shortName + UnitSuffix(m_t.tags[f.tags[0]]);
        }
        // Levels are named in the title only when the block shows part of them; otherwise the
        // heading row says it all.
        if (f.levels.size() < m_t.levels.size()) {
            std::vector<int> shown;
            for (size_t l : f.levels) shown.push_back(m_t.levels[l]);
            title += (shown.size() == 1 ? ", level " : ", levels ") + LevelList(shown);
        }
        const size_t group = GroupWidth(f.tags);
        std::string head = Pad(shared ? "scene" : "scene \\ level", m_nameWidth, false);
        std::string names = Pad("", m_nameWidth, false);
        for (size_t l : f.levels) {
            const std::string label = shared ? "level " + std::to_string(m_t.levels[l]) : std::to_string(m_t.levels[l]);
            // The blank after a single tag's label stands above the mark, so the label ends over
            // the last digit of the values.
            head += std::string(kGroupGap, ' ') + (shared ? Pad(label, group, false) : Pad(label + " ", group, true));
            if (!shared) continue;
            names += std::string(kGroupGap, ' ');
            for (size_t i = 0; i < f.tags.size(); ++i)
                names += (i ? " " : "") + Pad(m_t.tags[f.tags[i]].shortName + " ", ColumnWidth(f.tags[i], true), true);
            names += std::string(group - std::min(group, GroupColumns(f.tags)), ' ');
        }
        std::string out = title + "\n" + Trimmed(head) + "\n";
        if (shared) out += Trimmed(names) + "\n";
        for (const SceneRow& r : m_t.rows) {
            std::string line = Pad(Fit(r.name, m_nameWidth), m_nameWidth, false);
            for (size_t l : f.levels) {
                line += std::string(kGroupGap, ' ');
                std::string cells;
                for (size_t i = 0; i < f.tags.size(); ++i) {
                    const size_t c = f.tags[i];
                    const auto parts = Split(CellText(m_t.tags[c], r.cells[l]));
                    // The value is right-aligned in all but the last place, which takes the mark.
                    // In a column of 5, "300" without a mark becomes " 300 " and "1200" with one
                    // fills it.
                    cells += (i ? " " : "") + Pad(parts.first, ColumnWidth(c, shared) - 1, true) + parts.second;
                }
                line += Pad(cells, group, true);
            }
            // Trimming removes the blank left for a missing mark at the end of a line.
            out += Trimmed(line) + "\n";
        }
        return out;
    }

    size_t GroupColumns(const std::vector<size_t>& tags) const {
        size_t w = 0;
        for (size_t c : tags) w += ColumnWidth(c, tags.size() > 1) + (w ? 1 : 0);
        return w;
    }

    static std::string Trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    const TuningTable& m_t;
    size_t m_width;
    size_t m_nameWidth;
    std::vector<size_t> m_valueWidth;
};

std::string Legend() {
    // Begins with a std::string so that each + joins text; the marks are the constants Split looks
    // for, which keeps the legend in step with the cells.
    return std::string("a value is the scene's own entry at the level; ") + kMarkLowerLevel +
           " a lower level of the scene, " + kMarkDefault + " " + DefaultSceneName() + ", " + kNotRequested +
           " not in the request, " + kNoRequest + " no request\n";
}

// One line with its newline, which TableMarkdown takes off again.
std::string Summary(const TuningTable& t) {
    std::vector<int> levels = t.levels;
    return t.file + ": " + std::to_string(t.rows.size()) + (t.rows.size() == 1 ? " scene, " : " scenes, ") +
           (levels.size() == 1 ? "level " : "levels ") + LevelList(levels) + ", " + std::to_string(t.tags.size()) +
           (t.tags.size() == 1 ? " tag\n" : " tags\n");
}

// The notes after a table: refused cells, and rows no camera scene asks for.
std::string Notes(const TuningTable& t, bool markdown) {
    // Escapes for Markdown only. Each note passes through it once, as a second pass would escape
    // the backslashes too.
    auto text = [markdown](const std::string& s) { return markdown ? MarkdownCell(s) : s; };
    std::string out;
    const std::vector<std::string> refused = RefusalNotes(t);
    if (!refused.empty()) {
        out += "\n" + text(std::string(kNoRequest) + " no request:") + "\n";
        for (const std::string& n : refused) out += (markdown ? "- " : "  ") + text(n) + "\n";
    }
    std::string unasked;
    for (const SceneRow& r : t.rows)
        if (!r.requested) unasked += (unasked.empty() ? "" : ", ") + r.name;
    if (!unasked.empty())
        out += "\n" +
               text("no camera scene asks for " + unasked +
                    " (a developer's debug scene property reaches them; shown as it would)") +
               "\n";
    return out;
}

std::string CsvField(const std::string& s) {
    // Only a comma, a quote or a line break needs quoting. Inner quotes are doubled: 5" lens
    // becomes "5"" lens".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::string TableText(const TuningTable& t, int width) {
    std::string out = Summary(t) + Legend();
    // With no tags or no rows the layout and the notes are skipped.
    if (t.tags.empty() || t.rows.empty()) return out + "\n(no settings to show)\n";
    return out + TextLayout(t, width).Render() + Notes(t, false);
}

std::string TableCsv(const TuningTable& t) {
    std::string out = "scene,level,sent,entry_scene,entry_level,entry_line,fallback,cause";
    // The heading uses kind.unit, the unit of the raw values below, where the text table shows the
    // display unit.
    for (const TagColumn& c : t.tags)
        out += "," + CsvField(c.name + (c.kind.unit[0] ? std::string(" (") + c.kind.unit + ")" : ""));
    out += "\n";
    for (const SceneRow& r : t.rows) {
        for (size_t l = 0; l < t.levels.size(); ++l) {
            const Resolution& cell = r.cells[l];
            // One line for each scene and level. A cell without an answer still writes three empty
            // entry fields, or the tag columns after them would shift.
            out += CsvField(r.name) + "," + std::to_string(t.levels[l]) + "," + (cell.sent ? "1" : "0") + ",";
            if (cell.answered)
                out += CsvField(cell.entry.scene) + "," + std::to_string(cell.entry.level) + "," +
                       (cell.entry.line ? std::to_string(cell.entry.line) : "") + ",";
            else
                out += ",,,";
            out += std::string(FallbackName(cell.fallback)) + "," + CsvField(cell.why);
            for (const TagColumn& c : t.tags) {
                // A cell that is not sent, or lacks this setting, gives an empty field, which
                // keeps it apart from a real 0.
                const ZrVeloSched::OutputInfo* p = cell.sent ? cell.Setting(c.id) : nullptr;
                out += "," + (p ? std::to_string(p->value) : std::string());
            }
            out += "\n";
        }
    }
    return out;
}

std::string MarkdownCell(const std::string& text) {
    std::string out;
    for (char c : text) {
        // These characters would end the cell or start formatting: a_b|c becomes a\_b\|c. Line
        // breaks turn into blanks further down, since a table row must stay on one line.
        if (c == '|' || c == '\\' || c == '`' || c == '*' || c == '_' || c == '<' || c == '[' || c == ']' || c == '~')
            out += '\\';
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out;
}

std::string TableMarkdown(const TuningTable& t) {
    // The newline goes before escaping, which would make it a blank, and Markdown does not close
    // bold text when a blank stands before the asterisks.
    std::string out = "**" + MarkdownCell(Summary(t).substr(0, Summary(t).size() - 1)) + "**\n\n" +
                      MarkdownCell(Legend().substr(0, Legend().size() - 1)) + "\n";
    for (const TagColumn& c : t.tags) {
        out += "\n#### " + MarkdownCell(c.shortName + UnitSuffix(c)) + "\n\n| scene |";
        // Built in the same loop as the heading, because a Markdown table needs as many rule cells
        // as heading cells. The colon aligns the values right.
        std::string rule = "|---|";
        for (int level : t.levels) {
            out += " " + std::to_string(level) + " |";
            rule += "---:|";
        }
        out += "\n" + rule + "\n";
        for (const SceneRow& r : t.rows) {
            out += "| " + MarkdownCell(r.name) + " |";
            for (const Resolution& cell : r.cells) out += " " + MarkdownCell(CellText(c, cell)) + " |";
            out += "\n";
        }
    }
    return out + Notes(t, true);
}

// Values are raw, with the display unit and divisor given beside each tag. What is unknown, such
// as a range or a line, is written as null and not left out.
json TableJson(const TuningTable& t) {
    json j{{"version", kTableJsonVersion}, {"command", "table"}, {"file", t.file}, {"levels", t.levels}};
    // An explicit array, so that a table without tags gives [] and not null.
    json tags = json::array();
    for (const TagColumn& c : t.tags) {
        tags.push_back({{"tag", c.name},
                        {"id", c.id},
                        {"short", c.shortName},
                        {"resource", ResourceName(c.kind.resource)},
                        {"unit", c.kind.unit},
                        {"display", {{"unit", c.unit.name}, {"divisor", c.unit.divisor}}},
                        {"min", c.haveRange ? json(c.lo) : json(nullptr)},
                        {"max", c.haveRange ? json(c.hi) : json(nullptr)}});
    }
    j["tags"] = tags;
    json rows = json::array();
    for (const SceneRow& r : t.rows) {
        // The request is worked out again from the row's name, to show which scene and app would
        // be asked for.
        const SceneRequest request = RequestFor(r.name);
        json row{
            {"name", r.name},
            {"line", r.line > 0 ? json(r.line) : json(nullptr)},
            {"requested", r.requested},
            {"request", {{"scene", request.scene}, {"app", request.app.empty() ? json(nullptr) : json(request.app)}}}};
        json cells = json::array();
        for (const Resolution& cell : r.cells) {
            // An object from the start, so a cell with nothing sent gives {}. A setting the cell
            // lacks has no key at all.
            json values = json::object();
            for (const TagColumn& c : t.tags) {
                const ZrVeloSched::OutputInfo* p = cell.sent ? cell.Setting(c.id) : nullptr;
                if (p) values[c.name] = p->value;
            }
            // An empty name stands for no fallback and becomes null, as does a cell without an
            // answer.
            const char* fallback = FallbackName(cell.fallback);
            cells.push_back({{"level", cell.level},
                             {"sent", cell.sent},
                             {"entry", EntryJson(cell)},
                             {"fallback", cell.answered && fallback[0] ? json(fallback) : json(nullptr)},
                             {"durationMs", cell.durationMs},
                             {"cause", CauseJson(cell)},
                             {"values", values}});
        }
        row["levels"] = cells;
        rows.push_back(row);
    }
    j["scenes"] = rows;
    return j;
}

}  // namespace camsched_tools
