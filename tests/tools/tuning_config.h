// The configurations the tuning views are tried on: a generated one of 60
// scenes, tuned as a device team tunes one, with the example's tags.
#ifndef CAMSCHED_TESTS_TOOLS_TUNING_CONFIG_H
#define CAMSCHED_TESTS_TOOLS_TUNING_CONFIG_H

#include <string>
#include <vector>

#include "config_gen.h"

namespace camsched_tools_test {

inline std::string SixtySceneConfig() {
    const std::vector<camsched_gen::TagRange> tags = {
        {"VELO_TAG_L_CPU_MIN", 300000, 1612800}, {"VELO_TAG_L_CPU_MAX", 1209600, 1804800},
        {"VELO_TAG_M_CPU_MIN", 633600, 2227200}, {"VELO_TAG_M_CPU_MAX", 1555200, 2496000},
        {"VELO_TAG_B_CPU_MIN", 787200, 2553600}, {"VELO_TAG_B_CPU_MAX", 1420800, 3187200},
        {"VELO_TAG_GPU_MIN", 220, 680},          {"VELO_TAG_DDR_MIN", 547, 4224},
        {"VELO_TAG_SCHED_UPMIGRATE", 80, 95}};
    const camsched_gen::TemperatureTable temperatures = camsched_gen::DefaultTemperatures();
    return camsched_gen::ConfigXml(camsched_gen::TuningScenes(60, tags), &temperatures);
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_TUNING_CONFIG_H
