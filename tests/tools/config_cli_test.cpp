// camsched-config run as a process: encryption, check, and query.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "config_run.h"
#include "process.h"
#include "tool_output.h"

namespace camsched_tools_test {
namespace {

// Runs camsched-config as a child process and judges it by exit status, standard output and
// standard error. Check writes its listing to standard output and its findings to standard error;
// the fault table makes one edited copy of the example per case and looks for the matching
// finding. Query is compared with what camsched-host sends for the same request. Exit status 1
// stands for errors found by check or a refused operation, 2 for misuse and for a file that query
// or diff cannot load. Files a test writes go to its own Scratch directory.
TEST(ConfigCheck, ExampleHasNoFindingsPlainOrEncrypted) {
    const Result plain = Config({"check", kPlain});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_TRUE(Findings(plain.err, kPlain).empty()) << Show(Findings(plain.err, kPlain));
    EXPECT_NE(plain.err.find("0 error(s), 0 warning(s)"), std::string::npos) << plain.err;
    EXPECT_EQ(Config({"check", "--strict", kPlain}).status, 0);
    const std::string example = ReadText(kPlain);
    const int scene = LineOf(example, "name=\"backVideo30FPS\"");
    for (const std::string& expected :
         {std::string("use switch: 1"), std::string("  temperature 44 -> level 4\n"),
          "  backVideo30FPS (line " + std::to_string(scene) + "): duration 0 ms, enabled\n",
          "    level 3 (line " +
              std::to_string(LineOf(example.substr(example.find("name=\"backVideo30FPS\"")), "<thermal level=\"3\">") +
                             scene - 1) +
              "): VELO_TAG_L_CPU_MIN=300000 ",
          std::string("    requests at levels 0-7 use level 0:0 1:0 2:0 3:3 4:3 5:5 6:5 7:5\n"),
          std::string("  thirdPartyApp::com.pelmira.live (line "),
          std::string("defaultSceneModeHint: answers every level 0-7"),
          std::string("scene walk: ends at <temperature>")})
        EXPECT_NE(plain.out.find(expected), std::string::npos) << expected << "\n" << plain.out;

    // The encrypted example reads the same, past the line naming the file.
    const Result sealed = Config({"--key", kKey, "check", kSealed});
    ASSERT_EQ(sealed.status, 0) << sealed.out << sealed.err;
    EXPECT_NE(sealed.out.find(kSealed + ": encrypted configuration\n"), std::string::npos);
    // Both outputs are compared from the first newline on, because the first line names the file
    // and its kind and so differs.
    EXPECT_EQ(sealed.out.substr(sealed.out.find('\n')), plain.out.substr(plain.out.find('\n')));
    // Starts at the first note, past the path that stands ahead of it.
    EXPECT_EQ(sealed.err.substr(sealed.err.find(": note: ")), plain.err.substr(plain.err.find(": note: ")));
}

// One edit of the example and the finding it must cause. The anchor gives the line and at the
// column, both worked out from the edited copy, so no case depends on a line number.
struct Fault {
    const char* name;
    const char* from;    // text of the example to replace
    const char* to;      // what the broken copy has instead
    const char* anchor;  // the finding is on the line where this text first ends in the copy; "" for the file
    const char* rule;
    const char* severity;
    const char* at;    // the finding's column is where this first stands on its line (after a leading '>'); "": none
    const char* text;  // part of the finding
    // Compared for equality, so an empty string demands that no suggestion is made.
    const char* suggestion;  // its "did you mean"
    int status;              // without --strict
    // The expected finding counts too, so 1 says that it comes alone; -1 leaves open what else the
    // edit sets off.
    int others;              // how many errors and warnings the copy has in all; -1: not counted
};

class ConfigCheckFault : public ::testing::TestWithParam<Fault> {};

// The column of at on line (1-based) of text: where the finding points.
int ColumnOf(const std::string& text, int line, const std::string& at) {
    // 0 stands for a finding without a column, while -1 below tells the caller that the text is
    // not on the line, which fails the test before a finding is compared.
    if (at.empty() || line < 1) return 0;
    size_t begin = 0;
    for (int l = 1; l < line; ++l) begin = text.find('\n', begin) + 1;
    const std::string row = text.substr(begin, text.find('\n', begin) - begin);
    const size_t found = row.find(at);
    // Adds 1 to make the offset count from 1, and 1 more to step over a leading '>'. In the row
    // "<a>5</a>" the text ">5" is found at 2, which gives column 4, the place of the 5.
    return found == std::string::npos ? -1 : static_cast<int>(found) + (at[0] == '>' ? 2 : 1);
}

// Each fault of a copy of the example is named with its rule, severity,
// line and column, and sets the exit status by its consequence alone.
TEST_P(ConfigCheckFault, IsNamedWithItsRuleLineAndColumn) {
    const Fault& f = GetParam();
    const std::string copy = ReplaceOnce(ReadText(kPlain), f.from, f.to);
    Scratch dir;
    const std::string file = dir.Write("broken.xml", copy);
    const Result r = Config({"check", file});
    // The third argument brings notes into the list, which the temperature-disabled case needs;
    // they are left out of the count below.
    const std::vector<Finding> found = Findings(r.err, file, true);
    const std::string anchor = f.anchor;
    // The newlines inside the anchor move the line from where it begins to where it ends: the
    // anchor of HiddenByLooseMatch holds two, so its finding is two lines below the scene's. An
    // empty anchor gives 0, a finding about the file as a whole.
    const int line =
        anchor.empty() ? 0 : LineOf(copy, anchor) + static_cast<int>(std::count(anchor.begin(), anchor.end(), '\n'));
    ASSERT_TRUE(*f.anchor == '\0' || line > 0) << "anchor not in the copy: " << f.anchor;
    const int column = ColumnOf(copy, line, f.at);
    ASSERT_GE(column, 0) << "not on line " << line << ": " << f.at;
    bool named = false;
    int others = 0;
    for (const Finding& x : found) {
        if (x.severity != "note") ++others;
        // All parts have to match in one finding; the right line in one and the right rule in
        // another do not count.
        if (x.line == line && x.column == column && x.rule == f.rule && x.severity == f.severity &&
            x.text.find(f.text) != std::string::npos && x.suggestion == f.suggestion)
            named = true;
    }
    EXPECT_TRUE(named) << "expected " << f.severity << " [" << f.rule << "] at " << line << ":" << column << ": "
                       << f.text << "\n"
                       << Show(found);
    // The status follows severity: errors give 1, while warnings and notes alone give 0 as long as
    // --strict is not given.
    EXPECT_EQ(r.status, f.status) << r.err;
    if (f.others >= 0) {
        EXPECT_EQ(others, f.others) << Show(found);
    }
}

// This is a setting and not a thermal element: the GPU_MIN of frontNormalPreview level 0, as the
// message in FloorAboveCeiling shows. Cases replace it to try a single bad tag or value.
const char kFirstThermal[] = "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>";
// Also serves to take a duration away: replacing this tag and the duration line after it by the
// tag alone leaves the scene without one.
const char kBackNormal[] = "<scence name=\"backNormalPreview\" enable=\"true\">";
// New scenes are inserted ahead of this comment, so they come after the example's own; that is why
// the added backNormalPreview is the duplicate that is dropped.
const char kTemperatureComment[] = "    <!-- Exact temperature values";

// In the number cases the loader reads the leading digits: 3OOOOOO, with letters O, becomes 3,
// 2.4e6 becomes 2 and x becomes 0, while 10000000000 is cut to 2147483647. In
// HotterTemperatureLowerLevel the element for level 3 gets 39, so 39 maps to 3 and the hotter 40
// to 2, and the finding stands on the level 2 element. In SceneWithoutDurationStopsTheWalk the
// scenes from the edited one on are not loaded, so the count of findings is left open.
INSTANTIATE_TEST_SUITE_P(
    Copies, ConfigCheckFault,
    ::testing::Values(
        Fault{"UnknownTag", kFirstThermal,
              "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MINIMUM>3</VELO_TAG_GPU_MINIMUM>",
              "VELO_TAG_GPU_MINIMUM", "unknown-tag", "error", "VELO_TAG_GPU_MINIMUM",
              "<VELO_TAG_GPU_MINIMUM> is not a tag name: skipped", "", 1, 1},
        Fault{"TagInLowerCase", kFirstThermal, "<velo_tag_gpu_min>285</velo_tag_gpu_min>", "velo_tag_gpu_min",
              "unknown-tag", "error", "velo_tag_gpu_min", "is not a tag name: skipped", "VELO_TAG_GPU_MIN", 1, 1},
        Fault{"DuplicateTag", kFirstThermal,
              "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>\n<VELO_TAG_GPU_MIN>999</VELO_TAG_GPU_MIN>", ">999<",
              "duplicate-tag", "error", "VELO_TAG_GPU_MIN>999",
              "<VELO_TAG_GPU_MIN> appears again in this thermal element: dropped", "", 1, 1},
        Fault{"EnableNotExactlyTrue", "name=\"backPortraitPreview\" enable=\"true\"",
              "name=\"backPortraitPreview\" enable=\"True\"", "backPortraitPreview", "enable-flag", "error", "True",
              "enable flag \"True\" is not exactly \"true\": the scene is disabled", "true", 1, 1},
        Fault{"AttributesSwapped", "name=\"backPortraitPreview\" enable=\"true\"",
              "enable=\"true\" name=\"backPortraitPreview\"", "backPortraitPreview", "attribute-order", "error",
              "enable=", "attributes count by order, the name first, the enable flag second",
              "name=\"backPortraitPreview\" enable=\"true\"", 1, -1},
        Fault{"DuplicateSceneAndLevel", kTemperatureComment,
              "    <scence name=\"backNormalPreview\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
              "<thermal level=\"0\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>\n"
              "    <!-- Exact temperature values",
              "<thermal level=\"0\"><VELO_TAG_GPU_MIN>1<", "duplicate-entry", "error", "0\"><VELO_TAG_GPU_MIN>1",
              "scene \"backNormalPreview\" level 0 is given again: dropped, the entry at line ", "", 1, 1},
        Fault{"UnreachableName", "name=\"professionalPreview\"", "name=\"proPreview\"", "proPreview", "unreachable",
              "error", "proPreview", "\"proPreview\": no camera scene requests this name, so the entry is never used",
              "", 1, 1},
        Fault{"BasicSceneName", "name=\"professionalPreview\"", "name=\"openCamera\"", "openCamera", "unreachable",
              "error", "openCamera",
              "\"openCamera\" is a basic scene, served by fixed boost events: no camera scene requests this name", "",
              1, 1},
        Fault{"BareThirdPartyApp", "name=\"professionalPreview\"", "name=\"thirdPartyApp\"", "\"thirdPartyApp\"",
              "unreachable", "error", "thirdPartyApp\"", "\"thirdPartyApp\" is never looked up", "", 1, 1},
        Fault{"HiddenByLooseMatch", kTemperatureComment,
              "    <scence name=\"thirdPartyApp::com.vantoa.aaa\" "
              "enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
              "<thermal level=\"0\"><VELO_TAG_GPU_MIN>7</VELO_TAG_GPU_MIN></thermal></scence>\n"
              "    <!-- Exact temperature values",
              "name=\"thirdPartyApp::com.vantoa.camera\" enable=\"true\">\n        "
              "<VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
              "        <thermal level=\"0\">",
              "hidden-by-family", "error", "0\">",
              "\"thirdPartyApp::com.vantoa.camera\" level 0 is never used: names containing \"vantoa\" stand for one "
              "another and \"thirdPartyApp::com.vantoa.aaa\" comes first",
              "", 1, 1},
        Fault{"DurationOver10000", "<VELO_TAG_DURATION>3000</VELO_TAG_DURATION>",
              "<VELO_TAG_DURATION>20000</VELO_TAG_DURATION>", ">20000<", "duration-limit", "error", ">20000",
              "duration 20000 ms is over 10000", "", 1, 1},
        Fault{"DuplicateTemperatureLevel", "<temperature_level_3>42</temperature_level_3>",
              "<temperature_level_3>42</temperature_level_3><temperature_level_3>43</temperature_level_3>", ">43<",
              "duplicate-level", "error", "temperature_level_3>43",
              "level element <temperature_level_3> repeats a level given before", "", 1, 1},
        Fault{"TemperatureForTwoLevels", "<temperature_level_5>46<", "<temperature_level_5>44<",
              "<temperature_level_5>44<", "temperature-shared", "error", ">44",
              "temperature 44 is given for several levels", "", 1, -1},
        Fault{"TemperatureTableDisabled", "<temperature name=\"thermal\" enable=\"true\">",
              "<temperature name=\"thermal\" enable=\"false\">", "<temperature name", "temperature-disabled", "note",
              "false", "the temperature table is disabled", "", 0, 0},
        Fault{"TemperatureTableEnabledWithTrueCapitalised", "<temperature name=\"thermal\" enable=\"true\">",
              "<temperature name=\"thermal\" enable=\"TRUE\">", "<temperature name", "enable-flag", "error", "TRUE",
              "enable flag \"TRUE\" is not exactly \"true\": the temperature table is disabled", "true", 1, 1},
        Fault{
            "NoDefaultAtLowLevels",
            "<scence name=\"defaultSceneModeHint\" enable=\"true\">\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
            "        <thermal level=\"0\">",
            "<scence name=\"defaultSceneModeHint\" enable=\"true\">\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
            "        <thermal level=\"1\">",
            "name=\"defaultSceneModeHint\"", "default-coverage", "warning", "defaultSceneModeHint",
            "no usable defaultSceneModeHint entry at or below level(s) 0", "", 0, 1},
        Fault{"ElementBeforeScenesIgnored", "<usecamerapowerconfig>1</usecamerapowerconfig>",
              "<usecamerapowerconfig>1</usecamerapowerconfig><notes>x</notes>", "<notes>", "not-read", "error",
              "notes>", "<notes> is not read", "", 1, 1},
        Fault{"ThermalWithoutSettings", "<thermal level=\"2\">",
              "<thermal level=\"1\"/>\n        <thermal level=\"2\">", "<thermal level=\"1\"/>", "walk-stopped",
              "error", "thermal level=\"1\"/>", "<thermal> level 1 has no settings: the entry is dropped", "", 1, -1},
        Fault{"SceneWithoutDurationStopsTheWalk",
              "<scence name=\"backNormalPreview\" enable=\"true\">\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>",
              kBackNormal, kBackNormal, "walk-stopped", "error", "scence name",
              "the scene walk stops at <scence>: it has no \"VELO_TAG_DURATION\" child; 12 scene element(s) from here "
              "on are not loaded",
              "", 1, -1},
        Fault{"DurationAfterThermals", "        </thermal>\n    </scence>",
              "        </thermal>\n        <VELO_TAG_DURATION>500</VELO_TAG_DURATION>\n    </scence>", ">500<",
              "walk-stopped", "error", "VELO_TAG_DURATION>500",
              "it stands after the first thermal element, so it is read as one (put VELO_TAG_DURATION first)", "", 1,
              -1},
        Fault{"NotWellFormed", "</usecamerapowerconfig>", "</usecamerapowerconfg>", "usecamerapowerconfg",
              "load-refused", "error", "", "not well-formed XML: element <usecamerapowerconfig> not closed", "", 1, 1},
        Fault{"UnclosedAttributeQuote", kBackNormal, "<scence name=\"backNormalPreview enable=\"true\">",
              "backNormalPreview", "load-refused", "error", "", "not well-formed XML: unclosed attribute quote", "", 1,
              1},
        Fault{"NumberWithLettersO", kFirstThermal, "<VELO_TAG_GPU_MIN>3OOOOOO</VELO_TAG_GPU_MIN>", ">3OOOOOO<",
              "number-text", "error", ">3OOOOOO",
              "VELO_TAG_GPU_MIN \"3OOOOOO\" is not a whole decimal number: the loader reads it as 3", "", 1, -1},
        Fault{"NumberWithExponent", kFirstThermal, "<VELO_TAG_GPU_MIN>2.4e6</VELO_TAG_GPU_MIN>", ">2.4e6<",
              "number-text", "error", ">2.4e6", "\"2.4e6\" is not a whole decimal number: the loader reads it as 2", "",
              1, -1},
        Fault{"NumberWithoutDigits", kFirstThermal, "<VELO_TAG_GPU_MIN>x</VELO_TAG_GPU_MIN>", ">x<", "number-text",
              "error", ">x<", "\"x\" is not a whole decimal number: the loader reads it as 0", "", 1, -1},
        Fault{"NumberBeyondInt32", kFirstThermal, "<VELO_TAG_GPU_MIN>10000000000</VELO_TAG_GPU_MIN>", ">10000000000<",
              "number-range", "error", ">10000000000",
              "10000000000 is outside the 32-bit range: the loader reads it as 2147483647", "", 1, -1},
        Fault{"NegativeFrequency", kFirstThermal, "<VELO_TAG_GPU_MIN>-5</VELO_TAG_GPU_MIN>", ">-5<", "number-negative",
              "error", ">-5", "VELO_TAG_GPU_MIN -5 is negative", "", 1, -1},
        Fault{"DurationWithUnit", "<VELO_TAG_DURATION>3000</VELO_TAG_DURATION>",
              "<VELO_TAG_DURATION>5s</VELO_TAG_DURATION>", ">5s<", "number-text", "error", ">5s",
              "duration \"5s\" is not a whole decimal number: the loader reads it as 5", "", 1, 1},
        Fault{"NegativeDuration", "<VELO_TAG_DURATION>3000</VELO_TAG_DURATION>",
              "<VELO_TAG_DURATION>-1</VELO_TAG_DURATION>", ">-1<", "number-negative", "error", ">-1",
              "duration -1 is negative: the library uses 1000 ms instead", "", 1, 1},
        Fault{"TemperatureWithFraction", "<temperature_level_2>40<", "<temperature_level_2>40.5<", ">40.5<",
              "number-text", "error", ">40.5",
              "temperature \"40.5\" is not a whole decimal number: the loader reads it as 40", "", 1, 1},
        Fault{"ThermalLevelNotANumber", "<thermal level=\"2\">", "<thermal level=\"2x\">", "level=\"2x\"",
              "number-text", "error", "2x",
              "thermal level \"2x\" is not a whole decimal number: the loader reads it as 2", "", 1, 1},
        Fault{"FloorAboveCeiling", kFirstThermal,
              "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MAX>200</VELO_TAG_GPU_MAX>", "GPU_MAX>200",
              "min-above-max", "warning", ">285",
              "VELO_TAG_GPU_MIN 285 is above VELO_TAG_GPU_MAX 200 in \"frontNormalPreview\" level 0", "", 0, 1},
        Fault{"HotterLevelAsksForMore", "<VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>",
              "<VELO_TAG_GPU_MIN>400</VELO_TAG_GPU_MIN>", ">400<", "throttling-order", "warning", ">400",
              "VELO_TAG_GPU_MIN 400 at level 2 of \"frontNormalPreview\" asks for more than 285 at the cooler level 0",
              "", 0, 1},
        Fault{"HotterTemperatureLowerLevel", "<temperature_level_3>42<", "<temperature_level_3>39<",
              "<temperature_level_2>", "temperature-order", "warning", ">40",
              "temperature 40 maps to level 2, below level 3 of the cooler temperature 39", "", 0, 1},
        Fault{"MisspeltTag", kFirstThermal, "<VELO_TAG_GPU_MNI>285</VELO_TAG_GPU_MNI>", "VELO_TAG_GPU_MNI",
              "unknown-tag", "error", "VELO_TAG_GPU_MNI>285", "<VELO_TAG_GPU_MNI> is not a tag name: skipped",
              "VELO_TAG_GPU_MIN", 1, -1},
        Fault{"MisspeltScene", "name=\"professionalPreview\"", "name=\"profesionalPreview\"", "profesionalPreview",
              "unreachable", "error", "profesionalPreview",
              "\"profesionalPreview\": no camera scene requests this name, so the entry is never used",
              "professionalPreview", 1, 1},
        Fault{"MisspeltElement", "<usecamerapowerconfig>1</usecamerapowerconfig>",
              "<usecamerapowerconfig>1</usecamerapowerconfig><scene>x</scene>", "<scene>", "not-read", "error",
              "scene>x", "<scene> is not read", "scence", 1, 1},
        Fault{"NoUseSwitch", "<usecamerapowerconfig>1</usecamerapowerconfig>", "", "<camerapowerconfig>",
              "load-refused", "error", "",
              "the loader refuses the file: the root <camerapowerconfig> has no <usecamerapowerconfig> child", "", 1,
              1}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A root cause comes before what follows from it, and --strict fails on warnings.
TEST(ConfigCheck, ErrorsComeFirstAndStrictFailsOnWarnings) {
    // A warning early in the file, an error after it.
    std::string copy = ReplaceOnce(ReadText(kPlain), "<VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>",
                                   "<VELO_TAG_GPU_MIN>400</VELO_TAG_GPU_MIN>");
    // Without its duration element the scene stops the walk, which is an error, while the GPU_MIN
    // of 400 at level 2, above the 285 of level 0, is only a warning.
    copy = ReplaceOnce(
        copy, "<scence name=\"backNormalPreview\" enable=\"true\">\n        <VELO_TAG_DURATION>0</VELO_TAG_DURATION>",
        kBackNormal);
    Scratch dir;
    const std::string file = dir.Write("broken.xml", copy);
    const Result r = Config({"check", file});
    EXPECT_EQ(r.status, 1);
    const std::vector<Finding> found = Findings(r.err, file);
    ASSERT_GE(found.size(), 2u) << r.err;
    EXPECT_TRUE(found[0].error) << Show(found);
    // An order by line alone would put the warning first; the smaller line in second place shows
    // that severity comes ahead of position.
    EXPECT_LT(found[1].line, found[0].line) << "the earlier warning follows the error: " << Show(found);

    const std::string warned =
        dir.Write("warned.xml", ReplaceOnce(ReadText(kPlain), "<VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>",
                                            "<VELO_TAG_GPU_MIN>400</VELO_TAG_GPU_MIN>"));
    // The one warning leaves the status at 0 by default and gives 1 under --strict.
    EXPECT_EQ(Config({"check", warned}).status, 0);
    const Result strict = Config({"check", "--strict", warned});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("0 error(s), 1 warning(s)"), std::string::npos) << strict.err;
}

// A parse whose time grows with the square of one element's attributes is
// named, not waited for: over 100 the file is not given to the loader.
TEST(ConfigCheck, AnElementWithMoreThanAHundredAttributesIsNotLoaded) {
    Scratch dir;
    // Counts name and enable as the first two attributes, so the loop adds count - 2 more: for 101
    // it adds a2 to a100, which is 99. The names differ from one another because a repeated
    // attribute would make the XML not well-formed.
    const auto withAttributes = [&](int count) {
        std::string extra;
        for (int i = 2; i < count; ++i) extra += " a" + std::to_string(i) + "=\"1\"";
        return dir.Write("a" + std::to_string(count) + ".xml",
                         ReplaceOnce(ReadText(kPlain), kBackNormal,
                                     "<scence name=\"backNormalPreview\" enable=\"true\"" + extra + ">"));
    };
    const std::string crowded = withAttributes(101);
    const Result r = Config({"check", crowded});
    EXPECT_EQ(r.status, 1);
    const std::vector<Finding> found = Findings(r.err, crowded);
    // One finding alone shows that the check ended there, before the rest of the file was judged.
    ASSERT_EQ(found.size(), 1u) << r.err;
    // The edit adds no newline, so the element's line in the untouched example is also its line in
    // the copy.
    EXPECT_EQ(found[0].line, LineOf(ReadText(kPlain), kBackNormal));
    EXPECT_NE(found[0].text.find("element <scence> has 101 attributes, more than 100"), std::string::npos)
        << found[0].text;
    EXPECT_EQ(r.out, crowded + ": plain text configuration\n") << "nothing was loaded";
    EXPECT_NE(Config({"check", "--json", crowded}).out.find("\"rule\": \"attribute-count\""), std::string::npos);
    // For check the crowded file is a finding with status 1; for diff and query it is input they
    // cannot work with, hence 2.
    EXPECT_EQ(Config({"diff", kPlain, crowded}).status, 2);
    EXPECT_EQ(Config({"query", crowded, "backNormalPreview"}).status, 2);

    // Exactly 100 is still loaded, so the two files mark both sides of the limit.
    const Result full = Config({"check", withAttributes(100)});
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.err.find("attributes, more than"), std::string::npos) << full.err;
}

TEST(ConfigCrypt, EncryptDecryptRoundTrip) {
    Scratch dir;
    const std::string sealed = dir.path() + "/sealed.xml";
    const Result enc = Config({"--key", kKey, "encrypt", kPlain, sealed});
    ASSERT_EQ(enc.status, 0) << enc.err;
    const std::string plain = ReadText(kPlain);
    const std::string image = ReadText(sealed);
    EXPECT_EQ(image.compare(0, 4, "CSVC"), 0);
    EXPECT_EQ(image.find("backNormalPreview"), std::string::npos) << "plain text in the encrypted file";

    // Takes the key from the environment this time, so both ways of giving it are tried, and "-"
    // sends the text to standard output.
    const Result toStdout = Config({"decrypt", sealed, "-"}, {"CAMSCHED_KEY_FILE=" + kKey});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, plain);

