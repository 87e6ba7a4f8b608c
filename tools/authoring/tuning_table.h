// What each scene of a configuration asks of each resource at each thermal
// level, as the library answers its requests: the grid behind the table and
// the picture, rows of scenes, a column per tag, a cell per level.
#ifndef CAMSCHED_TOOLS_TUNING_TABLE_H
#define CAMSCHED_TOOLS_TUNING_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "resolve.h"
#include "snapshot.h"
#include "tag_units.h"

namespace camsched_tools {

struct TagColumn {
    int32_t id = 0;
    std::string name;       // "VELO_TAG_B_CPU_MAX"
    std::string shortName;  // "B_CPU_MAX"
    TagKind kind{};
    DisplayUnit unit{};  // for the largest value of the column
    int decimals = 0;    // the most any of its values needs in that unit
    bool haveRange = false;
    int64_t lo = 0, hi = 0;  // of the values the column shows
};

// The scene names of a snapshot that are request rows, in the order the
// file gives them.
std::vector<std::string> FileOrderNames(const Snapshot& s);

struct SceneRow {
    std::string name;       // as the file names it, or a scene asked for by --scene
    int line = 0;           // of its first scene element, 0 when the file has none
    bool requested = true;  // a camera scene asks for it; otherwise only a developer's debug property reaches it
    std::vector<Resolution> cells;  // one per level of the table
};

struct TuningTable {
    std::string file;
    std::vector<int> levels;
    std::vector<TagColumn> tags;  // grouped by resource, then in id order
    std::vector<SceneRow> rows;
};

struct TableFilter {
    std::vector<std::string> scenes;  // empty: every scene of the file
    std::vector<int32_t> tags;        // empty: every tag some entry sets
    std::vector<int> levels;          // empty: 0 to the last level
};

// Builds the table from the library's answers; s must be the configuration
// the library holds now (the last one a snapshot was taken of).
TuningTable BuildTable(const Snapshot& s, const TableFilter& filter);

// A cell's text in its column's unit, with the mark of the entry that
// answered: "2.13", "2.13~" (a lower level of the scene), "2.13*" (the
// default entry), "-" (not in the request), "x" (no request sent).
std::string CellText(const TagColumn& column, const Resolution& cell);

// The marks CellText uses, for legends.
constexpr char kMarkLowerLevel = '~';
constexpr char kMarkDefault = '*';
constexpr char kNotRequested[] = "-";
constexpr char kNoRequest[] = "x";

// "2-5", "0, 3, 7": a list of levels in short.
std::string LevelList(const std::vector<int>& levels);

// Every refused cell of the table, grouped: "backVideo4K60FPS, levels 0-7: the duration ...".
std::vector<std::string> RefusalNotes(const TuningTable& table);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TUNING_TABLE_H
