// camsched-config platform --from-sysfs DIR: a platform description of a
// device, built from a copy of its /sys, for check --platform.
#ifndef CAMSCHED_TOOLS_PLATFORM_COMMAND_H
#define CAMSCHED_TOOLS_PLATFORM_COMMAND_H

#include <string>
#include <vector>

namespace camsched_tools {

struct PlatformOptions {
    std::string sysfs;
    std::vector<std::string> clusters;  // POLICY=LETTER
    std::vector<std::string> devfreq;   // NAME=gpu|ddr|none
    std::string output = "-";
};

// 0 written, 2 trouble.
int RunPlatform(const PlatformOptions& options);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_PLATFORM_COMMAND_H
