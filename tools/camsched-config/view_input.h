// A configuration the views (table, picture, diff) need loaded: read as the
// file module reads inputs, loaded with the library's own loader, or the one
// line that says why not.
#ifndef CAMSCHED_TOOLS_VIEW_INPUT_H
#define CAMSCHED_TOOLS_VIEW_INPUT_H

#include <string>

#include "secret.h"
#include "snapshot.h"

namespace camsched_tools {

// input keeps the bytes read, for a second load. False with why when the
// file cannot be read, decrypted or loaded.
bool LoadConfiguration(const std::string& path, Secret* input, Snapshot* snapshot, std::string* why);

// Loads input again, so that the library holds it (after another file).
bool Reload(const Secret& input, Snapshot* snapshot, std::string* why);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_VIEW_INPUT_H
