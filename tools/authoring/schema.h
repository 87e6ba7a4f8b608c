// The XML Schema of a configuration for editors, written from the library's
// vocabulary so that it names exactly the tags and limits the loader knows.
#ifndef CAMSCHED_TOOLS_SCHEMA_H
#define CAMSCHED_TOOLS_SCHEMA_H

#include <string>

namespace camsched_tools {

std::string ConfigSchema();

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCHEMA_H