    const std::string back = dir.path() + "/back.xml";
    ASSERT_EQ(Config({"--key", kKey, "decrypt", sealed, back}).status, 0);
    EXPECT_EQ(ReadText(back), plain);

    // A second layer of encryption is refused, and so is decrypting plain text below; both give
    // status 1 even though the key is the right one.
    const Result twice = Config({"--key", kKey, "encrypt", sealed, dir.path() + "/twice.xml"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("is already encrypted"), std::string::npos) << twice.err;
    const Result notSealed = Config({"--key", kKey, "decrypt", kPlain, dir.path() + "/x.xml"});
    EXPECT_EQ(notSealed.status, 1);
    EXPECT_NE(notSealed.err.find("is not an encrypted configuration"), std::string::npos) << notSealed.err;
}

TEST(ConfigCrypt, WrongKeyFailsCleanlyAndNoKeyIsShown) {
    Scratch dir;
    const std::string other = dir.Write("other.key", kOtherKey + "\n");
    // Takes the 64 hex digits alone; with the newline of the file included, the search below could
    // miss a key printed within a line.
    const std::string demoKey = ReadText(kKey).substr(0, 64);
    const std::string out = dir.path() + "/out.xml";

    // The key has the right form but is not the one the file was encrypted with, so the failure
    // comes from authentication and not from reading the key.
    const Result toFile = Config({"--key", other, "decrypt", kSealed, out});
    EXPECT_EQ(toFile.status, 1);
    EXPECT_NE(toFile.err.find("cannot decrypt " + kSealed + ": "), std::string::npos) << toFile.err;
    EXPECT_NE(toFile.err.find("authentication failed"), std::string::npos) << toFile.err;
    // A failed decryption must leave nothing behind, neither a file here nor partial text on
    // standard output below.
    EXPECT_FALSE(Exists(out));

    const Result toStdout = Config({"--key", other, "decrypt", kSealed, "-"});
    EXPECT_EQ(toStdout.status, 1);
    EXPECT_EQ(toStdout.out, "");

    const Result check = Config({"--key", other, "check", kSealed});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("it cannot be decrypted (" + kSealed + ": authentication failed"), std::string::npos)
        << "the user's file, not the device path: " << check.err;
    EXPECT_NE(check.err.find(kSealed + ": error: the loader refuses the file: it cannot be decrypted ("),
              std::string::npos)
        << check.err;

