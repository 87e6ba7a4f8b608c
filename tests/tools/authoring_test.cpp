// The pieces of the authoring library that the command lines show only in part.

#include <gtest/gtest.h>

#include <string>

#include "rules.h"
#include "suggest.h"

namespace camsched_tools {
namespace {

// Exercises name suggestion, edit distance and the plain-integer test by direct calls, without
// files or a process. Each Slip is looked up in one list joined from tag, scene and element names,
// so a name of any of the three kinds can be the answer.
struct Slip {
    const char* typed;
    const char* meant;  // "" when nothing is close enough
};

class SuggestNearest : public ::testing::TestWithParam<Slip> {};

TEST_P(SuggestNearest, TakesTheLibrarysNames) {
    std::vector<std::string> all = TagNames();
    // begin() and end() come from separate calls here, so ConfiguredSceneNames must return a
    // reference to one lasting container; a fresh copy per call would give iterators of two
    // different vectors.
    all.insert(all.end(), ConfiguredSceneNames().begin(), ConfiguredSceneNames().end());
    all.insert(all.end(), ElementNames().begin(), ElementNames().end());
    EXPECT_EQ(Nearest(GetParam().typed, all), GetParam().meant);
}

INSTANTIATE_TEST_SUITE_P(Names, SuggestNearest,
                         ::testing::Values(Slip{"VELO_TAG_GPU_MNI", "VELO_TAG_GPU_MIN"},
                                           Slip{"velo_tag_gpu_min", "VELO_TAG_GPU_MIN"},
                                           Slip{"VELO_TAG_GPU_MINIMUM", ""},
                                           Slip{"backNormalPreveiw", "backNormalPreview"}, Slip{"scene", "scence"},
                                           Slip{"thermall", "thermal"}, Slip{"myPreview", ""},
                                           Slip{"VELO_TAG_GPU_MIN", ""}, Slip{"openCamera", ""}));

TEST(SuggestDistance, CountsASwapOfNeighboursAsOneSlip) {
    EXPECT_EQ(EditDistance("thermal", "thermal"), 0u);
    // Swapping r and e costs 1 here, where counting single-letter replacements would give 2.
    EXPECT_EQ(EditDistance("thremal", "thermal"), 1u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
}

TEST(RulesNumbers, PlainIntegerIsASignAndDigitsWithBlanksAround) {
    // 2147483648 is one past the 32-bit maximum and still passes: the form is judged, not the
    // range.
    for (const char* yes : {"0", "42", "-5", "+7", " 42 ", "\n\t1\n", "2147483648"})
        EXPECT_TRUE(IsPlainInteger(yes)) << yes;
    for (const char* no : {"", " ", "-", "3OOOOOO", "2.4e6", "x", "5s", "40.5", "1 2", "0x10"})
        EXPECT_FALSE(IsPlainInteger(no)) << no;
}

}  // namespace
}  // namespace camsched_tools
