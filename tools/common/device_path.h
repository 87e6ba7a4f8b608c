// Where the library reads its configuration, below the device root.
#ifndef CAMSCHED_TOOLS_DEVICE_PATH_H
#define CAMSCHED_TOOLS_DEVICE_PATH_H

namespace camsched_tools {

inline constexpr char kDeviceConfigPath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_DEVICE_PATH_H