    // Three digits where 64 are needed: the key itself is refused, and no output file exists
    // afterwards.
    const Result badKey = Config({"--key", dir.Write("short.key", "abc\n"), "encrypt", kPlain, out});
    EXPECT_EQ(badKey.status, 1);
    EXPECT_NE(badKey.err.find("does not hold exactly 64 hex digits"), std::string::npos) << badKey.err;
    EXPECT_FALSE(Exists(out));

    // Looks for both the wrong key and the right one in both streams, since an error message could
    // echo either.
    for (const Result* r : {&toFile, &toStdout, &check, &badKey}) {
        for (const std::string& key : {kOtherKey, demoKey}) {
            EXPECT_EQ(r->out.find(key), std::string::npos);
            EXPECT_EQ(r->err.find(key), std::string::npos);
        }
    }

    // No key at all is a missing argument, status 2, whereas a wrong key is a failed operation,
    // status 1.
    const Result noKey = Config({"check", kSealed});
    EXPECT_EQ(noKey.status, 2);
    EXPECT_NE(noKey.err.find("is encrypted: give its key with --key FILE or CAMSCHED_KEY_FILE"), std::string::npos);
}

struct Agreement {
    const char* scene;
    const char* app;
    int temperature;  // -1: no debug temperature
};

class ConfigQueryAgrees : public ::testing::TestWithParam<Agreement> {};

// query computes the very request camsched-host sees the library send.
TEST_P(ConfigQueryAgrees, WithWhatTheHostSends) {
    const Agreement& a = GetParam();
    // The scenario is a script for camsched-host with one command per line, and query gets the
    // same request as options. Both are built side by side from one case, so they ask for the same
    // thing.
    std::string scenario = "init\n";
    std::vector<std::string> query = {"query", kPlain, a.scene};
    if (a.temperature >= 0) {
        // The host gets its temperature through debug properties, with the debug switch set first,
        // where query has an option for it.
        scenario +=
            "setprop vendor.debug.camera.sched.debug.enable 1\n"
            "setprop vendor.debug.camera.sched.temperature " +
            std::to_string(a.temperature) + "\n";
        query.push_back("--temperature");
        query.push_back(std::to_string(a.temperature));
    }
    scenario += std::string("enable ") + a.scene + (*a.app ? std::string(" app=") + a.app : std::string()) + "\n";
    if (*a.app) {
        query.push_back("--app");
        query.push_back(a.app);
    }
    // "-" has the host read the scenario from standard input. It loads its configuration from the
    // device root while query reads kPlain, so the two agree only while both hold the same
    // settings.
    const Result host = RunTool({kHost, "--device-root", kDevice, "--key", kKey, "-"}, scenario);
    ASSERT_EQ(host.status, 0) << host.err;
    // The enable command is the last line, so the number of lines is its step number: 4 with a
    // temperature (init, two setprop, enable) and 2 without.
    const std::vector<std::string> sent =
        StepOutput(host.out, "<stdin>").At(static_cast<int>(Lines(scenario).size())).Velo();
    ASSERT_EQ(sent.size(), 1u) << host.out;

    const Result q = Config(query);
    ASSERT_EQ(q.status, 0) << q.out << q.err;
    std::vector<std::string> requests;
    // The nine characters of "request: " are cut off so that the rest compares directly with the
    // host's line.
    for (const std::string& l : Lines(q.out))
        if (l.rfind("request: ", 0) == 0) requests.push_back(l.substr(9));
    ASSERT_EQ(requests.size(), 1u) << q.out;
    EXPECT_EQ(requests[0], sent[0]);
}

// The cases reach their answers in different ways: temperature 44 maps to level 4, which
// backVideo30FPS answers from its level 3 entry, while openCamera is a basic scene served by fixed
// boost events and not by a configured entry.
INSTANTIATE_TEST_SUITE_P(Scenes, ConfigQueryAgrees,
                         ::testing::Values(Agreement{"backVideo30FPS", "", 44}, Agreement{"backNormalPreview", "", -1},
                                           Agreement{"thirdPartyApp", "com.vantoa.camera.beta", 40},
                                           Agreement{"thirdPartyApp", "org.sample.scanner", 48},
                                           Agreement{"frontNormalPreview", "", 43}, Agreement{"slowMoPreview", "", 50},
                                           Agreement{"openCamera", "", -1}));

TEST(ConfigQuery, ShowsTheRequestByTagNameAndTheLogOnTheWay) {
    const Result r = Config({"query", kPlain, "backVideo30FPS", "--temperature", "44"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string example = ReadText(kPlain);
    // Narrows the text in two steps, to the scene and then to its level 3 element, so that the
    // ceiling read is that entry's and not the first one in the file. The 20 is the length of
    // "<VELO_TAG_B_CPU_MAX>".
    const std::string video = example.substr(example.find("name=\"backVideo30FPS\""));
    const std::string level3 = video.substr(video.find("<thermal level=\"3\">"));
    // The level-3 entry's big-core ceiling, as the library sends it.
    const std::string ceiling = level3.substr(level3.find("<VELO_TAG_B_CPU_MAX>") + 20);
    EXPECT_NE(r.out.find("VELO_TAG_B_CPU_MAX (7)"), std::string::npos) << r.out;
    // The spaces on both sides keep 7= from matching the end of another number such as 97= and the
    // value from matching a longer one.
    EXPECT_NE(r.out.find(" 7=" + ceiling.substr(0, ceiling.find('<')) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VELO_TAG_SETCONIFG_DURATION (98)"), std::string::npos);
    // A Step is filled by hand here to use its log search on the whole output.
    Step all;
    all.lines = Lines(r.out);
    EXPECT_TRUE(all.HasLog('I', "DebugSettingParam", "debugTemperature = 44"));
    // Temperature 44 maps to level 4, and with no entry at 4 the scene is answered from level 3;
    // the log names both.
    EXPECT_TRUE(all.HasLog('I', "veloSetEnable", "current level: 4 correction Level: 3"));
    EXPECT_FALSE(all.HasLog('I', "Initialize", "OK!!!")) << "initialisation lines belong to no request";
}

TEST(ConfigQuery, DebugPropertiesApplyAndRefusalsExitNonZero) {
    // With the debug switch on, the scene property replaces the scene given on the command line,
    // so asking for backNormalPreview must give the request of slowMoPreview.
    const Result forced =
        Config({"query", kPlain, "backNormalPreview", "--prop", "vendor.debug.camera.sched.debug.enable=1", "--prop",
                "vendor.debug.camera.sched.service.scenemode=slowMoPreview"});
    const Result direct = Config({"query", kPlain, "slowMoPreview"});
    ASSERT_EQ(forced.status, 0) << forced.out << forced.err;
    ASSERT_EQ(direct.status, 0);
    // Compares from the request line on, since what comes before it may differ between the two
    // runs.
    const auto request = [](const Result& r) { return r.out.substr(r.out.find("\nrequest: ")); };
    EXPECT_EQ(request(forced), request(direct));

    // 60 is accepted as a scene number although no scene has it, so the library itself refuses it:
    // status 1, not the 2 of an unknown scene name.
    const Result unknown = Config({"query", kPlain, "60"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.out.find("request: none"), std::string::npos);
    Step all;
    all.lines = Lines(unknown.out);
    EXPECT_TRUE(all.HasLog('E', "veloEnable", "dont find sceneMode: 60 !!!")) << unknown.out;

    // A file the loader refuses is trouble, named in one line, before the library is asked anything.
    Scratch dir;
    // Here the file itself is unusable, so the status is 2 and standard output stays empty, where
    // a refused request gives 1 and prints "request: none".
    const Result broken = Config({"query", dir.Write("x.xml", "<root/>"), "backNormalPreview"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_EQ(Lines(broken.err).size(), 1u) << broken.err;
    EXPECT_NE(broken.err.find("x.xml:1: the loader refuses the file: the root <root> has no <scence> child"),
              std::string::npos)
        << broken.err;
}

struct Misuse {
    std::vector<std::string> args;
    const char* message;
};

class ConfigMisuse : public ::testing::TestWithParam<Misuse> {};

TEST_P(ConfigMisuse, ExitsWithStatusTwo) {
    const Result r = Config(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// The last case has a file that cannot be opened and a scene that does not exist, and expects the
// message about the scene, so the scene name is checked before the file is opened. Options are
// known per command: --app belongs to query, so check refuses it as unknown.
INSTANTIATE_TEST_SUITE_P(
    Args, ConfigMisuse,
    ::testing::Values(
        Misuse{{}, "no command given"}, Misuse{{"frob"}, "unknown command 'frob'"},
        Misuse{{"check"}, "FILE is required"}, Misuse{{"encrypt", "a"}, "OUT is required"},
        Misuse{{"check", "--fix", "-"}, "--fix on standard input needs -o FILE"},
        Misuse{{"check", "--disable", "duplicate-tags", "f"},
               "unknown rule 'duplicate-tags' (did you mean 'duplicate-tag'?)"},
        Misuse{{"check", "--explain", "walk-stoped"}, "unknown rule 'walk-stoped' (did you mean 'walk-stopped'?)"},
        Misuse{{"check", "--dry-run", "f"}, "--dry-run goes with --fix"},
        Misuse{{"check", "--platform", "/nonexistent/p.txt", "f"}, "cannot open platform file /nonexistent/p.txt"},
        Misuse{{"platform", "--from-sysfs", "/nonexistent"}, "holds no cpufreq policies"},
        Misuse{{"platform", "--from-sysfs", "/tmp", "--cluster", "policy0"}, "--cluster needs POLICY=LETTER"},
        Misuse{{"check", "--app", "x", "f"}, "unknown option --app"},
        Misuse{{"query", "f", "backNormalPreview", "--temperature", "-3"}, "--temperature needs a number"},
        Misuse{{"query", "f", "backNormalPreview", "--temperature=x"}, "--temperature needs a number"},
        Misuse{{"query", "f", "backNormalPreview", "--level", "2", "--temperature", "4"}, "do not take --temperature"},
        Misuse{{"query", "f", "openCamera", "--sweep"}, "need a configured scene"},
        Misuse{{"query", "f", "s", "--prop", "novalue"}, "--prop needs NAME=VALUE"}, Misuse{{"list", "things"}, "WHAT"},
        Misuse{{"--key"}, "--key"}, Misuse{{"--bogus"}, "unknown option --bogus"},
        Misuse{{"check", "/nonexistent/file.xml"}, "cannot open /nonexistent/file.xml"},
        Misuse{{"query", "/nonexistent/file.xml", "nosuchscene"}, "unknown scene 'nosuchscene'"}));

TEST(ConfigCommandLine, HelpNamesEveryCommandAndEachCommandItsOptions) {
    // Help that was asked for is a success: status 0 and the text on standard output, where misuse
    // gives 2 and writes to standard error.
    const Result r = Config({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"encrypt", "decrypt", "check", "diff", "query", "list", "--key FILE", "--version", "Exit status: 0"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    const Result query = Config({"query", "--help"});
    EXPECT_EQ(query.status, 0);
    // Help after a command has to show that command's own options; the last check of this test
    // makes sure that query's --sweep does not turn up under check.
    for (const char* word : {"FILE SCENE", "--temperature T", "--prop NAME=VALUE", "--app NAME", "--level N", "--sweep",
                             "--json", "Exit status: 0"})
        EXPECT_NE(query.out.find(word), std::string::npos) << word << "\n" << query.out;
    const Result check = Config({"check", "--help"});
    for (const char* word : {"--strict", "--json"}) EXPECT_NE(check.out.find(word), std::string::npos) << word;
    EXPECT_EQ(check.out.find("--sweep"), std::string::npos) << "check --help shows check's options only";
}

TEST(ConfigCommandLine, VersionIsTheLibrarys) {
    const Result r = Config({"--version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 matches only at the start, so the tool's name must open the output;
    // the library's name may stand anywhere in it.
    EXPECT_EQ(r.out.rfind("camsched-config ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("libcamschedVelo "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace camsched_tools_test
