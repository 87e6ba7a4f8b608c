// The pictures the tools draw, rendered as their readers see them: with
// rsvg-convert, read back with libpng where the target has it.
#ifndef CAMSCHED_TESTS_TOOLS_RENDERED_PICTURE_H
#define CAMSCHED_TESTS_TOOLS_RENDERED_PICTURE_H

#if CAMSCHED_TEST_HAVE_PNG
#include <png.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// Renders svgPath into pngPath, which must come out at the size the SVG
// declares; *height is the picture's.
inline ::testing::AssertionResult RendersAtItsSize(const std::string& svgPath, const std::string& pngPath,
                                                   unsigned* height) {
    const std::string svg = ReadText(svgPath);
    std::smatch size;
    if (!std::regex_search(svg, size, std::regex(R"re(<svg [^>]*width="(\d+)" height="(\d+)")re")))
        return ::testing::AssertionFailure() << "no size in " << svgPath;
    if (Render(svgPath, pngPath) != 0) return ::testing::AssertionFailure() << "rsvg-convert refused " << svgPath;
    unsigned width = 0;
    if (!PngSize(pngPath, &width, height)) return ::testing::AssertionFailure() << pngPath << " is no PNG";
    if (std::to_string(width) != size[1].str() || std::to_string(*height) != size[2].str())
        return ::testing::AssertionFailure()
               << "rendered " << width << "x" << *height << ", declared " << size[1] << "x" << size[2];
    return ::testing::AssertionSuccess();
}

// How much of a picture is drawn: its pixels not white, and its colours.
struct Ink {
    size_t pixels = 0;
    size_t inked = 0;
    size_t colours = 0;
};

#if CAMSCHED_TEST_HAVE_PNG
inline bool ReadInk(const std::string& path, Ink* ink) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (!read) return false;
    std::set<unsigned> colours;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned rgb =
            static_cast<unsigned>(rgba[i]) << 16 | static_cast<unsigned>(rgba[i + 1]) << 8 | rgba[i + 2];
        if (rgb != 0xffffff) ++ink->inked;
        colours.insert(rgb);
    }
    ink->pixels = rgba.size() / 4;
    ink->colours = colours.size();
    return true;
}
#endif

// Not blank: more than one pixel in shareDivisor drawn, in more than
// minColours colours. Where the target has no libpng only the size is checked.
inline ::testing::AssertionResult IsDrawn(const std::string& pngPath, size_t shareDivisor, size_t minColours) {
#if CAMSCHED_TEST_HAVE_PNG
    Ink ink;
    if (!ReadInk(pngPath, &ink)) return ::testing::AssertionFailure() << "libpng cannot read " << pngPath;
    if (ink.inked <= ink.pixels / shareDivisor || ink.colours <= minColours)
        return ::testing::AssertionFailure() << pngPath << ": " << ink.inked << " of " << ink.pixels
                                             << " pixels drawn, in " << ink.colours << " colours";
#else
    (void)pngPath, (void)shareDivisor, (void)minColours;
#endif
    return ::testing::AssertionSuccess();
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_RENDERED_PICTURE_H
