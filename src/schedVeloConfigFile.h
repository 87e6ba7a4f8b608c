// The power configuration file as the loader reads it: where it lies on the
// device, the names of its elements, and which children of the root the
// loader looks for, in the order it looks.
#ifndef CAMSCHED_SCHEDVELOCONFIGFILE_H
#define CAMSCHED_SCHEDVELOCONFIGFILE_H

#include <cstddef>

namespace ZrVeloSched {

constexpr char xmlConfigPath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

// Element names, matched exactly ("scence" is how the stored files spell it).
constexpr char kElementScene[] = "scence";
constexpr char kElementUseSwitch[] = "usecamerapowerconfig";
constexpr char kElementTemperature[] = "temperature";
constexpr char kElementThermal[] = "thermal";
constexpr char kElementDuration[] = "VELO_TAG_DURATION";

// The loader reads attributes by position, never by name: a scene's first
// and second, a thermal element's first, the temperature table's second.
// These are the names the files give them.
constexpr char kAttributeName[] = "name";
constexpr char kAttributeEnable[] = "enable";
constexpr char kAttributeLevel[] = "level";
// An enable attribute switches on only with exactly this value.
constexpr char kEnableTrue[] = "true";

// A level element's name is a fixed prefix of this length, then the level.
constexpr size_t kLevelNamePrefixLength = 18;

// The root's children, in the order the loader looks for them: the first
// required one that is missing refuses the file.
struct RootChild {
    const char* name;
    bool required;
};
constexpr RootChild kRootChildren[] = {
    {kElementScene, true},
    {kElementTemperature, false},
    {kElementUseSwitch, true},
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOCONFIGFILE_H
