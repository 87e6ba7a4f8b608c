// The tag id of a tag element's name, the lookup a load makes for every tag
// element: tagIdMap laid out as an open-addressing hash table.
#ifndef CAMSCHED_SCHEDVELOTAGTABLE_H
#define CAMSCHED_SCHEDVELOTAGTABLE_H

#include <cstdint>

namespace ZrVeloSched {

// The id of `name` in tagIdMap, without building a string per element.
// Null when the name is not a tag.
const int32_t* FindTagId(const char* name);

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOTAGTABLE_H
