// The temperature table and the tag-name lookup.
#include "param_test_support.h"

namespace camsched_test {
namespace {

// Loads small XML texts and checks how a thermal table becomes a temperature-to-level map, when a
// lookup in that map answers, and which name a tag id gives. The table tests call Load first, then
// query the shared param object and read the captured log, so they pin the path taken as well as
// the answer. The log checks compare literal texts, so rewording a message in the parser or lookup
// breaks them. The tag-name tests load nothing beyond the fixture's baseline.
constexpr int kError = ANDROID_LOG_ERROR;
constexpr int kInfo = ANDROID_LOG_INFO;
// Log lines are filtered by the function that wrote them, so this text has to follow the method's
// spelling exactly.
constexpr const char* kFn = "GetLevelByTemperation";

using TemperatureTest = ParamTest;

struct DisabledCase {
    const char* name;
    std::string temperature;
    // GoogleTest finds this friend by argument-dependent lookup and prints the short name in
    // failure messages, not the XML.
    friend void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.name; }
};

class DisabledTableTest : public ParamTest, public ::testing::WithParamInterface<DisabledCase> {};

// 0 and 40 are temperatures the tables below do contain, so -1 for them comes from the enable flag
// and not from a missing key.
TEST_P(DisabledTableTest, EveryLookupFails) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), GetParam().temperature)));
    // Loading logs under the same tag; without this the total of three lines below would include
    // the parser's output.
    log.Clear();
    for (int temperature : {0, 40, -5}) EXPECT_EQ(-1, param->GetLevelByTemperation(temperature));
    EXPECT_EQ(3u, log.Count(kFn, "temperation disable!!!", kInfo));
    // One line per lookup in total: a disabled table is answered before the mapping messages are
    // reached.
    EXPECT_EQ(3u, log.Lines("ZrVeloSched").size());
}

// Only the exact lower-case "true" enables a table, so "True" leaves it off. SingleAttribute shows
// that a lone enable="true" is not enough either, since the flag is taken from the second
// attribute.
INSTANTIATE_TEST_SUITE_P(
    Param, DisabledTableTest,
    ::testing::Values(DisabledCase{"False", Temperature("false", {{0, 0}, {1, 40}})},
                      DisabledCase{"Capitalised", Temperature("True", {{0, 0}, {1, 40}})},
                      DisabledCase{"SingleAttribute",
                                   "<temperature enable=\"true\"><VELO_THERMAL_LEVEL1>40</VELO_THERMAL_LEVEL1>"
                                   "</temperature>"},
                      // The baseline table is disabled, and a file without one keeps it.
                      DisabledCase{"NoTemperatureElement", ""}),
    [](const ::testing::TestParamInfo<DisabledCase>& info) { return std::string(info.param.name); });

// The flag gates lookups, not parsing. The pair {1, 40} is level then temperature, and the lookup
// map holds it turned round as 40 -> 1.
TEST_F(TemperatureTest, DisabledTableIsStillBuilt) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), Temperature("false", {{1, 40}}))));
    EXPECT_FALSE(param->IsTemperatureEnabled());
    EXPECT_EQ((std::map<int32_t, int32_t>{{40, 1}}), param->TemperatureLevelMap());
}

// There is no rounding to the nearest or next lower temperature: 42 lies between the keys 40 and
// 45 and still misses, as do -1 below the table and 71 above it.
TEST_F(TemperatureTest, ExactKeysOnly) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), Temperature("true", {{0, 0}, {1, 40}, {2, 45}, {6, 70}}))));
    log.Clear();
    EXPECT_EQ(0, param->GetLevelByTemperation(0));
    EXPECT_EQ(2, param->GetLevelByTemperation(45));
    EXPECT_EQ(6, param->GetLevelByTemperation(70));
    EXPECT_TRUE(log.Has(kFn, "temperation: 45 returnLevel: 2", kInfo));
    EXPECT_TRUE(Texts(kFn, kError).empty());

    // A miss writes an error line and also the usual result line with -1. Clearing in each round
    // lets the whole list of texts be compared.
    for (int temperature : {42, -1, 71}) {
        log.Clear();
        EXPECT_EQ(-1, param->GetLevelByTemperation(temperature));
        EXPECT_EQ(std::vector<std::string>{"temperation dont map leve, please check it!!!"}, Texts(kFn, kError));
        EXPECT_EQ(std::vector<std::string>{"temperation: " + std::to_string(temperature) + " returnLevel: -1"},
                  Texts(kFn, kInfo));
    }
}

