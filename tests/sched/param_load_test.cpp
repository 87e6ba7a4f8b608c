// Loading the configuration file: failures, the walk's stopping rules,
// duplicates, flags, integer text and reloads.
#include <tinyxml2.h>

#include <climits>
#include <iterator>
#include <map>

#include "param_test_support.h"

namespace camsched_test {
namespace {

using ZrVeloSched::LoadEvent;
using ZrVeloSched::VeloParamInfo;

// Short names for the Android log priorities, used to tell failures from the walk's routine
// information lines.
constexpr int kError = ANDROID_LOG_ERROR;
constexpr int kInfo = ANDROID_LOG_INFO;

// The text that the running C library gives a null pointer. It differs between libraries, glibc
// prints (nil) and Bionic 0x0, so expected lines are built from it and not written out.
const std::string kNil = Ptr(nullptr);

// (scene, level) of every parse record, in file order.
std::vector<std::string> Entries(const ZrVeloSched::schedVeloParam* param) {
    std::vector<std::string> out;
    for (const VeloParamInfo& info : param->VeloParamInfos())
        out.push_back(info.sceneName + "@" + std::to_string(info.thermalLevel));
    return out;
}

// Uses the same "scene@level" form as Entries, so that a test can put both views against like
// lists. The tree holds one entry for a scene and level, so a repeated pair shows up twice in
// Entries and once here.
std::vector<std::string> TreeKeys(const ZrVeloSched::schedVeloParam* param) {
    std::vector<std::string> out;
    for (const auto& entry : param->ParamTree())
        out.push_back(entry.first.sceneName + "@" + std::to_string(entry.first.thermalLevel));
    return out;
}

// compare clamps the length to what s holds, so a text shorter than the prefix compares unequal
// and gives false without an out-of-range access.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// "<head><non-null pointer><tail>", for lines that print a live element.
bool HasPointer(const std::string& text, const std::string& head, const std::string& tail) {
    // Requiring at least one character between head and tail keeps the subtractions below from
    // wrapping around. It also stops a text in which head and tail overlap from matching.
    if (text.size() <= head.size() + tail.size() || !StartsWith(text, head)) return false;
    // An empty tail is allowed: the position is then text.size(), which compare accepts, and two
    // empty strings are equal.
    if (text.compare(text.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::string middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    // Both checks are needed. Where null prints as 0x0 the prefix alone would accept it, and where
    // null prints as (nil) the comparison alone would accept any other text.
    return middle != kNil && StartsWith(middle, "0x");
}

// ---------------------------------------------------------------------------
// Failures of the load: one error line, -1, and the previous state in force.

struct FailureCase {
    const char* name;
    // False means that no file is written and the path names one that does not exist; content is
    // then unused.
    bool writeFile;
    std::string content;
    std::string message;  // "@" stands for the path
    // GoogleTest finds PrintTo through the argument's type and uses it when it describes a
    // parameter. Without it the whole struct would be dumped as bytes in test listings and
    // failures.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class LoadFailureTest : public ParamTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        ParamTest::SetUp();
        // The cases write plain XML to disk and expect it to reach the parser, which depends on
        // the cipher double being loaded. A fatal failure in SetUp keeps the test body from
        // running, so a wrong launch shows this hint and not a row of misleading mismatches.
        ASSERT_TRUE(UsesCipherDouble()) << "run through ctest, which loads the cipher double";
    }
};

TEST_P(LoadFailureTest, FailsWithOneLineAndKeepsPreviousState) {
    // Sets up a state that differs from the failing files in each part checked below: scene good
    // at level 1, level 2 from temperature 40, and the switch on. The log is then cleared so that
    // lines of this good load are not counted.
    ASSERT_EQ(0, Load(Config(Scene("good", {1}, 7), Temperature("true", {{2, 40}}), "1")));
    log.Clear();

    const FailureCase& c = GetParam();
    const std::string path = c.writeFile ? WriteFile(c.content) : ::testing::TempDir() + "param-no-such-file";
    std::string message = c.message;
    const size_t at = message.find('@');
    // Messages without a placeholder, such as those for missing elements, are compared as they
    // stand.
    if (at != std::string::npos) message.replace(at, 1, path);

    EXPECT_EQ(-1, param->GetParamFromXML(path.c_str()));
    // Comparing the whole vector checks the count as well as the text: a second error line from
    // the same function would fail the case.
    EXPECT_EQ(std::vector<std::string>{message}, Texts("GetParamFromXML", kError))
        << ::testing::PrintToString(log.Texts());
    // The four kinds of state are checked apart: parse records, tree, use switch and temperature
    // table. A load that cleared or replaced one of them before it found the failure would be
    // caught here.
    EXPECT_EQ(std::vector<std::string>{"good@1"}, Entries(param));
    EXPECT_EQ(std::vector<std::string>{"good@1"}, TreeKeys(param));
    EXPECT_TRUE(param->IsUseXMLParam());
    EXPECT_EQ(2, param->GetLevelByTemperation(40));
}

// A valid table, level 0 from temperature 10, so that the cases below fail for the element they
// leave out and not for a missing temperature.
const std::string kTemp = Temperature("true", {{0, 10}});

// The cases follow the load from decryption over parsing to the search for elements. NoRootElement
// is well-formed enough to parse, since a declaration and a comment are nodes, but has no element
// to serve as root. ScenceNotChildOfRoot shows that the search looks at direct children of the
// root and does not descend into a group. The error numbers come from tinyxml2's enumerators, so
// they follow the library in use.
INSTANTIATE_TEST_SUITE_P(
    Param, LoadFailureTest,
    ::testing::Values(
        FailureCase{"DecryptionFails", false, "", "DecryptFile @ Failed!"},
        FailureCase{"EmptyText", true, "",
                    "xml @ LoadFile failed! Error code " + std::to_string(tinyxml2::XML_ERROR_EMPTY_DOCUMENT)},
        FailureCase{"Malformed", true, "<c><scence></c>",
                    "xml @ LoadFile failed! Error code " + std::to_string(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT)},
        FailureCase{"NoRootElement", true, "<?xml version=\"1.0\"?><!-- nothing else -->", "RootElement failed!"},
        FailureCase{"NoScence", true, Config("", kTemp), "xml find scence failed!"},
        FailureCase{"ScenceNotChildOfRoot", true, Config("<group>" + Scene("s", {0}) + "</group>", kTemp),
                    "xml find scence failed!"},
        FailureCase{"NoUseSwitch", true, "<c>" + Scene("s", {0}) + kTemp + "</c>",
                    "xml find usecamerapowerconfig failed!"},
        FailureCase{"UseSwitchNameIsCaseSensitive", true,
                    "<c><UseCameraPowerConfig>1</UseCameraPowerConfig>" + Scene("s", {0}) + kTemp + "</c>",
                    "xml find usecamerapowerconfig failed!"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

using LoadTest = ParamTest;

// The fixture starts with one tree entry, baseline@0; finding it afterwards shows that a null path
// is turned down before any state is touched.
TEST_F(LoadTest, NullPathFails) {
    EXPECT_EQ(-1, param->GetParamFromXML(nullptr));
    EXPECT_TRUE(log.Has("GetParamFromXML", "xmlFile is nullptr!!!", kError));
    EXPECT_EQ(std::vector<std::string>{"baseline@0"}, TreeKeys(param));
}

// A missing temperature element is logged at error priority but does not fail the load: the result
// is 0 and the scenes and the switch take effect.
TEST_F(LoadTest, FileWithoutTemperatureLoads) {
    EXPECT_EQ(0, Load(Config(Scene("s", {0, 1}))));
    EXPECT_EQ(std::vector<std::string>{"xml find temperature!"}, Texts("GetParamFromXML", kError));
    EXPECT_EQ((std::vector<std::string>{"s@0", "s@1"}), TreeKeys(param));
    EXPECT_TRUE(param->IsUseXMLParam());
}

// ---------------------------------------------------------------------------
// The use switch is true only for text that reads as the integer 1.

struct SwitchCase {
    const char* name;
    std::string text;
    bool expected;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class UseSwitchTest : public ParamTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(UseSwitchTest, SetWhenTextReadsAsOne) {
    const SwitchCase& c = GetParam();
    // Loads the opposite value first, so that the result cannot be a leftover. For the text
    // "true", expected off, the switch is first turned on with "1"; if the second load failed to
    // write it, it would still be on.
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), "", c.expected ? "0" : "1")));
    ASSERT_EQ(!c.expected, param->IsUseXMLParam());
    ASSERT_EQ(0, Load(Config(Scene("s", {0}), "", c.text)));
    EXPECT_EQ(c.expected, param->IsUseXMLParam());
}

// The text goes through the integer reader, so leading space is skipped and reading stops at the
// first character that is no digit: "1x" counts as 1. The word "true" has no digits, reads as 0
// and leaves the switch off. A character reference is already resolved by the XML parser.
INSTANTIATE_TEST_SUITE_P(Param, UseSwitchTest,
                         ::testing::Values(SwitchCase{"One", "1", true}, SwitchCase{"LeadingSpace", " 1", true},
                                           SwitchCase{"TrailingLetter", "1x", true},
                                           SwitchCase{"Entity", "&#49;", true}, SwitchCase{"Zero", "0", false},
                                           SwitchCase{"Two", "2", false}, SwitchCase{"Word", "true", false},
                                           SwitchCase{"NoText", "", false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Where the scene walk stops, and what it keeps.

// Backs docs/integration.md, "C library differences in log text": the routine line of every load prints
// null as the C library's %p does.
TEST_F(LoadTest, SceneWalkEndsAtTemperatureAndKeepsScenesBeforeIt) {
    // Written out without Config because the order matters: the switch stands after the
    // temperature element at which the walk ends.
    const std::string xml = "<c>" + Scene("a", {0, 1}) + Scene("b", {2}) + Temperature("true", {{1, 30}}) +
                            "<usecamerapowerconfig>1</usecamerapowerconfig></c>";
    EXPECT_EQ(0, Load(xml));
    // The walk reaches the temperature element as if it were one more scene and finds neither a
    // thermal nor a duration child in it, which gives the two nulls. This is the normal end of a
    // walk, though it is logged as an error.
    EXPECT_EQ(std::vector<std::string>{"thermal: " + kNil + " duration: " + kNil}, Texts("ParserVeloTag", kError));
    EXPECT_EQ((std::vector<std::string>{"a@0", "a@1", "b@2"}), Entries(param));
    // The end of the scene walk does not hinder the other parts: the temperature table and the
    // switch are still read, even though both stand behind the last scene.
    EXPECT_EQ(1, param->GetLevelByTemperation(30));
    EXPECT_TRUE(param->IsUseXMLParam());
}

// The thermal child is there and prints a live pointer, the duration is null. The scene is not
// skipped: the walk ends, so scene b behind it is lost too, while the load still returns 0.
TEST_F(LoadTest, SceneWithoutDurationEndsWalk) {
    const std::string noDuration =
        "<scence name=\"x\" enable=\"true\"><thermal level=\"0\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN>"
        "</thermal></scence>";
    EXPECT_EQ(0, Load(Config(Scene("a", {0}) + noDuration + Scene("b", {0}))));
    const auto errors = Texts("ParserVeloTag", kError);
    ASSERT_EQ(1u, errors.size());
    EXPECT_PRED3(HasPointer, errors[0], "thermal: ", " duration: " + kNil);
    EXPECT_EQ(std::vector<std::string>{"a@0"}, Entries(param));
}

// The counterpart of the missing duration: here the thermal pointer is null and the duration is
// live. The empty tail passed to HasPointer means that the live pointer ends the line.
TEST_F(LoadTest, SceneWithoutThermalEndsWalk) {
    const std::string noThermal =
        "<scence name=\"x\" enable=\"true\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION></scence>";
    EXPECT_EQ(0, Load(Config(Scene("a", {0}) + noThermal + Scene("b", {0}))));
    const auto errors = Texts("ParserVeloTag", kError);
    ASSERT_EQ(1u, errors.size());
    EXPECT_PRED3(HasPointer, errors[0], "thermal: " + kNil + " duration: ", "");
    EXPECT_EQ(std::vector<std::string>{"a@0"}, Entries(param));
}

// Text inside a thermal element is not a child element, so level 1 counts as empty. Level 0, read
// before it, stays; level 2 and scene b would both be good entries but are not reached.
TEST_F(LoadTest, ThermalWithoutChildDropsItsEntryAndEverythingAfter) {
    const std::string scene =
        "<scence name=\"a\" enable=\"true\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION>"
        "<thermal level=\"0\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal>"
        "<thermal level=\"1\">text only</thermal>"
        "<thermal level=\"2\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene + Scene("b", {0}))));
    EXPECT_EQ(std::vector<std::string>{"thermalChild: " + kNil}, Texts("ParserVeloTag", kError));
    EXPECT_EQ(std::vector<std::string>{"a@0"}, Entries(param));
    EXPECT_EQ(std::vector<std::string>{"a@0"}, TreeKeys(param));
}

struct MissingAttributeCase {
    const char* name;
    // Selects which of the two pointers in the error line must be null; the other one must be
    // live.
    bool sceneAttributeMissing;  // else the thermal element's
    std::string scene;
    // The expected parse records. They include first@0, which the test places before the case's
    // scene, and leave out the scene placed after it.
    std::vector<std::string> kept;
    friend void PrintTo(const MissingAttributeCase& c, std::ostream* os) { *os << c.name; }
};

class MissingAttributeTest : public ParamTest, public ::testing::WithParamInterface<MissingAttributeCase> {};

TEST_P(MissingAttributeTest, EndsWalkAndKeepsEarlierEntries) {
    const MissingAttributeCase& c = GetParam();
    // The scene under test stands between two good ones: "first" shows that earlier entries
    // survive and "later" that the walk ended instead of skipping the bad element.
    EXPECT_EQ(0, Load(Config(Scene("first", {0}) + c.scene + Scene("later", {0}))));
    const auto errors = Texts("ParserVeloTag", kError);
    ASSERT_EQ(1u, errors.size());
    if (c.sceneAttributeMissing) {
        EXPECT_PRED3(HasPointer, errors[0], "scenceMode: " + kNil + " thermalLevel: ", "");
    } else {
        EXPECT_PRED3(HasPointer, errors[0], "scenceMode: ", " thermalLevel: " + kNil);
    }
    EXPECT_EQ(c.kept, Entries(param));
}

// The smallest content that keeps a thermal element from being dropped for want of a child; it
// yields the setting with id 9.
const std::string kTags = "<VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN>";

// In SecondThermal, level 3 is recorded before the next thermal element turns out to have no
// level, so m@3 is kept. The duration element in the last case has no attribute either, hence the
// same null level in the error line.
INSTANTIATE_TEST_SUITE_P(
    Param, MissingAttributeTest,
    ::testing::Values(
        MissingAttributeCase{
            "Scene",
            true,
            "<scence><VELO_TAG_DURATION>1</VELO_TAG_DURATION><thermal level=\"0\">" + kTags + "</thermal></scence>",
            {"first@0"}},
        MissingAttributeCase{"SecondThermal",
                             false,
                             "<scence name=\"m\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION><thermal level=\"3\">" +
                                 kTags + "</thermal><thermal>" + kTags + "</thermal></scence>",
                             {"first@0", "m@3"}},
        // Everything after the first thermal element is read as one, so a late
        // duration element ends the walk after the scene's entries.
        MissingAttributeCase{"DurationAfterThermals",
                             false,
                             "<scence name=\"m\"><thermal level=\"0\">" + kTags + "</thermal><thermal level=\"1\">" +
                                 kTags + "</thermal><VELO_TAG_DURATION>1</VELO_TAG_DURATION></scence>",
                             {"first@0", "m@0", "m@1"}}),
    [](const ::testing::TestParamInfo<MissingAttributeCase>& info) { return std::string(info.param.name); });

// The duration is looked up before the entries are recorded, so its place in the scene does not
// matter for the value: the entry gets 250 although the walk then ends at that same element.
TEST_F(LoadTest, DurationAfterThermalsStillGivesTheirDuration) {
    const std::string scene = "<scence name=\"m\"><thermal level=\"0\">" + kTags +
                              "</thermal><VELO_TAG_DURATION>250</VELO_TAG_DURATION></scence>";
    EXPECT_EQ(0, Load(Config(scene)));
    ASSERT_EQ(1u, param->VeloParamInfos().size());
    EXPECT_EQ(250, param->VeloParamInfos()[0].durationMs);
}

// Tag names are matched with case, so the lower-case form is unknown, and so is the duration tag
// inside a thermal element. Unlike a missing child or attribute, an unknown tag costs nothing but
// itself: the DDR tag between two of them is still stored, and scene b is still read.
TEST_F(LoadTest, UnknownTagsAreReportedAndSkipped) {
    const std::string scene =
        "<scence name=\"a\" enable=\"true\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION><thermal level=\"0\">"
        "<VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN><velo_tag_gpu_max>2</velo_tag_gpu_max>"
        "<VELO_TAG_DURATION>3</VELO_TAG_DURATION><VELO_TAG_DDR_MIN>4</VELO_TAG_DDR_MIN>"
        "<VELO_TAG_BOGUS>5</VELO_TAG_BOGUS></thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene + Scene("b", {0}))));
    EXPECT_EQ((std::vector<std::string>{"No configure exist: velo_tag_gpu_max, please check it !!!",
                                        "No configure exist: VELO_TAG_DURATION, please check it !!!",
                                        "No configure exist: VELO_TAG_BOGUS, please check it !!!"}),
              Texts("ParserVeloTag", kError));
    EXPECT_EQ((std::vector<std::string>{"a@0", "b@0"}), Entries(param));
    // Ids 9 and 12 belong to the GPU and DDR minimum tags; no id was made up for the three unknown
    // ones.
    EXPECT_EQ((std::map<int32_t, int32_t>{{9, 1}, {12, 4}}), param->VeloParamInfos()[0].params);
}

// Scene name and duration are copied into the record of each thermal element, while the settings
// belong to one level alone: level 2 gets just id 7 and inherits nothing from level 0.
TEST_F(LoadTest, RecordsOneEntryPerThermalWithSceneValues) {
    const std::string scene =
        "<scence name=\"backNormalPreview\" enable=\"true\"><VELO_TAG_DURATION>3000</VELO_TAG_DURATION>"
        "<thermal level=\"0\"><VELO_TAG_SUB_SWITCH>1</VELO_TAG_SUB_SWITCH><VELO_TAG_L_CPU_MIN>300</VELO_TAG_L_CPU_MIN>"
        "</thermal><thermal level=\"2\"><VELO_TAG_B_CPU_MAX>900</VELO_TAG_B_CPU_MAX></thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene)));
    ASSERT_EQ(2u, param->VeloParamInfos().size());
    const VeloParamInfo& a = param->VeloParamInfos()[0];
    const VeloParamInfo& b = param->VeloParamInfos()[1];
    EXPECT_EQ("backNormalPreview", a.sceneName);
    EXPECT_EQ(3000, a.durationMs);
    EXPECT_TRUE(a.enable);
    // The sub switch is written first in the file but has id 10000, so it comes after id 0.
    EXPECT_EQ((std::map<int32_t, int32_t>{{0, 300}, {10000, 1}}), a.params);
    EXPECT_EQ(2, b.thermalLevel);
    EXPECT_EQ(3000, b.durationMs);
    EXPECT_EQ((std::map<int32_t, int32_t>{{7, 900}}), b.params);
    // The information line is written once per record and not once per scene, hence two for this
    // single scene.
    EXPECT_EQ(2u, log.Count("ParserVeloTag", "durationMs: 3000", kInfo));
}

// Levels use the same lenient integer reading as element text: " 2" gives 2, "3abc" gives 3 and
// "abc" gives 0, and a negative level is taken as it is. The scene name keeps its outer spaces, so
// a lookup by the trimmed name would be for another scene.
TEST_F(LoadTest, ThermalLevelAndSceneNameAreReadAsWritten) {
    const std::string scene =
        "<scence name=\" my scene \"><VELO_TAG_DURATION>1</VELO_TAG_DURATION>"
        "<thermal level=\" 2\">" +
        kTags + "</thermal><thermal level=\"-1\">" + kTags + "</thermal><thermal level=\"3abc\">" + kTags +
        "</thermal><thermal level=\"abc\">" + kTags + "</thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene)));
    EXPECT_EQ((std::vector<std::string>{" my scene @2", " my scene @-1", " my scene @3", " my scene @0"}),
              Entries(param));
}

// ---------------------------------------------------------------------------
// Duplicates are dropped silently; the first one stays.

TEST_F(LoadTest, SameTagTwiceKeepsFirstValueSilently) {
    const std::string scene =
        "<scence name=\"a\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION><thermal level=\"0\">"
        "<VELO_TAG_GPU_MIN>5</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MIN>6</VELO_TAG_GPU_MIN>"
        "</thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene)));
    EXPECT_TRUE(Texts("ParserVeloTag", kError).empty());
    ASSERT_EQ(1u, param->VeloParamInfos().size());
    EXPECT_EQ((std::map<int32_t, int32_t>{{9, 5}}), param->VeloParamInfos()[0].params);
}

// Repeats among tags in no id order, two of whose ids (16 and 10000) share
// their low bits: each id keeps its first value and the settings come out in
// ascending id, in the parse record and in the tree.
// The settings of an entry as one sorted block: inserts in any order keep the
// ids ascending and the first value of an id, as the ordered map they replace.
TEST(SettingMap, InsertsInAnyOrderKeepIdsAscendingAndFirstValues) {
    // emplace gives a plain bool, true when the id was new. After 16, 0 and 9 the block must read
    // 0, 9, 16, so the second and third insert go before entries already there; 10000 then goes to
    // the end.
    ZrVeloSched::schedVeloSettingMap map;
    EXPECT_TRUE(map.emplace(16, 1));
    EXPECT_TRUE(map.emplace(0, 2));
    EXPECT_TRUE(map.emplace(9, 3));
    // A refused insert must leave the stored value alone: id 0 keeps 2 and id 16 keeps 1, as the
    // comparison with expected shows.
    EXPECT_FALSE(map.emplace(0, 4));
    EXPECT_FALSE(map.emplace(16, 5));
    EXPECT_TRUE(map.emplace(10000, 6));
    const std::map<int32_t, int32_t> expected{{0, 2}, {9, 3}, {16, 1}, {10000, 6}};
    // Both operand orders are checked, since the tests put a std::map on either side.
    EXPECT_TRUE(map == expected);
    EXPECT_TRUE(expected == map);
    EXPECT_EQ(3, map.at(9));
    // The misses cover three places in the sorted block: 10 lies between two ids, -1 before the
    // first and 20000 behind the last. A search that returned the nearest entry without comparing
    // its id would fail on the first two.
    EXPECT_EQ(map.end(), map.find(10));
    EXPECT_EQ(map.end(), map.find(-1));
    EXPECT_EQ(0u, map.count(20000));
    // Reverse iterators feed the constructor in descending id, so building from a range has to
    // sort as well.
    const ZrVeloSched::schedVeloSettingMap copy(expected.rbegin(), expected.rend());
    EXPECT_TRUE(copy == map);
    // The right side holds the first three of the four settings. Equality that stopped at the end
    // of the shorter block would wrongly call them equal.
    EXPECT_FALSE(copy == ZrVeloSched::schedVeloSettingMap(expected.begin(), std::prev(expected.end())));
}

// By id the file gives 10000:1, 16:2, 0:3, 10000:4, 16:5, 9:6, 0:7. The fourth, fifth and seventh
// are repeats and fall away, which leaves 0:3, 9:6, 16:2, 10000:1.
TEST_F(LoadTest, RepeatedTagsInAnyOrderKeepTheirFirstValues) {
    const std::string scene =
        "<scence name=\"a\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION><thermal level=\"0\">"
        "<VELO_TAG_SUB_SWITCH>1</VELO_TAG_SUB_SWITCH><VELO_TAG_T_CPU_MAX>2</VELO_TAG_T_CPU_MAX>"
        "<VELO_TAG_L_CPU_MIN>3</VELO_TAG_L_CPU_MIN><VELO_TAG_SUB_SWITCH>4</VELO_TAG_SUB_SWITCH>"
        "<VELO_TAG_T_CPU_MAX>5</VELO_TAG_T_CPU_MAX><VELO_TAG_GPU_MIN>6</VELO_TAG_GPU_MIN>"
        "<VELO_TAG_L_CPU_MIN>7</VELO_TAG_L_CPU_MIN></thermal></scence>";
    EXPECT_EQ(0, Load(Config(scene)));
    ASSERT_EQ(1u, param->VeloParamInfos().size());
    EXPECT_EQ((std::map<int32_t, int32_t>{{0, 3}, {9, 6}, {16, 2}, {10000, 1}}), param->VeloParamInfos()[0].params);
    // Copies the tree's settings in iteration order into a vector, where order counts in the
    // comparison. Code that walks the settings of a tree entry may thus rely on ascending ids.
    std::vector<std::pair<int32_t, int32_t>> tree;
    for (const auto& setting : param->ParamTree().begin()->second.params) tree.emplace_back(setting.id, setting.value);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {9, 6}, {16, 2}, {10000, 1}}), tree);
}

// Level 1 of scene s appears three times, twice inside one scene and once in a second. The parse
// records keep all three; the drop happens when the tree is built from them.
TEST_F(LoadTest, SameSceneAndLevelTwiceKeepsEarlierEntry) {
    EXPECT_EQ(0, Load(Config(Scene("s", {1, 1}, 11) + Scene("s", {1}, 22))));
    EXPECT_EQ(3u, param->VeloParamInfos().size());
    ASSERT_EQ(std::vector<std::string>{"s@1"}, TreeKeys(param));
    // The two scenes carry different values, 11 and 22, so this tells which entry survived and not
    // just that one did.
    EXPECT_EQ(11, param->ParamTree().begin()->second.params[1].value);
    EXPECT_TRUE(Texts("DataStructChange", kError).empty());
}

// ---------------------------------------------------------------------------
// Enable flags: only the exact text "true" of the second attribute.

struct EnableCase {
    const char* name;
    // Placed unchanged into the scene's start tag, so that a case controls the number, order and
    // names of its attributes.
    std::string attributes;
    bool expected;
    friend void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }
};

class EnableFlagTest : public ParamTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableFlagTest, OnlyExactTrueEnables) {
    const EnableCase& c = GetParam();
    // Two thermal elements, since the flag is read from the scene but stored with each level: both
    // records and both tree entries must carry it.
    const std::string scene = "<scence " + c.attributes +
                              "><VELO_TAG_DURATION>1</VELO_TAG_DURATION>"
                              "<thermal level=\"0\">" +
                              kTags + "</thermal><thermal level=\"1\">" + kTags + "</thermal></scence>";
    ASSERT_EQ(0, Load(Config(scene)));
    ASSERT_EQ(2u, param->VeloParamInfos().size());
    for (const VeloParamInfo& info : param->VeloParamInfos()) EXPECT_EQ(c.expected, info.enable);
    for (const auto& entry : param->ParamTree()) EXPECT_EQ(c.expected, entry.second.enable);
}

// The flag goes by position: an attribute with another name in second place enables, while "true"
// in third place does not help a "false" before it. The comparison is exact, so a capital letter,
// a trailing space or "1" leaves the scene disabled, and so does a missing second attribute.
INSTANTIATE_TEST_SUITE_P(Param, EnableFlagTest,
                         ::testing::Values(EnableCase{"True", "name=\"s\" enable=\"true\"", true},
                                           EnableCase{"AttributeNameIgnored", "n=\"s\" whatever=\"true\"", true},
                                           EnableCase{"Capitalised", "name=\"s\" enable=\"True\"", false},
                                           EnableCase{"One", "name=\"s\" enable=\"1\"", false},
                                           EnableCase{"TrailingSpace", "name=\"s\" enable=\"true \"", false},
                                           EnableCase{"ThirdAttributeIgnored", "name=\"s\" enable=\"false\" x=\"true\"",
                                                      false},
                                           EnableCase{"SingleAttribute", "name=\"s\"", false}),
                         [](const ::testing::TestParamInfo<EnableCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Integer text reads like atoi, saturating instead of overflowing.

struct IntegerCase {
    const char* name;
    std::string text;
    int32_t expected;
    friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }
};

class IntegerTextTest : public ParamTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTextTest, ReadsLikeAtoi) {
    const IntegerCase& c = GetParam();
    // The same text is used for the duration and for a setting, so both paths must read integers
    // alike.
    const std::string scene = "<scence name=\"s\"><VELO_TAG_DURATION>" + c.text +
                              "</VELO_TAG_DURATION><thermal level=\"0\"><VELO_TAG_GPU_MIN>" + c.text +
                              "</VELO_TAG_GPU_MIN></thermal></scence>";
    ASSERT_EQ(0, Load(Config(scene)));
    ASSERT_EQ(1u, param->VeloParamInfos().size());
    EXPECT_EQ(c.expected, param->VeloParamInfos()[0].durationMs);
    EXPECT_EQ(c.expected, param->VeloParamInfos()[0].params.at(9));
}

// 4294967297 is 2^32 + 1, so a reader that merely cut it to 32 bits would give 1 and not
// INT32_MAX. The 24 characters of LeadingZeros still give 17: the limit goes by value, not by
// length. In "- 3" the space after the sign ends the number before any digit, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Param, IntegerTextTest,
    ::testing::Values(IntegerCase{"Plain", "42", 42}, IntegerCase{"WhiteSpaceAndMinus", " \t\n-7", -7},
                      IntegerCase{"Plus", "+5", 5}, IntegerCase{"TrailingText", "12abc", 12},
                      IntegerCase{"SpaceAfterSign", "- 3", 0}, IntegerCase{"NoDigits", "abc", 0},
                      IntegerCase{"NoText", "", 0}, IntegerCase{"Entity", "&#51;&#48;", 30},
                      IntegerCase{"Max", "2147483647", INT32_MAX}, IntegerCase{"Min", "-2147483648", INT32_MIN},
                      IntegerCase{"AboveMaxSaturates", "2147483648", INT32_MAX},
                      IntegerCase{"FarAboveMaxSaturates", "4294967297", INT32_MAX},
                      IntegerCase{"FarBelowMinSaturates", "-99999999999999999999999", INT32_MIN},
                      IntegerCase{"LeadingZeros", "000000000000000000000017", 17}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

// An element that holds just another element has no text of its own, so the 5 inside the inner
// element is not picked up. Missing text still counts as a value: both settings are stored with 0
// instead of being left out.
TEST_F(LoadTest, ElementsWithoutTextReadAsZero) {
    const std::string scene =
        "<scence name=\"s\"><VELO_TAG_DURATION/><thermal level=\"0\">"
        "<VELO_TAG_GPU_MIN/><VELO_TAG_GPU_MAX><inner>5</inner></VELO_TAG_GPU_MAX>"
        "</thermal></scence>";
    const std::string temperature = "<temperature n=\"t\" e=\"true\"><VELO_THERMAL_LEVEL3/></temperature>";
    ASSERT_EQ(0, Load(Config(scene, temperature, "")));
    EXPECT_FALSE(param->IsUseXMLParam());
    ASSERT_EQ(1u, param->VeloParamInfos().size());
    EXPECT_EQ(0, param->VeloParamInfos()[0].durationMs);
    EXPECT_EQ((std::map<int32_t, int32_t>{{9, 0}, {10, 0}}), param->VeloParamInfos()[0].params);
    // The empty level 3 element gives a threshold of 0, so temperature 0 already reaches level 3.
    EXPECT_EQ(3, param->GetLevelByTemperation(0));
}

// ---------------------------------------------------------------------------
// Reloading: scenes are replaced; temperature entries only by a valid element.

TEST_F(LoadTest, ReloadReplacesScenesAndValidTemperature) {
    ASSERT_EQ(0, Load(Config(Scene("a", {0}), Temperature("true", {{1, 10}}))));
    ASSERT_EQ(0, Load(Config(Scene("b", {2}), Temperature("true", {{3, 20}}), "0")));
    EXPECT_EQ(std::vector<std::string>{"b@2"}, Entries(param));
    EXPECT_EQ(std::vector<std::string>{"b@2"}, TreeKeys(param));
    EXPECT_FALSE(param->IsUseXMLParam());
    EXPECT_EQ((std::map<int32_t, int32_t>{{20, 3}}), param->TemperatureLevelMap());
}

struct KeepTemperatureCase {
    const char* name;
    std::string temperature;
    // Empty when no error is expected from that function. Otherwise it must hold one "@", since
    // the test splits the text there into the head and tail given to HasPointer.
    std::string error;  // ParserThermalTag's line; "@" for a live pointer
    friend void PrintTo(const KeepTemperatureCase& c, std::ostream* os) { *os << c.name; }
};

class ReloadKeepsTemperatureTest : public ParamTest, public ::testing::WithParamInterface<KeepTemperatureCase> {};

TEST_P(ReloadKeepsTemperatureTest, PreviousTableStaysInForce) {
    const KeepTemperatureCase& c = GetParam();
    ASSERT_EQ(0, Load(Config(Scene("a", {0}), Temperature("true", {{1, 10}}))));
    log.Clear();
    // The load succeeds and the scenes change to b even when the temperature element is rejected;
    // the table alone stays behind.
    ASSERT_EQ(0, Load(Config(Scene("b", {0}), c.temperature)));
    EXPECT_EQ(std::vector<std::string>{"b@0"}, TreeKeys(param));
    // In the NoAttribute case the rejected element maps 10 to level 2, so the answer 1 can come
    // only from the earlier table.
    EXPECT_EQ(1, param->GetLevelByTemperation(10));

    const auto errors = Texts("ParserThermalTag", kError);
    if (c.error.empty()) {
        EXPECT_TRUE(errors.empty());
        return;
    }
    ASSERT_EQ(1u, errors.size());
    const size_t at = c.error.find('@');
    EXPECT_PRED3(HasPointer, errors[0], c.error.substr(0, at), c.error.substr(at + 1));
}

// An element needs both an attribute and a child element to replace the table. NoAttribute lacks
// the first and NoChild the second, its 20 being mere text. With no temperature element at all, no
// error line from this function is expected.
INSTANTIATE_TEST_SUITE_P(
    Param, ReloadKeepsTemperatureTest,
    ::testing::Values(KeepTemperatureCase{"NoTemperatureElement", "", ""},
                      KeepTemperatureCase{"NoAttribute",
                                          "<temperature><VELO_THERMAL_LEVEL2>10</VELO_THERMAL_LEVEL2></temperature>",
                                          "temperatureName: " + kNil + " thermalTagLevel: @"},
                      KeepTemperatureCase{"NoChild", "<temperature n=\"t\" e=\"true\">20</temperature>",
                                          "temperatureName: @ thermalTagLevel: " + kNil}),
    [](const ::testing::TestParamInfo<KeepTemperatureCase>& info) { return std::string(info.param.name); });

// The two parsers treat null differently. The thermal parser rejects it and keeps the one
// temperature record that the fixture starts with; the scene parser ends up with no records at
// all.
TEST_F(LoadTest, ParsersTakeNullElements) {
    param->ParserThermalTag(nullptr);
    EXPECT_TRUE(log.Has("ParserThermalTag", "temperatureName: " + kNil + " thermalTagLevel: " + kNil, kError));
    EXPECT_EQ(1u, param->TemperatureParamInfos().size());
    param->ParserVeloTag(nullptr);
    EXPECT_TRUE(param->VeloParamInfos().empty());
}

// ---------------------------------------------------------------------------
// The listener learns what the walk met, with elements it can place in the file.

const char* EventName(LoadEvent e) {
    // Indexed by the numeric value of the event, so the names must stand in the order of the
    // LoadEvent enumerators. A new enumerator in the middle would shift the names behind it
    // without a compile error; one added at the end shows up as "?".
    static const char* const kNames[] = {
        "SceneEntry",   "SceneWalkStopped",    "MissingAttribute", "ThermalWithoutChild", "UnknownTag",
        "DuplicateTag", "TemperatureRejected", "TemperatureLevel", "DuplicateLevel",      "TemperatureSibling",
        "MissingText",  "NoEnableAttribute",   "ShortLevelName"};
    const size_t i = static_cast<size_t>(e);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

class Recorder : public ZrVeloSched::schedVeloLoadListener {
public:
    // Turns an event into text such as "SceneEntry thermal:5": event, element name and line in the
    // XML text. The element is used at once and not kept, so the strings stay valid after the
    // document is gone. It must not be null.
    void OnLoadEvent(LoadEvent event, const tinyxml2::XMLElement* element) override {
        events.push_back(std::string(EventName(event)) + " " + element->Value() + ":" +
                         std::to_string(element->GetLineNum()));
    }
    std::vector<std::string> events;
};

struct ListenerCase {
    const char* name;
    std::string xml;
    std::vector<std::string> events;
    friend void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }
};

class LoadListenerTest : public ParamTest, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(LoadListenerTest, ReportsEachEventWithItsElement) {
    // The parameter object gets the recorder's address, so the recorder has to be in place before
    // the load and alive while it runs.
    Recorder recorder;
    param->SetLoadListener(&recorder);
    ASSERT_EQ(0, Load(GetParam().xml));
    // Compares the full list in order, so an extra, missing or swapped event fails the case.
    EXPECT_EQ(GetParam().events, recorder.events);
}

INSTANTIATE_TEST_SUITE_P(
    Param, LoadListenerTest,
    ::testing::Values(
        ListenerCase{"EntriesAndTemperature",
                     "<c>\n"
                     "<usecamerapowerconfig/>\n"
                     "<scence name=\"a\">\n"
                     "  <VELO_TAG_DURATION>5</VELO_TAG_DURATION>\n"
                     "  <thermal level=\"0\">\n"
                     "    <VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN>\n"
                     "    <VELO_TAG_GPU_MIN>2</VELO_TAG_GPU_MIN>\n"
                     "    <VELO_TAG_NOPE>3</VELO_TAG_NOPE>\n"
                     "    <VELO_TAG_GPU_MAX/>\n"
                     "  </thermal>\n"
                     "  <thermal level=\"1\"/>\n"
                     "</scence>\n"
                     "<temperature name=\"t\">\n"
                     "  <VELO_THERMAL_LEVEL1>30</VELO_THERMAL_LEVEL1>\n"
                     "  <VELO_THERMAL_LEVEL1>40</VELO_THERMAL_LEVEL1>\n"
                     "  <LVL>50</LVL>\n"
                     "</temperature>\n"
                     "<extra/>\n"
                     "</c>\n",
                     {"MissingText usecamerapowerconfig:2", "NoEnableAttribute scence:3",
                      "DuplicateTag VELO_TAG_GPU_MIN:7", "UnknownTag VELO_TAG_NOPE:8", "MissingText VELO_TAG_GPU_MAX:9",
                      "SceneEntry thermal:5", "NoEnableAttribute scence:3", "ThermalWithoutChild thermal:11",
                      "NoEnableAttribute temperature:13", "TemperatureLevel VELO_THERMAL_LEVEL1:14",
                      "TemperatureLevel VELO_THERMAL_LEVEL1:15", "DuplicateLevel VELO_THERMAL_LEVEL1:15",
                      "ShortLevelName LVL:16", "TemperatureLevel LVL:16", "TemperatureSibling extra:18"}},
        ListenerCase{"WalkStopsAtScene",
                     "<c>\n<usecamerapowerconfig>1</usecamerapowerconfig>\n" + Scene("a", {0}) +
                         "\n<scence name=\"b\"/>\n<temperature/>\n</c>",
                     {"SceneEntry thermal:3", "SceneWalkStopped scence:4", "TemperatureRejected temperature:5"}},
        ListenerCase{"MissingAttribute",
                     "<c>\n<usecamerapowerconfig>1</usecamerapowerconfig>\n<scence>\n"
                     "<VELO_TAG_DURATION>1</VELO_TAG_DURATION>\n<thermal level=\"0\"/>\n</scence>\n</c>",
                     {"MissingAttribute thermal:5"}}),
    [](const ::testing::TestParamInfo<ListenerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_test
