// The library's own answer to a scene, in process: the rows and the entry
// that answered each, and their JSON.

#include <cutils/properties_host.h>
#include <gtest/gtest.h>

#include <string>

#include "authoring_support.h"
#include "json_shape.h"
#include "query.h"
#include "scene_names.h"

namespace camsched_tools_test {
namespace {

using camsched_tools::QueryRequest;
using camsched_tools::QueryRow;
using camsched_tools::QueryRun;

// Each test puts a scene to the library itself and checks the rows that come back: the requests
// made, the entry that answered and how far the lookup had to fall back. Ask is the common path:
// it reloads the properties, turns the scene's text into a request, and passes both the snapshot
// and the raw bytes of the configuration to RunQuery. The last test skips the library and feeds
// hand-made rows to the JSON writer.
QueryRun Ask(const std::string& text, const std::string& scene, QueryRequest request = QueryRequest()) {
    property_host_reload();  // no property of an earlier query stays
    EXPECT_TRUE(camsched_tools::SceneFromText(scene, &request.scene)) << scene;
    QueryRun run;
    std::string why;
    // GoogleTest's ASSERT macros need a function returning void, so a failure here is only
    // recorded and the run still returned. Callers therefore check the number of rows, or use
    // at(), before they index.
    EXPECT_TRUE(camsched_tools::RunQuery(Snap(text), Bytes(text), request, &run, &why)) << why;
    EXPECT_EQ(run.init, 0);
    return run;
}

QueryRequest AtLevel(int level, const std::string& app = std::string()) {
    QueryRequest r;
    // Set explicitly, so that level 0 is a request for level 0 and not a missing level.
    r.haveLevel = true;
    r.level = level;
    r.app = app;
    return r;
}

// The first three fields are the question, the last three the expected answer. An empty fallback
// means that no fall-back was needed.
struct Answered {
    const char* scene;
    const char* app;
    int level;
    const char* entryScene;
    int entryLevel;
    const char* fallback;
};

class QueryAnswer : public ::testing::TestWithParam<Answered> {};

TEST_P(QueryAnswer, NamesTheEntryAndTheFallBack) {
    const Answered& a = GetParam();
    const QueryRun run = Ask(Example(), a.scene, AtLevel(a.level, a.app));
    ASSERT_EQ(run.rows.size(), 1u);
    const QueryRow& row = run.rows[0];
    ASSERT_TRUE(row.answered) << camsched_tools::DescribeAnswer(row);
    EXPECT_EQ(row.entryScene, a.entryScene);
    EXPECT_EQ(row.entryLevel, a.entryLevel);
    EXPECT_EQ(row.fallback, a.fallback);
    EXPECT_GT(row.entryLine, 0);
    EXPECT_TRUE(run.AllAnswered());
}

// The video scene has entries at 0, 3 and 5, so level 4 is answered by 3 and level 7 by 5.
// videoLink is answered by the default scene, at level 4 again by its entry at 3, which combines
// both fall-backs. The last case gets the entry of another app with a related name, and that does
// not count as a fall-back.
INSTANTIATE_TEST_SUITE_P(
    Levels, QueryAnswer,
    ::testing::Values(Answered{"backVideo30FPS", "", 5, "backVideo30FPS", 5, ""},
                      Answered{"backVideo30FPS", "", 4, "backVideo30FPS", 3, "lower-level"},
                      Answered{"backVideo30FPS", "", 7, "backVideo30FPS", 5, "lower-level"},
                      Answered{"videoLink", "", 0, "defaultSceneModeHint", 0, "default"},
                      Answered{"videoLink", "", 4, "defaultSceneModeHint", 3, "default-lower-level"},
                      Answered{"thirdPartyApp", "com.vantoa.other", 0, "thirdPartyApp::com.vantoa.camera", 0, ""}));

TEST(Query, RequestsTheLibraryRefusesOrAnswersWithAnEvent) {
    // Level 8 is the first one past the range. The row is still returned, without calls, and makes
    // the whole run count as unanswered.
    const QueryRun past = Ask(Example(), "backVideo30FPS", AtLevel(8));
    ASSERT_EQ(past.rows.size(), 1u);
    EXPECT_TRUE(past.rows[0].calls.empty()) << "levels go up to 7";
    EXPECT_FALSE(past.AllAnswered());
    EXPECT_EQ(camsched_tools::DescribeAnswer(past.rows[0]), "no request: level 8 is above the maximum, 7");

    // This scene sends an event and uses no configuration entry: the row is not marked answered,
    // yet the run counts as complete.
    const QueryRun boost = Ask(Example(), "openCamera");
    ASSERT_EQ(boost.rows.size(), 1u);
    ASSERT_EQ(boost.rows[0].calls.size(), 1u);
    EXPECT_TRUE(boost.rows[0].calls[0].isEvent);
    EXPECT_FALSE(boost.rows[0].answered);
    EXPECT_EQ(camsched_tools::DescribeAnswer(boost.rows[0]), "boost event");
    EXPECT_TRUE(boost.AllAnswered());
}

// A sweep: a row per level, then one per temperature of the table.
TEST(Query, ASweepAsksAtEveryLevelAndTemperature) {
    QueryRequest sweep;
    sweep.sweep = true;
    const QueryRun run = Ask(Example(), "backVideo30FPS", sweep);
    // Eight levels and eight temperatures give 16 rows, the temperatures starting at index 8.
    ASSERT_EQ(run.rows.size(), 16u);
    for (int level = 0; level < 8; ++level) {
        EXPECT_EQ(run.rows[static_cast<size_t>(level)].level, level);
        EXPECT_FALSE(run.rows[static_cast<size_t>(level)].haveTemperature);
    }
    // Row 12 is the fifth temperature, 44. The table maps it to level 4, and the entry at 3
    // answers that level.
    EXPECT_TRUE(run.rows[12].haveTemperature);
    EXPECT_EQ(run.rows[12].temperature, 44);
    EXPECT_EQ(run.rows[12].level, 4);
    EXPECT_EQ(run.rows[12].entryLevel, 3);
    EXPECT_FALSE(run.rows[12].lines.empty()) << "what the library logged for the row";
}

// Each query loads its own configuration, also the second of a process.
TEST(Query, EveryQueryLoadsItsOwnConfiguration) {
    // The two texts differ by one in a single value, so a configuration kept from the first query
    // would show as 1017600 in the second.
    const std::string changed = Edited({{"<VELO_TAG_L_CPU_MIN>1017600<", "<VELO_TAG_L_CPU_MIN>1017601<"}});
    const QueryRun first = Ask(Example(), "backNormalPreview");
    const QueryRun second = Ask(changed, "backNormalPreview");
    ASSERT_EQ(first.rows.at(0).calls.size(), 1u);
    ASSERT_EQ(second.rows.at(0).calls.size(), 1u);
    EXPECT_EQ(first.rows[0].calls[0].values.at(1), 1017600);
    EXPECT_EQ(second.rows[0].calls[0].values.at(1), 1017601);
    EXPECT_FALSE(second.initLines.empty()) << "the second query initialised the library as the first did";
}

// What is not there is null in the JSON, never 0 or "".
TEST(QueryJson, AbsentTemperatureEntryAndFallBackAreNull) {
    // Only the level is set; the other fields keep their defaults, which must come out as null or
    // as an empty list.
    QueryRow unanswered;
    unanswered.level = 8;
    QueryRow answered;
    answered.level = 4;
    answered.haveTemperature = true;
    // Zero equals no temperature in value, so the writer has to go by haveTemperature.
    answered.temperature = 0;
    answered.answered = true;
    answered.entryScene = "backVideo30FPS";
    answered.entryLevel = 4;
    const nlohmann::json j = camsched_tools::QueryJson("t.xml", "backVideo30FPS", 32, {unanswered, answered});
    const nlohmann::json& none = j["rows"][0];
    EXPECT_TRUE(none["temperature"].is_null()) << none.dump();
    EXPECT_TRUE(none["entry"].is_null()) << none.dump();
    EXPECT_TRUE(none["fallback"].is_null()) << none.dump();
    EXPECT_TRUE(none["requests"].is_array() && none["requests"].empty()) << none.dump();
    const nlohmann::json& some = j["rows"][1];
    EXPECT_EQ(some["temperature"], 0) << "temperature 0 is a temperature";
    // The entry's line was left unset above, which makes only the line null and not the whole
    // entry.
    EXPECT_TRUE(some["entry"]["line"].is_null()) << "no line known: " << some.dump();
    EXPECT_EQ(some["entry"]["level"], 4);
}

}  // namespace
}  // namespace camsched_tools_test