// Levels 3 and 1 both claim 50 and the lower one wins, even though level 3 is written first.
TEST_F(TemperatureTest, SharedTemperatureMapsToLowestLevel) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), Temperature("true", {{3, 50}, {1, 50}, {2, 60}}))));
    EXPECT_EQ(1, param->GetLevelByTemperation(50));
    EXPECT_EQ(2, param->GetLevelByTemperation(60));
}

// thermalTagLevels is keyed by level, so the second element for level 2 is dropped. Its
// temperature 35 never reaches the lookup map and misses, while 30 still gives 2.
TEST_F(TemperatureTest, SameLevelTwiceKeepsFirstTemperature) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), Temperature("true", {{2, 30}, {2, 35}}))));
    EXPECT_EQ((std::map<int32_t, int32_t>{{2, 30}}), param->TemperatureParamInfos().at(0).thermalTagLevels);
    EXPECT_EQ(2, param->GetLevelByTemperation(30));
    EXPECT_EQ(-1, param->GetLevelByTemperation(35));
}

struct LevelNameCase {
    const char* name;
    std::string element;
    int level;
    friend void PrintTo(const LevelNameCase& c, std::ostream* os) { *os << c.name; }
};

class LevelNameTest : public ParamTest, public ::testing::WithParamInterface<LevelNameCase> {};

// The parser skips 18 characters of the element name and reads the rest as the level; the
// temperature 55 is the element's text.
TEST_P(LevelNameTest, LevelFollowsEighteenCharacters) {
    const LevelNameCase& c = GetParam();
    // The attributes are called n and e on purpose: the table is still enabled, so attributes
    // count by position and not by name.
    const std::string temperature =
        "<temperature n=\"t\" e=\"true\"><" + c.element + ">55</" + c.element + "></temperature>";
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), temperature)));
    EXPECT_EQ(c.level, param->GetLevelByTemperation(55));
    EXPECT_TRUE(log.Has("ParserThermalTag", "id: " + std::to_string(c.level) + " value: 55", kInfo));
}

// Reading stops at the first non-digit, so "5x" gives 5 and "x" gives 0. Names with nothing after
// the 18th character, or shorter than that, also give level 0 and are not rejected.
INSTANTIATE_TEST_SUITE_P(Param, LevelNameTest,
                         ::testing::Values(LevelNameCase{"Digit", "VELO_THERMAL_LEVEL4", 4},
                                           LevelNameCase{"TwoDigits", "VELO_THERMAL_LEVEL12", 12},
                                           LevelNameCase{"PrefixNotExamined", "abcdefghijklmnopqr3", 3},
                                           LevelNameCase{"SuffixReadLikeAtoi", "VELO_THERMAL_LEVEL5x", 5},
                                           LevelNameCase{"SuffixNotANumber", "VELO_THERMAL_LEVELx", 0},
                                           LevelNameCase{"ExactlyEighteen", "VELO_THERMAL_LEVEL", 0},
                                           LevelNameCase{"Seventeen", "VELO_THERMAL_LEVE", 0},
                                           LevelNameCase{"Short", "L", 0}),
                         [](const ::testing::TestParamInfo<LevelNameCase>& info) {
                             return std::string(info.param.name);
                         });

