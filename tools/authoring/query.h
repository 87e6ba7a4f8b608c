// What the library sends for one scene: its own code run in the tool on a
// scratch device holding the configuration, asked once, at given levels, or
// at every level and every temperature of the table, with the entry of the
// configuration that answered each request.
#ifndef CAMSCHED_TOOLS_QUERY_H
#define CAMSCHED_TOOLS_QUERY_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "resolve.h"
#include "secret.h"
#include "snapshot.h"
#include "velo_trace.h"

namespace camsched_tools {

struct QueryRequest {
    int32_t scene = 0;
    std::string app;
    int durationMs = 0;
    bool haveTemperature = false;
    int temperature = 0;
    bool haveLevel = false;  // ask at level, bypassing the temperature
    int level = 0;
    bool sweep = false;                                      // every level, then every temperature of the table
    std::vector<std::pair<std::string, std::string>> props;  // set after the temperature's
};

// One request and its answer.
struct QueryRow {
    int level = -1;  // the level asked at
    bool haveTemperature = false;
    int temperature = 0;  // the temperature that gave the level
    int result = 0;       // what veloEnableFunc (or the service) returned
    bool answered = false;
    std::string entryScene;  // the entry that answered
    int entryLevel = -1;
    int entryLine = 0;
    std::string fallback;         // "", "lower-level", "default", "default-lower-level"
    std::vector<VeloCall> calls;  // what reached the Velo service
    // When nothing reached it: why, as the library's lookup has it.
    Cause cause = Cause::None;
    bool unknownScene = false;  // the scene number is none of the library's
    int causeLine = 0;
    std::string why;
    std::vector<std::string> lines;  // "  log: ..." and "  velo: ..." as they came
};

struct QueryRun {
    int init = 0;                        // InitializeFunc's result; nothing was asked unless 0
    std::vector<std::string> initLines;  // as the rows' lines, while the library initialised
    std::vector<QueryRow> rows;

    // Every row got a request and the library's result 0.
    bool AllAnswered() const;
};

// Whether the request asks at levels (--level, --sweep) rather than once.
bool AsksAtLevels(const QueryRequest& request);

// Runs the query; plain is the configuration snapshot was taken of. False,
// with why, when the query could not run (no scratch device, a property
// that cannot be set); a library that does not initialise is a run.
bool RunQuery(const Snapshot& snapshot, const Secret& plain, const QueryRequest& request, QueryRun* run,
              std::string* why);

// "backVideo30FPS level 3 (line 219, the nearest lower level)", "boost event",
// "no request: the duration 12000 ms of backVideo4K60FPS (line 246) is above ...".
std::string DescribeAnswer(const QueryRow& row);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_QUERY_H
