// What the device's hardware offers: per frequency domain (a CPU cluster,
// the GPU, the DDR) or per tag, the unit and the steps or the range of its
// values. Read from a small text file:
//
//   # the example device
//   [cpu-B]
//   unit = kHz
//   steps = 787200 1209600 1728000 2131200 2553600 2841600 3187200
//   [gpu]
//   unit = MHz
//   range = 220 680
//
// A section is a domain (cpu-L, cpu-M, cpu-B, cpu-T, cpu-P, gpu, ddr) or a
// tag name, which then has its own values; "steps" may be given on several
// lines, which add up.
#ifndef CAMSCHED_TOOLS_PLATFORM_H
#define CAMSCHED_TOOLS_PLATFORM_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace camsched_tools {

struct Offer {
    std::string section;  // as the file names it
    std::string unit;
    std::vector<int64_t> steps;  // ascending; empty: any value of the range
    int64_t lowest = 0;
    int64_t highest = 0;
    int line = 0;
};

struct Platform {
    std::map<std::string, Offer> sections;
    // The offer of a tag: its own section, else its domain's; null for none.
    const Offer* OfferFor(const std::string& tagName) const;
};

// False with "FILE:LINE: ..." in why.
bool ParsePlatform(std::string_view text, const std::string& file, Platform* out, std::string* why);

// The text of a platform, as ParsePlatform reads it; comment: a first line.
std::string WritePlatform(const Platform& platform, const std::vector<std::string>& comments);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_PLATFORM_H
