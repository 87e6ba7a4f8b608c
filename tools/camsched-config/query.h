// camsched-config query: the request the library sends for one scene, at the
// configured temperature, at a given level, or at every level and
// temperature of the table.
#ifndef CAMSCHED_TOOLS_QUERY_H
#define CAMSCHED_TOOLS_QUERY_H

#include <string>
#include <utility>
#include <vector>

namespace camsched_tools {

struct QueryOptions {
    std::string file;   // "-": standard input
    std::string scene;  // name or number
    std::string app;
    int durationMs = 0;
    bool haveTemperature = false;
    int temperature = 0;
    bool haveLevel = false;
    int level = 0;
    bool sweep = false;
    std::vector<std::pair<std::string, std::string>> props;
    bool verbose = false;
    bool json = false;
};

// 0: the library sent a request (every row of a sweep answered), 1: it
// refused the scene (a row without answer), 2: the query itself could not run.
int RunQuery(const QueryOptions& q);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_QUERY_H
