// What two configurations do differently: entries keyed by scene, level and
// tag, the use switch and the temperature table, independent of formatting,
// comments and of the order of elements where the order changes no answer.
#ifndef CAMSCHED_TOOLS_DIFF_H
#define CAMSCHED_TOOLS_DIFF_H

#include <string>
#include <vector>

#include "snapshot.h"

namespace camsched_tools {

struct Change {
    enum Kind { Added, Removed, Changed } kind = Changed;
    std::string
        what;  // "use-switch", "temperature-table", "temperature", "entry", "enable", "duration", "setting", "answer"
    std::string scene;          // entry, enable, duration, setting, answer
    int level = -1;             // entry, enable, duration, setting, answer; the level of a temperature
    std::string tag;            // setting
    int temperature = 0;        // temperature
    std::string before, after;  // values, empty when absent
    int lineA = 0, lineB = 0;
    std::string note;  // why the order of the file matters here, when it does
};

const char* ChangeKindName(Change::Kind kind);

// Both snapshots must be of files the loader accepted.
std::vector<Change> DiffSnapshots(const Snapshot& a, const Snapshot& b);

// One line of text: "~ backNormalPreview level 0 VELO_TAG_GPU_MIN: 285 -> 300 (a.xml:12, b.xml:12)".
std::string FormatChange(const Change& c, const std::string& fileA, const std::string& fileB);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DIFF_H
