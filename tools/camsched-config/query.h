// camsched-config query: the request the library sends for one scene.
#ifndef CAMSCHED_TOOLS_QUERY_H
#define CAMSCHED_TOOLS_QUERY_H

#include <string>
#include <utility>
#include <vector>

namespace camsched_tools {

struct QueryOptions {
    std::string file;
    std::string scene;  // name or number
    std::string app;
    int durationMs = 0;
    bool haveTemperature = false;
    int temperature = 0;
    std::vector<std::pair<std::string, std::string>> props;
    bool verbose = false;
};

// 0: the library sent a request, 1: it refused the scene, 2: the query
// itself could not run.
int RunQuery(const QueryOptions& q);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_QUERY_H