// Once the first table is read, each later sibling still appends an entry, but a blank one. Code
// that walks the entries must therefore expect more of them than there are real tables.
TEST_F(TemperatureTest, SiblingsAfterTemperatureAddEmptyEntries) {
    // A second, enabled table and a scene after the first table add nothing.
    const std::string tail = Temperature("false", {{1, 40}}) + Temperature("true", {{2, 50}}) + Scene("late", {0});
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), tail)));
    const auto& infos = param->TemperatureParamInfos();
    ASSERT_EQ(3u, infos.size());
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 40}}), infos[0].thermalTagLevels);
    for (size_t i = 1; i < infos.size(); ++i) {
        EXPECT_FALSE(infos[i].enable);
        EXPECT_TRUE(infos[i].thermalTagLevels.empty());
    }
    // The second table says "true" and maps 50, yet neither its flag nor its temperature shows up
    // here.
    EXPECT_FALSE(param->IsTemperatureEnabled());
    EXPECT_EQ((std::map<int32_t, int32_t>{{40, 1}}), param->TemperatureLevelMap());
    EXPECT_EQ(
        (std::vector<std::string>{"temperatureParamsize: 1", "temperatureParamsize: 0", "temperatureParamsize: 0"}),
        [&] {
            std::vector<std::string> out;
            // The prefix is 21 characters long. A shorter text simply compares unequal, so no
            // length check is needed.
            for (const std::string& t : Texts("DataStructChange", kInfo))
                if (t.compare(0, 21, "temperatureParamsize:") == 0) out.push_back(t);
            return out;
        }());
}

// The file gives 60, 20, 40 for levels 0, 1, 2. The finished map is logged by rising temperature,
// so the levels come out as 1, 2, 0.
TEST_F(TemperatureTest, TableIsLoggedInTemperatureOrder) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), Temperature("true", {{0, 60}, {1, 20}, {2, 40}}))));
    std::vector<std::string> lines;
    for (const std::string& t : Texts("DataStructChange", kInfo))
        if (t.compare(0, 7, "enable:") == 0) lines.push_back(t);
    EXPECT_EQ((std::vector<std::string>{"enable: 1 level: 1 temperation: 20", "enable: 1 level: 2 temperation: 40",
                                        "enable: 1 level: 0 temperation: 60"}),
              lines);
    // The parser logs while reading, so its lines keep the order of the elements.
    EXPECT_EQ((std::vector<std::string>{"id: 0 value: 60", "id: 1 value: 20", "id: 2 value: 40"}),
              Texts("ParserThermalTag", kInfo));
}

// ---------------------------------------------------------------------------
// Tag id to name.

struct TagNameCase {
    int id;
    std::string name;
    friend void PrintTo(const TagNameCase& c, std::ostream* os) { *os << c.id; }
};

class TagNameTest : public ParamTest, public ::testing::WithParamInterface<TagNameCase> {};

// The id is copied into a local variable so that the last check can show that the call left its
// argument unchanged.
TEST_P(TagNameTest, NamesTheTag) {
    int id = GetParam().id;
    EXPECT_EQ(GetParam().name, param->GetParamStrByID(id));
    EXPECT_EQ(GetParam().id, id);
}

// The ids are not contiguous: 18 is a gap, 146 lies just past VELO_TAG_MAX and 10000 stands far
// apart. Ids without a name give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Param, TagNameTest,
    ::testing::Values(TagNameCase{10000, "VELO_TAG_SUB_SWITCH"}, TagNameCase{98, "VELO_TAG_SETCONIFG_DURATION"},
                      TagNameCase{6, "VELO_TAG_B_CPU_MIN"}, TagNameCase{0, "VELO_TAG_L_CPU_MIN"},
                      TagNameCase{145, "VELO_TAG_MAX"}, TagNameCase{18, ""}, TagNameCase{146, ""}, TagNameCase{-1, ""}),
    [](const ::testing::TestParamInfo<TagNameCase>& info) {
        // Test names may not contain a minus sign, so -1 becomes "Minus1".
        return (info.param.id < 0 ? "Minus" + std::to_string(-info.param.id) : std::to_string(info.param.id));
    });

}  // namespace
}  // namespace camsched_test
