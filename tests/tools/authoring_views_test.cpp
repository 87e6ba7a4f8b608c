// The tuning views in process: the reasons query gives for a request the
// library refuses, and the names the views take.

#include <cutils/properties_host.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "authoring_support.h"
#include "query.h"
#include "resolve.h"
#include "scene_names.h"
#include "view_filters.h"

namespace camsched_tools_test {
namespace {

using namespace camsched_tools;

QueryRun Ask(const Snapshot& s, const std::string& text, QueryRequest request) {
    property_host_reload();  // no property of an earlier query stays
    QueryRun run;
    std::string why;
    EXPECT_TRUE(RunQuery(s, Bytes(text), request, &run, &why)) << why;
    EXPECT_EQ(run.init, 0);
    return run;
}

struct Refusal {
    const char* name;
    Edits edits;
    const char* scene;
    const char* app;
    int level;        // -1: no level, the library maps the temperature
    int temperature;  // -1: none
    int durationMs;
    std::vector<std::pair<std::string, std::string>> props;
    const char* cause;
    const char* lineAt;  // the text whose line is the cause's, "" for none
    const char* why;     // a part of the reason
};

class QueryRefusal : public ::testing::TestWithParam<Refusal> {};

// Each way the library sends nothing: the row names the cause and its line.
TEST_P(QueryRefusal, NamesTheCauseAndItsLine) {
    const Refusal& c = GetParam();
    const std::string text = Edited(c.edits);
    QueryRequest q;
    ASSERT_TRUE(SceneFromText(c.scene, &q.scene));
    q.app = c.app;
    q.durationMs = c.durationMs;
    q.haveLevel = c.level >= 0;
    q.level = c.level;
    q.haveTemperature = c.temperature >= 0;
    q.temperature = c.temperature;
    q.props = c.props;
    const QueryRun run = Ask(Snap(text), text, q);
    ASSERT_EQ(run.rows.size(), 1u);
    const QueryRow& row = run.rows[0];
    EXPECT_TRUE(row.calls.empty());
    EXPECT_NE(row.result, 0);
    EXPECT_EQ(row.unknownScene ? std::string("unknown-scene") : CauseName(row.cause), c.cause) << row.why;
    EXPECT_EQ(row.causeLine, LineEnding(text, c.lineAt)) << row.why;
    EXPECT_NE(row.why.find(c.why), std::string::npos) << row.why;
    EXPECT_EQ(DescribeAnswer(row), "no request: " + row.why);
}

const char kDefaultOn[] = "<scence name=\"defaultSceneModeHint\" enable=\"true\">";
const char kDefaultOff[] = "<scence name=\"defaultSceneModeHint\" enable=\"false\">";
const char kVideoLinkLevel0[] =
    "    <scence name=\"videoLink\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
    "        <thermal level=\"0\"><VELO_TAG_NO_SUCH_TAG>1</VELO_TAG_NO_SUCH_TAG></thermal></scence>\n";
const char kFirstScene[] = "    <scence name=\"frontNormalPreview\"";

INSTANTIATE_TEST_SUITE_P(
    Causes, QueryRefusal,
    ::testing::Values(
        Refusal{"DurationOfTheEntryUsed",
                {{"<scence name=\"backVideo4K60FPS\" enable=\"true\">\n        <VELO_TAG_DURATION>0<",
                  "<scence name=\"backVideo4K60FPS\" enable=\"true\">\n        <VELO_TAG_DURATION>12000<"}},
                "backVideo4K60FPS",
                "",
                3,
                -1,
                0,
                {},
                "duration-above-limit",
                "<VELO_TAG_DURATION>12000</VELO_TAG_DURATION>",
                "the duration 12000 ms of backVideo4K60FPS (line "},
        Refusal{"DurationOfTheRequest",
                {},
                "backNormalPreview",
                "",
                -1,
                -1,
                10001,
                {},
                "request-duration-above-limit",
                "",
                "the request's duration 10001 ms is above the limit of 10000 ms"},
        Refusal{"EntryAndDefaultDisabled",
                {{"<scence name=\"backVideo30FPS\" enable=\"true\">", "<scence name=\"backVideo30FPS\" enable=\"no\">"},
                 {kDefaultOn, kDefaultOff}},
                "backVideo30FPS",
                "",
                0,
                -1,
                0,
                {},
                "entry-disabled",
                "<scence name=\"backVideo30FPS\" enable=\"no\">",
                "is disabled (its enable flag, line "},
        Refusal{"EntryWithoutSettings",
                {{kFirstScene, std::string(kVideoLinkLevel0) + kFirstScene}, {kDefaultOn, kDefaultOff}},
                "videoLink",
                "",
                0,
                -1,
                0,
                {},
                "entry-without-settings",
                "<thermal level=\"0\"><VELO_TAG_NO_SUCH",
                "videoLink level 0 (line "},
        Refusal{"NoEntryAndTheDefaultDisabled",
                {{kDefaultOn, kDefaultOff}},
                "videoLink",
                "",
                4,
                -1,
                0,
                {},
                "no-entry",
                kDefaultOff,
                "videoLink has no entry at level 4 or below, and defaultSceneModeHint level 3 (line "},
        Refusal{"NoEntryAndNoDefaultAtOrBelow",
                {{std::string(kDefaultOn) + "\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
                                            "        <thermal level=\"0\">",
                  std::string(kDefaultOn) + "\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
                                            "        <thermal level=\"1\">"}},
                "thirdPartyApp",
                "org.example.other",
                0,
                -1,
                0,
                {},
                "no-entry",
                "",
                "thirdPartyApp::org.example.other has no entry at level 0 or below, and defaultSceneModeHint has no "
                "entry at level 0 or below"},
        Refusal{"ANameNoSceneAsksForHasNoFallBack",
                {},
                "backNormalPreview",
                "",
                -1,
                -1,
                0,
                {{"vendor.debug.camera.sched.debug.enable", "1"},
                 {"vendor.debug.camera.sched.service.scenemode", "myPreview"}},
                "no-entry",
                "",
                "; a name no camera scene asks for has no fall-back to defaultSceneModeHint"},
        Refusal{"LevelAboveTheMaximum",
                {},
                "backVideo30FPS",
                "",
                8,
                -1,
                0,
                {},
                "level-above-maximum",
                "",
                "level 8 is above the maximum, 7"},
        Refusal{"TemperatureMapsAboveTheMaximum",
                {{"<temperature_level_7>50</temperature_level_7>", "<temperature_level_9>50</temperature_level_9>"}},
                "backVideo30FPS",
                "",
                -1,
                50,
                0,
                {},
                "level-above-maximum",
                "<temperature_level_9>",
                "level 9 is above the maximum, 7 (temperature 50 maps to it at line "},
        Refusal{"SceneNumberOfNoScene",
                {},
                "60",
                "",
                -1,
                -1,
                0,
                {},
                "unknown-scene",
                "",
                "no scene of the library has the number 60"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

struct FilterCase {
    std::vector<std::string> tags, levels, scenes;
    const char* error;  // "" when it is accepted
};

TEST(ViewFilters, NamesAreCheckedWithDidYouMean) {
    const std::vector<std::string> rows = {"backVideo30FPS", "thirdPartyApp::com.example.videochat"};
    const FilterCase cases[] = {
        {{"VELO_TAG_B_CPU_MAX", "B_CPU_MAX", "9"}, {"0,3", "5-7"}, {"backVideo30FPS", "videoLink"}, ""},
        {{"B_CPU_MAXX"}, {}, {}, "unknown tag 'B_CPU_MAXX' (did you mean B_CPU_MAX?)"},
        {{"18"}, {}, {}, "unknown tag '18'"},
        {{}, {"8"}, {}, "unknown level '8'"},
        {{}, {"5-2"}, {}, "unknown level '5-2'"},
        {{}, {"-1"}, {}, "unknown level '-1'"},
        {{}, {}, {"backVidoe30FPS"}, "unknown scene 'backVidoe30FPS'"},
        {{}, {}, {"backVidoe30FPS"}, "(did you mean backVideo30FPS?)"},
        {{}, {}, {"thirdPartyApp::org.other"}, ""},
        {{}, {}, {"openCamera"}, "unknown scene 'openCamera'"},
    };
    for (const FilterCase& c : cases) {
        std::vector<int32_t> tags;
        std::vector<int> levels;
        std::vector<std::string> scenes;
        std::string why;
        const bool ok = ParseTags(c.tags, &tags, &why) && ParseLevels(c.levels, &levels, &why) &&
                        ParseScenes(c.scenes, rows, &scenes, &why);
        EXPECT_EQ(ok, std::string(c.error).empty()) << why;
        if (!ok) {
            EXPECT_NE(why.find(c.error), std::string::npos) << why;
        }
        if (ok && !c.tags.empty()) {
            EXPECT_EQ(tags, (std::vector<int32_t>{7, 9})) << "each tag once, as given";
            EXPECT_EQ(levels, (std::vector<int>{0, 3, 5, 6, 7}));
        }
    }
    EXPECT_EQ(SceneHint("backVidoe30FPS"), " (did you mean backVideo30FPS?)");
    EXPECT_EQ(SceneHint("zzzzzzzzzz"), "");
}

}  // namespace
}  // namespace camsched_tools_test
