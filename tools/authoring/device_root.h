// A device for the library's own initialisation, for as long as it runs: a
// scratch folder that stands for the device's "/" and holds nothing but a
// link, at the configuration's path, to an anonymous file with the
// configuration sealed under a key made for the run, the key in another
// anonymous file. Neither file has a name, and the folder goes with Remove.
#ifndef CAMSCHED_TOOLS_DEVICE_ROOT_H
#define CAMSCHED_TOOLS_DEVICE_ROOT_H

#include <string>

#include "scratch_files.h"
#include "secret.h"

namespace camsched_tools {

class ScratchDevice {
public:
    ScratchDevice() = default;
    ~ScratchDevice() { Remove(); }
    ScratchDevice(const ScratchDevice&) = delete;
    ScratchDevice& operator=(const ScratchDevice&) = delete;

    // Lays the device out and points CAMSCHED_DEVICE_ROOT and
    // CAMSCHED_KEY_FILE at it.
    bool Lay(const Secret& plain, std::string* why);
    // Removes the folder, drops both files and gives both variables back
    // the values they had.
    void Remove();

private:
    AnonymousFile m_key, m_sealed;
    ScratchFolder m_root;
    bool m_laid = false;
    struct Saved {
        bool set = false;
        std::string value;
    } m_rootVariable, m_keyVariable;
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DEVICE_ROOT_H
