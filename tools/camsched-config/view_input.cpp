/*
 * Reads a configuration and takes a snapshot of it, treating one that was taken but not loaded as
 * a failure explained by its refusal line.
 */
#include "view_input.h"

#include "file_io.h"
#include "refusal.h"

namespace camsched_tools {

bool LoadConfiguration(const std::string& path, Secret* input, Snapshot* snapshot, std::string* why) {
    if (!ReadInput(path, InputKind::Configuration, input, why) ||
        !TakeSnapshot(*input, DisplayName(path), snapshot, why))
        return false;
    if (snapshot->loaded) return true;
    *why = RefusalLine(*snapshot);
    return false;
}

bool Reload(const Secret& input, Snapshot* snapshot, std::string* why) {
    // Copied first, because the call below is given the same snapshot to fill.
    const std::string file = snapshot->file;
    if (!TakeSnapshot(input, file, snapshot, why)) return false;
    if (!snapshot->loaded) *why = RefusalLine(*snapshot);
    return snapshot->loaded;
}

}  // namespace camsched_tools
