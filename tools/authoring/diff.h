// What two configurations do differently: entries keyed by scene, level and
// tag, the use switch and the temperature table, independent of formatting,
// comments and of the order of elements where the order changes no answer;
// and the effect: per scene and level, what the library sends before and
// after, as its own lookup decides.
#ifndef CAMSCHED_TOOLS_DIFF_H
#define CAMSCHED_TOOLS_DIFF_H

#include <cstdint>
#include <string>
#include <vector>

#include "resolve.h"
#include "snapshot.h"

namespace camsched_tools {

struct Change {
    enum Kind { Added, Removed, Changed } kind = Changed;
    // "use-switch", "temperature-table", "temperature", "entry", "enable",
    // "duration", "setting"; and "answer" in the first version's list only.
    std::string what;
    std::string scene;        // entry, enable, duration, setting, answer
    int level = -1;           // entry, setting, answer; enable and duration per entry
    std::vector<int> levels;  // enable, duration told once: the levels of the scene's entries it holds for
    int32_t tagId = -1;       // setting
    std::string tag;          // setting
    int temperature = 0;      // temperature
    // A setting's value, a duration, a level (temperature, answer), 1 or 0 for
    // a switch or a flag; absent for what is not there.
    bool hasBefore = false, hasAfter = false;
    int64_t before = 0, after = 0;
    int lineA = 0, lineB = 0;
    std::string note;  // why the order of the file matters here, when it does
};

const char* ChangeKindName(Change::Kind kind);

// Every difference of the files, an enable or a duration once per entry, as
// the first version of the JSON lists them. Both snapshots must be of files
// the loader accepted.
std::vector<Change> EntryChanges(const Snapshot& a, const Snapshot& b);

// The first version's "answer" changes: levels whose tree lookup another
// level of the name answers now, the default entry left out.
std::vector<Change> AnswerChanges(const Snapshot& a, const Snapshot& b);

// EntryChanges, then AnswerChanges: the first version's list.
std::vector<Change> DiffSnapshots(const Snapshot& a, const Snapshot& b);

// A before or after of a change as the first version wrote it ("level 4",
// "on", "true", "350"); empty when absent.
std::string FirstVersionText(const Change& c, bool after);

struct SettingEffect {
    int32_t id = 0;
    std::string tag;
    bool hasBefore = false, hasAfter = false;
    int32_t before = 0, after = 0;
};

// What a request for one scene at one level gets before and after.
struct Effect {
    std::string scene;
    int level = 0;
    Resolution before, after;
    std::vector<SettingEffect> settings;  // those that differ, in tag id order
    size_t unchanged = 0;                 // sent the same in both
    std::vector<std::string> unchangedTags;
};

struct Diff {
    std::vector<Change> changes;  // an enable or a duration once, at its own line
    std::vector<Effect> effects;
    bool Different() const { return !changes.empty() || !effects.empty(); }
};

// requestsA and requestsB: ResolveAll of each file with the other's names.
Diff DiffConfigurations(const Snapshot& a, const Snapshot& b, const RequestGrid& requestsA,
                        const RequestGrid& requestsB);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DIFF_H
