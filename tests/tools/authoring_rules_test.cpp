// The checks of a configuration, each on a copy of the example with one
// fault: the rule that names it, with its line, and at a limit's edge the
// copy on the other side, which it leaves alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring_support.h"
#include "rules.h"

namespace camsched_tools_test {
namespace {

using camsched_tools::CheckSnapshot;
using camsched_tools::Finding;
using camsched_tools::Severity;

// A table of small edits to the example configuration drives one parameterised test. Each case is
// applied to a fresh copy, the copy is loaded and checked, and the findings are searched for the
// rule the case names. Fires builds cases that need a finding with a given line, severity and
// text; Quiet builds cases where the rule must stay silent. Other rules may report what they like,
// so a case says something about its own rule only.
struct RuleCase {
    const char* name;
    // Pairs of a text in the example and its replacement. A case may need several: renaming the
    // temperature element takes one edit for the opening tag and one for the closing tag, or the
    // copy would no longer be well-formed XML.
    Edits edits;
    const char* rule;
    // Limits are tested in pairs, one step apart: a duration of 10000 is left alone and 10001 is
    // reported.
    bool fires;  // false: a copy at a limit's edge, which the rule leaves alone
    Severity severity;
    // It may span several lines, and the line of its last character counts. The pelmira case uses
    // this: its anchor starts at the scene's name but ends at the thermal element two lines below,
    // where the finding is expected.
    const char* anchor;  // the finding is on the line where this first ends in the copy; "" for the file
    // Matched as a substring, so the end of a message can be left out. Where a message lists
    // levels, the colon after the last one matters: "level(s) 0: " does not match a list that goes
    // on with further levels.
    const char* text;    // part of the finding
    bool once;           // the copy gives reason for it more than once: it is still given once
};

// Most faults are errors that may be reported repeatedly, hence the defaults; notes, warnings and
// single findings are spelled out in the table.
RuleCase Fires(const char* name, Edits edits, const char* rule, const char* anchor, const char* text,
               Severity severity = Severity::Error, bool once = false) {
    return RuleCase{name, std::move(edits), rule, true, severity, anchor, text, once};
}

// Severity, anchor and text are fillers here: the test only counts the rule's findings and returns
// before it would need a match.
RuleCase Quiet(const char* name, Edits edits, const char* rule) {
    return RuleCase{name, std::move(edits), rule, false, Severity::Warning, "", "", false};
}

// Added to the failure messages, so that a case that misses its finding shows what was reported
// instead, one finding to a line.
std::string Show(const std::vector<Finding>& found) {
    std::string s;
    for (const Finding& f : found)
        s += std::to_string(f.line) + " " + SeverityName(f.severity) + " [" + f.rule + "] " + f.text + "\n";
    return s;
}

class RulesFinding : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RulesFinding, NamesTheFaultAtItsLine) {
    const RuleCase& c = GetParam();
    // A case with no edits checks the example as it stands, which shows that the example keeps
    // that rule or, for temperature-exact, that it earns the note.
    const std::string copy = Edited(c.edits);
    const std::vector<Finding> found = CheckSnapshot(Snap(copy));
    // Counted apart from the match below, because quiet cases need zero and cases with once need
    // exactly one.
    size_t ofRule = 0;
    bool named = false;
    for (const Finding& f : found) {
        // Findings of other rules are expected: the unedited example already gets the
        // temperature-exact note, and one fault can break several rules.
        if (f.rule != c.rule) continue;
        ++ofRule;
        // Line, severity and text must all agree in the same finding. Two findings that each match
        // in part do not add up to a pass, while further findings of the rule elsewhere do no
        // harm.
        named = named || (f.line == LineEnding(copy, c.anchor) && f.severity == c.severity &&
                          f.text.find(c.text) != std::string::npos);
    }
    // A quiet case is decided by the count alone, so it ends before the match is looked at.
    if (!c.fires) {
        EXPECT_EQ(ofRule, 0u) << Show(found);
        return;
    }
    EXPECT_TRUE(named) << "expected [" << c.rule << "] at line " << LineEnding(copy, c.anchor) << ": " << c.text << "\n"
                       << Show(found);
    // Reached only when a finding was required. The scene without an enable attribute uses this:
    // the same fault must not be repeated for the parts of the scene.
    if (c.once) {
        EXPECT_EQ(ofRule, 1u) << Show(found);
    }
}

const char kFirstGpu[] = "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>";
// Replaced to try the limits of a duration: 10000 passes, 10001 is over, and -1 is reported along
// with the 1000 ms the library uses in its place. Followed by a second duration, it is the one
// that counts.
const char kDuration3000[] = "<VELO_TAG_DURATION>3000</VELO_TAG_DURATION>";
// Findings about the table as a whole are placed on this line. The enable flag is taken from the
// second attribute, so dropping it leaves the name as the only one and is reported as no-enable,
// whereas dropping both makes the element rejected.
const char kTemperature[] = "<temperature name=\"thermal\" enable=\"true\">";
// Levels run from 0 to 7 inclusive: this one is changed to 8 and to -1, which are reported, and to
// 7, which is not. It also marks the place where an element of another name is inserted, to show
// that the loader reads it as a thermal element.
const char kFrontLevel2[] = "<thermal level=\"2\">";
// Used for the edges of a 32-bit number: 2147483647 and -2147483648 pass, one step further on
// either side is reported. The tag suits this because it is not a resource, so a negative value
// such as -5 is no fault of its own, as it would be for the GPU floor.
const char kUpmigrate[] = "<VELO_TAG_SCHED_UPMIGRATE>85</VELO_TAG_SCHED_UPMIGRATE>";
// The fall-back entry has to cover every level, and a lookup only goes downwards. Disabling the
// scene therefore leaves all of 0 to 7 uncovered, while moving its lowest entry from level 0 to
// level 1 uncovers level 0 alone.
const char kDefaultScene[] = "<scence name=\"defaultSceneModeHint\" enable=\"true\">";
// Marks the spot between the scenes and the temperature table. An edit replaces what it finds, so
// each insertion here has to put this text back. The added default entry at level 1 holds just an
// unknown tag: it is nearest for levels 1 and 2 and leaves both without settings, while level 3
// has its own entry.
const char kTemperatureComment[] = "    <!-- Exact temperature values";

// Gives a complete scene with a duration and one known setting, so that nothing but its name and
// level can cause the finding. In the pelmira case it is inserted behind the other scenes and
// still comes first, because names are compared in order and "aaa" sorts before "live".
std::string Scene(const std::string& name, int level) {
    return "    <scence name=\"" + name +
           "\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION><thermal level=\"" + std::to_string(level) +
           "\"><VELO_TAG_GPU_MIN>7</VELO_TAG_GPU_MIN></thermal></scence>\n";
}

// count attributes more, named a0, a1, ...
std::string Attributes(int count) {
    std::string a;
    // The numbering keeps the names distinct, as XML forbids repeating an attribute in an element.
    // With the scene's own two, name and enable, a count of 99 gives the 101 attributes named in
    // the finding.
    for (int i = 0; i < count; ++i) a += " a" + std::to_string(i) + "=\"\"";
    return a;
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores. In the level-name cases the level is what follows the 18 characters of
// "temperature_level_": "x7" is no number, and "temp_7" is too short to have such a part, so both
// are read as level 0. For temperatures in order, 42 changed to 39 puts level 3 below the 40 of
// level 2, so the hotter temperature gets the lower level.
INSTANTIATE_TEST_SUITE_P(
    Copies, RulesFinding,
    ::testing::Values(
        // The use switch.
        Fires("UseSwitchNotOne", {{"<usecamerapowerconfig>1<", "<usecamerapowerconfig>2<"}}, "use-switch",
              "<usecamerapowerconfig>2", "use switch \"2\" is not 1: the switch is off"),
        Quiet("UseSwitchZeroIsMeant", {{"<usecamerapowerconfig>1<", "<usecamerapowerconfig>0<"}}, "use-switch"),
        // The temperature table.
        Fires("NoTemperatureElement",
              {{kTemperature, "<temperaturx name=\"thermal\" enable=\"true\">"}, {"</temperature>", "</temperaturx>"}},
              "temperature-missing", "", "no <temperature> element", Severity::Note),
        Fires("TemperatureWithoutAttribute", {{kTemperature, "<temperature>"}}, "temperature-rejected", "<temperature>",
              "the temperature element has no attribute or no level element"),
        Fires("TemperatureWithoutEnable", {{kTemperature, "<temperature name=\"thermal\">"}}, "no-enable",
              "<temperature name", "the temperature element has no second attribute"),
        Fires("TemperatureDisabled", {{kTemperature, "<temperature name=\"thermal\" enable=\"false\">"}},
              "temperature-disabled", "<temperature name", "the temperature table is disabled", Severity::Note),
        Fires("NoLevelForTemperatureZero", {{"<temperature_level_0>0<", "<temperature_level_0>1<"}}, "temperature-zero",
              kTemperature, "temperature 0 has no level", Severity::Warning),
        Fires("LevelNameNotANumber",
              {{"<temperature_level_7>50</temperature_level_7>", "<temperature_level_x7>50</temperature_level_x7>"}},
              "level-name", "<temperature_level_x7>", "(\"x7\"), which is not a number: read as level 0"),
        Fires("LevelNameTooShort", {{"<temperature_level_7>50</temperature_level_7>", "<temp_7>50</temp_7>"}},
              "level-name", "<temp_7>", "has a name shorter than 18 characters: read as level 0"),
        Fires("TemperatureForTwoLevels", {{"<temperature_level_5>46<", "<temperature_level_5>44<"}},
              "temperature-shared", "<temperature_level_5>44", "temperature 44 is given for several levels"),
        Fires("TemperatureAboveTheLevels",
              {{"<temperature_level_7>50</temperature_level_7>", "<temperature_level_8>50</temperature_level_8>"}},
              "temperature-level-range", "<temperature_level_8>", "maps to level 8: requests at this temperature"),
        Fires("TemperatureBelowTheLevels",
              {{"<temperature_level_0>0</temperature_level_0>", "<temperature_level_-1>0</temperature_level_-1>"}},
              "temperature-level-range", "<temperature_level_-1>", "maps to level -1: no entry has a level below 0"),
        Quiet("TemperatureAtTheHighestLevel", {}, "temperature-level-range"),
        Fires("HotterTemperatureLowerLevel", {{"<temperature_level_3>42<", "<temperature_level_3>39<"}},
              "temperature-order", "<temperature_level_2>", "temperature 40 maps to level 2, below level 3",
              Severity::Warning),
        Fires("TableLookedUpByExactValue", {}, "temperature-exact", kTemperature,
              "a temperature it does not list (say 51)", Severity::Note),
        Fires("LevelGivenTwice",
              {{"<temperature_level_3>42</temperature_level_3>",
                "<temperature_level_3>42</temperature_level_3><temperature_level_3>43</temperature_level_3>"}},
              "duplicate-level", ">43<", "repeats a level given before"),
        Fires("ElementAfterTemperature",
              {{"</temperature>\n</camerapowerconfig>", "</temperature><extra/>\n</camerapowerconfig>"}},
              "after-temperature", "<extra/>", "<extra> follows <temperature>"),
        // Scenes and their elements.
        Fires("SettingWithoutText", {{kFirstGpu, "<VELO_TAG_GPU_MIN/>"}}, "no-text", "<VELO_TAG_GPU_MIN/>",
              "<VELO_TAG_GPU_MIN> has no text: read as 0"),
        Fires("SceneWithoutEnable",
              {{"<scence name=\"backPortraitPreview\" enable=\"true\">", "<scence name=\"backPortraitPreview\">"}},
              "no-enable", "backPortraitPreview", "the scene element has no second attribute", Severity::Error, true),
        Quiet("EnableFalseIsMeant",
              {{"name=\"backPortraitPreview\" enable=\"true\"", "name=\"backPortraitPreview\" enable=\"false\""}},
              "enable-flag"),
        Fires("ElementReadAsThermal",
              {{kFrontLevel2, "<notes level=\"1\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></notes>\n        " +
                                  std::string(kFrontLevel2)}},
              "read-as-thermal", "<notes", "<notes> is read as a thermal element"),
        Fires("ThermalLevelAboveSeven", {{kFrontLevel2, "<thermal level=\"8\">"}}, "level-range",
              "<thermal level=\"8\">", "thermal level 8 is outside 0-7"),
        Fires("ThermalLevelBelowZero", {{kFrontLevel2, "<thermal level=\"-1\">"}}, "level-range",
              "<thermal level=\"-1\">", "thermal level -1 is outside 0-7"),
        Quiet("ThermalLevelSeven", {{kFrontLevel2, "<thermal level=\"7\">"}}, "level-range"),
        Fires("DurationOverTheLimit", {{kDuration3000, "<VELO_TAG_DURATION>10001</VELO_TAG_DURATION>"}},
              "duration-limit", ">10001<", "duration 10001 ms is over 10000"),
        Quiet("DurationAtTheLimit", {{kDuration3000, "<VELO_TAG_DURATION>10000</VELO_TAG_DURATION>"}},
              "duration-limit"),
        Fires("SecondDuration",
              {{kDuration3000, std::string(kDuration3000) + "<VELO_TAG_DURATION>5</VELO_TAG_DURATION>"}}, "not-read",
              ">5<", "only the first VELO_TAG_DURATION of a scene counts"),
        Fires("ElementBetweenSceneRunAndTemperature",
              {{kTemperatureComment, "    <notes/>\n" + std::string(kTemperatureComment)}}, "not-read", "<notes/>",
              "<notes> is not read (it follows the scene run)"),
        Fires("SceneWithoutDuration",
              {{"<scence name=\"backNormalPreview\" enable=\"true\">\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>",
                "<scence name=\"backNormalPreview\" enable=\"true\">"}},
              "walk-stopped", "name=\"backNormalPreview\"", "it has no \"VELO_TAG_DURATION\" child"),
        Fires("FloorAboveCeiling", {{kFirstGpu, std::string(kFirstGpu) + "<VELO_TAG_GPU_MAX>284</VELO_TAG_GPU_MAX>"}},
              "min-above-max", kFirstGpu, "VELO_TAG_GPU_MIN 285 is above VELO_TAG_GPU_MAX 284", Severity::Warning),
        Quiet("FloorAtTheCeiling", {{kFirstGpu, std::string(kFirstGpu) + "<VELO_TAG_GPU_MAX>285</VELO_TAG_GPU_MAX>"}},
              "min-above-max"),
        Fires("HotterLevelAsksForMore",
              {{"<VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MIN>286</VELO_TAG_GPU_MIN>"}},
              "throttling-order", ">286<", "asks for more than 285 at the cooler level 0", Severity::Warning),
        Quiet("HotterLevelAsksForAsMuch",
              {{"<VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>"}},
              "throttling-order"),
        // Numbers: the edges of 32 bits, signs and resources.
        Fires("NumberPastTheLargest", {{kUpmigrate, "<VELO_TAG_SCHED_UPMIGRATE>2147483648</VELO_TAG_SCHED_UPMIGRATE>"}},
              "number-range", ">2147483648<", "2147483648 is outside the 32-bit range"),
        Quiet("NumberAtTheLargest", {{kUpmigrate, "<VELO_TAG_SCHED_UPMIGRATE>2147483647</VELO_TAG_SCHED_UPMIGRATE>"}},
              "number-range"),
        Fires("NumberPastTheSmallest",
              {{kUpmigrate, "<VELO_TAG_SCHED_UPMIGRATE>-2147483649</VELO_TAG_SCHED_UPMIGRATE>"}}, "number-range",
              ">-2147483649<", "-2147483649 is outside the 32-bit range"),
        Quiet("NumberAtTheSmallest", {{kUpmigrate, "<VELO_TAG_SCHED_UPMIGRATE>-2147483648</VELO_TAG_SCHED_UPMIGRATE>"}},
              "number-range"),
        Quiet("NegativeOfATagThatIsNoResource",
              {{kUpmigrate, "<VELO_TAG_SCHED_UPMIGRATE>-5</VELO_TAG_SCHED_UPMIGRATE>"}}, "number-negative"),
        Fires("NegativeResource", {{kFirstGpu, "<VELO_TAG_GPU_MIN>-1</VELO_TAG_GPU_MIN>"}}, "number-negative", ">-1<",
              "VELO_TAG_GPU_MIN -1 is negative"),
        Fires("NegativeDuration", {{kDuration3000, "<VELO_TAG_DURATION>-1</VELO_TAG_DURATION>"}}, "number-negative",
              ">-1<", "duration -1 is negative: the library uses 1000 ms instead"),
        Fires("NumberWithLetters", {{kFirstGpu, "<VELO_TAG_GPU_MIN>3OOOOOO</VELO_TAG_GPU_MIN>"}}, "number-text",
              ">3OOOOOO<", "\"3OOOOOO\" is not a whole decimal number: the loader reads it as 3"),
        // Reachability.
        Fires("NameOfNoScene", {{"name=\"professionalPreview\"", "name=\"None\""}}, "unreachable", "name=\"None\"",
              "\"None\" names no camera scene"),
        Fires("BasicScene", {{"name=\"professionalPreview\"", "name=\"openCamera\""}}, "unreachable",
              "name=\"openCamera\"", "\"openCamera\" is a basic scene"),
        Fires("LastBasicScene", {{"name=\"professionalPreview\"", "name=\"qrScanClose\""}}, "unreachable",
              "name=\"qrScanClose\"", "\"qrScanClose\" is a basic scene"),
        Fires("HiddenByAnotherPelmira",
              {{kTemperatureComment, Scene("thirdPartyApp::com.pelmira.aaa", 0) + kTemperatureComment}},
              "hidden-by-family",
              "name=\"thirdPartyApp::com.pelmira.live\" enable=\"true\">\n        "
              "<VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n        <thermal level=\"0\">",
              "names containing \"pelmira\" stand for one another and \"thirdPartyApp::com.pelmira.aaa\" comes first"),
        Fires("DuplicateTagKeepsTheFirst",
              {{kFirstGpu, std::string(kFirstGpu) + "\n<VELO_TAG_GPU_MIN>100</VELO_TAG_GPU_MIN>"}}, "duplicate-tag",
              ">100<", "dropped, the first (line 17) is used"),
        // The fall-back entry: one that is disabled answers nothing.
        Fires("DefaultDisabled", {{kDefaultScene, "<scence name=\"defaultSceneModeHint\" enable=\"false\">"}},
              "default-coverage", "name=\"defaultSceneModeHint\"",
              "no usable defaultSceneModeHint entry at or below level(s) 0, 1, 2, 3, 4, 5, 6, 7", Severity::Warning),
        Fires("DefaultFromLevelOne",
              {{std::string(kDefaultScene) +
                    "\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n        <thermal level=\"0\">",
                std::string(kDefaultScene) +
                    "\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n        <thermal level=\"1\">"}},
              "default-coverage", "name=\"defaultSceneModeHint\"",
              "no usable defaultSceneModeHint entry at or below level(s) 0: ", Severity::Warning),
        Fires("DefaultWithoutSettings",
              {{kTemperatureComment,
                "    <scence name=\"defaultSceneModeHint\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
                "<thermal level=\"1\"><VELO_TAG_NOPE>1</VELO_TAG_NOPE></thermal></scence>\n" +
                    std::string(kTemperatureComment)}},
              "default-coverage", "name=\"defaultSceneModeHint\"",
              "no usable defaultSceneModeHint entry at or below level(s) 1, 2: ", Severity::Warning),
        Quiet("DefaultEverywhere", {}, "default-coverage"),
        Fires("CrowdedElement",
              {{"<scence name=\"backNormalPreview\" enable=\"true\">",
                "<scence name=\"backNormalPreview\" enable=\"true\"" + Attributes(99) + ">"}},
              "attribute-count", "name=\"backNormalPreview\"", "element <scence> has 101 attributes", Severity::Error)),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_tools_test
