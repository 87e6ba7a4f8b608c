// What two configurations do differently, and its JSON, in process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring_support.h"
#include "diff.h"
#include "json_shape.h"

namespace camsched_tools_test {
namespace {

using camsched_tools::Change;
using camsched_tools::DiffSnapshots;

// Two configuration texts are loaded into snapshots and compared, and the tests check the list of
// changes, its wording and its JSON. The order of the arguments matters: what only the first text
// has is removed, what only the second has is added. The JSON tests also build a finding by hand,
// to pin down how a missing line is written.
std::vector<Change> Diff(const std::string& a, const std::string& b) {
    return DiffSnapshots(Snap(a, "a.xml"), Snap(b, "b.xml"));
}

// Searched for as plain text, so indentation and line ends must match the example exactly.
const char kVideoLevel3[] =
    "        <thermal level=\"3\">\n"
    "            <VELO_TAG_L_CPU_MIN>300000</VELO_TAG_L_CPU_MIN>\n"
    "            <VELO_TAG_L_CPU_MAX>1612800</VELO_TAG_L_CPU_MAX>\n";

// Without an entry of its own, a level is answered by another entry now.
TEST(Diff, AnAnswerThatMovesToAnotherLevelIsNamed) {
    const std::string example = Example();
    const size_t video = example.find("name=\"backVideo30FPS\"");
    // Searching from the scene's name onwards keeps an identical block of an earlier scene from
    // being cut instead.
    const size_t from = example.find(kVideoLevel3, video);
    const size_t to = example.find("</thermal>", from) + std::string("</thermal>\n").size();
    const std::string without = example.substr(0, from) + example.substr(to);
    const std::vector<Change> changes = Diff(example, without);
    // The scene has entries at levels 0, 3 and 5. With the one at 3 gone, levels 3 and 4 both fall
    // to 0: level 3 is reported once, as the removed entry, and level 4 as an answer that moved,
    // which makes two changes.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].what, "entry");
    EXPECT_EQ(changes[0].kind, Change::Removed);
    EXPECT_EQ(changes[0].level, 3);
    EXPECT_EQ(changes[1].what, "answer");
    EXPECT_EQ(changes[1].scene, "backVideo30FPS");
    EXPECT_EQ(changes[1].level, 4);
    // The flag picks the side: false gives the answer under the first text, true under the second.
    EXPECT_EQ(camsched_tools::FirstVersionText(changes[1], false), "level 3");
    EXPECT_EQ(camsched_tools::FirstVersionText(changes[1], true), "level 0");
}

// The first value of a repeated tag is the one used, a smaller second one too.
TEST(Diff, ARepeatedTagChangesNothing) {
    // 100 is below the first value, 285, and 999 above it, so keeping the smallest or the largest
    // would fail one of the two.
    for (const char* second : {"100", "999"}) {
        const std::string copy = Edited({{"<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                                          std::string("<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MIN>") +
                                              second + "</VELO_TAG_GPU_MIN>"}});
        EXPECT_TRUE(Diff(Example(), copy).empty()) << second;
    }
}

// What is not there is null, never 0 or "".
TEST(DiffJson, AbsentValuesAndLinesAreNull) {
    const std::string added = Edited({{"    <!-- Exact temperature values",
                                       "    <scence name=\"backVideo30FPS\" enable=\"true\"><VELO_TAG_DURATION>0"
                                       "</VELO_TAG_DURATION><thermal level=\"4\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN>"
                                       "</thermal></scence>\n    <!-- Exact temperature values"},
                                      {"<temperature_level_4>44<", "<temperature_level_4>45<"}});
    const nlohmann::json j = camsched_tools::DiffJson("a.xml", "b.xml", Diff(Example(), added));
    // Without these flags the loop would pass on a list that lacks the expected changes.
    bool entry = false, temperature = false;
    for (const auto& c : j["changes"]) {
        if (c["what"] == "entry") {
            entry = true;
            EXPECT_EQ(c["change"], "added");
            EXPECT_TRUE(c["lineA"].is_null()) << c.dump();
            EXPECT_TRUE(c["lineB"].is_number()) << c.dump();
            EXPECT_TRUE(c["before"].is_null() && c["after"].is_null()) << c.dump();
        }
        // Replacing 44 by 45 concerns two temperatures; only the added one, 45, has no value
        // before.
        if (c["what"] == "temperature" && c["change"] == "added") {
            temperature = true;
            EXPECT_EQ(c["temperature"], 45);
            EXPECT_TRUE(c["before"].is_null()) << c.dump();
            EXPECT_EQ(c["after"], "level 4");
            EXPECT_FALSE(c.contains("level")) << c.dump();
        }
    }
    EXPECT_TRUE(entry && temperature) << j.dump(1);
}

TEST(CheckJson, AFindingOfTheWholeFileHasNoLine) {
    camsched_tools::Finding f;
    f.line = 0;
    f.rule = "temperature-missing";
    EXPECT_TRUE(camsched_tools::FindingJson(f)["line"].is_null());
    f.line = 7;
    EXPECT_EQ(camsched_tools::FindingJson(f)["line"], 7);
}

}  // namespace
}  // namespace camsched_tools_test
