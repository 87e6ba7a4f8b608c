// The pictures the host draws, rendered and measured as a reader sees them.
#ifndef CAMSCHED_TESTS_TOOLS_PICTURE_H
#define CAMSCHED_TESTS_TOOLS_PICTURE_H

#include <cstdlib>
#include <string>

#include "process.h"

namespace camsched_tools_test {

// rsvg-convert is a program of the build machine: it runs without the
// emulator that starts the target's programs.
inline int Render(const std::string& svg, const std::string& png) {
    const std::string command = "rsvg-convert -o '" + png + "' '" + svg + "'";
    return std::system(command.c_str());
}

// Width and height from the PNG signature and IHDR chunk.
inline bool PngSize(const std::string& path, unsigned* width, unsigned* height) {
    const std::string data = ReadText(path);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&data](size_t at) {
        unsigned v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_PICTURE_H
