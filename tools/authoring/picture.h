// The tuning table as a picture: per tag a heat map of scene by thermal
// level, coloured by value against the tag's range with the value in each
// cell and the entry that answered marked, and the temperature table as a
// step chart of the levels the library maps temperatures to.
#ifndef CAMSCHED_TOOLS_PICTURE_H
#define CAMSCHED_TOOLS_PICTURE_H

#include <string>

#include "snapshot.h"
#include "tuning_table.h"

namespace camsched_tools {

// An SVG document. s must be the configuration the library holds now (the
// table's): the step chart asks the library for each temperature's level.
std::string ConfigPictureSvg(const TuningTable& table, const Snapshot& s);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_PICTURE_H
