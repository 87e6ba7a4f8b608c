/*
 * Turns a copied sysfs tree into a platform description: the option strings fill a SysfsMapping,
 * the mapping guides the reading of the tree, and the result is written with the reader's notes as
 * comments. One ok flag and one error text run through all the stages.
 */
#include "platform_command.h"

#include <cstdio>

#include "file_io.h"
#include "platform.h"
#include "sysfs_platform.h"

namespace camsched_tools {

int RunPlatform(const PlatformOptions& o) {
    std::string why;
    SysfsMapping mapping;
    bool ok = true;
    // Once ok is false the && skips the later calls, so why keeps the text of the first failure.
    for (const std::string& c : o.clusters) ok = ok && AddClusterMapping(c, &mapping, &why);
    for (const std::string& d : o.devfreq) ok = ok && AddDevfreqMapping(d, &mapping, &why);
    Platform platform;
    std::vector<std::string> notes;
    if (ok) ok = PlatformFromSysfs(o.sysfs, mapping, &platform, &notes, &why);
    if (ok) {
        std::vector<std::string> comments = {"Platform of the device whose /sys was copied to " + o.sysfs + ",",
                                             "written by camsched-config platform --from-sysfs. Domains:"};
        for (const std::string& n : notes) comments.push_back("  " + n);
        ok = ClaimOutput(o.output, &why) && WriteOutput(o.output, WritePlatform(platform, comments), &why);
    }
    if (ok) return 0;
    std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
    return 2;
}

}  // namespace camsched_tools
