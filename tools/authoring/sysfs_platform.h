// A platform description built from a copy of a device's /sys: each
// cpufreq policy (devices/system/cpu/cpufreq/policyN) is a CPU cluster with
// its scaling_available_frequencies (kHz), or its cpuinfo_min_freq and
// cpuinfo_max_freq as a range; each devfreq device (class/devfreq/NAME)
// with available_frequencies (Hz) is the GPU or the DDR.
//
// Clusters take their letters in the order of their first CPU: one policy
// is L; two are L and B; three L, M and B; four L, M, B and T. A devfreq
// device whose name holds "gpu" or "kgsl" is the GPU, "ddr" or "dmc" the
// DDR. Both mappings can be given instead, one name at a time.
#ifndef CAMSCHED_TOOLS_SYSFS_PLATFORM_H
#define CAMSCHED_TOOLS_SYSFS_PLATFORM_H

#include <map>
#include <string>
#include <vector>

#include "platform.h"

namespace camsched_tools {

struct SysfsMapping {
    std::map<std::string, std::string> clusters;  // policy folder name -> L, M, B, T or P
    std::map<std::string, std::string> devfreq;   // device name -> gpu, ddr or none
};

// "policyN=X" or "NAME=gpu|ddr|none" into mapping; false with why.
bool AddClusterMapping(const std::string& text, SysfsMapping* mapping, std::string* why);
bool AddDevfreqMapping(const std::string& text, SysfsMapping* mapping, std::string* why);

// False with why for a folder without cpufreq policies, or files that do
// not read as frequencies. notes: how each domain was found, for comments.
bool PlatformFromSysfs(const std::string& root, const SysfsMapping& mapping, Platform* out,
                       std::vector<std::string>* notes, std::string* why);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SYSFS_PLATFORM_H
