// camsched-config query: prints what the library sends for one scene (the
// query itself is authoring's).
#ifndef CAMSCHED_TOOLS_QUERY_COMMAND_H
#define CAMSCHED_TOOLS_QUERY_COMMAND_H

#include <string>
#include <vector>

#include "query.h"

namespace camsched_tools {

struct QueryOptions {
    std::string file;      // "-": standard input
    std::string scene;     // name or number, as given
    QueryRequest request;  // its scene is filled in from scene
    bool verbose = false;
    bool json = false;
    bool ids = false;               // rows as "98=0 0=300000 ...", as the library sends them
    std::vector<std::string> tags;  // only these settings in the rows (names, short names or ids)
};

// 0: the library sent a request (every row of a sweep answered), 1: it
// refused the scene (a row without answer) or could not initialise, 2: the
// query itself could not run (a file the loader refuses among its reasons).
int RunQueryCommand(QueryOptions q);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_QUERY_COMMAND_H
