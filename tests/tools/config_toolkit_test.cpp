// camsched-config's machine-readable output, diff, query rows, vocabulary
// lists, the schema, and how it reads and writes files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "config_run.h"
#include "process.h"

namespace camsched_tools_test {
namespace {

using nlohmann::json;

// Runs the built tool as a child process and checks its exit status, its two output streams and
// the files it leaves. Inputs are mostly the shipped example with a few exact replacements,
// written to a Scratch directory, so a result can be traced to a small edit. JSON output goes
// through Parse, which also checks the document's version, and several tests hold it against the
// text output of the same command. The schema tests hand files to xmllint instead, against the
// schema in the source tree.
const std::string kSchema = std::string(CAMSCHED_SOURCE_DIR) + "/docs/camerapowerconfig.xsd";
const std::string kXmllint = CAMSCHED_XMLLINT;

json Parse(const Result& r, int version = 1) {
    // With false as the third argument, json::parse returns a discarded value on bad input instead
    // of throwing. The test is then marked failed but goes on, which is why callers assert that a
    // member exists before they index it.
    json j = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.out;
    if (!j.is_discarded()) {
        // A document without a version counts as version 0 and so fails here too.
        EXPECT_EQ(j.value("version", 0), version) << r.out;
    }
    return j;
}

// Lines of the thermal element <thermal level="LEVEL"> of a scene in text.
int ThermalLine(const std::string& text, const std::string& scene, int level) {
    const int sceneLine = LineOf(text, "name=\"" + scene + "\"");
    const std::string rest = text.substr(text.find("name=\"" + scene + "\""));
    return sceneLine - 1 + LineOf(rest, "<thermal level=\"" + std::to_string(level) + "\">");
}

TEST(ConfigJson, CheckCarriesTheFindingsOfTheText) {
    // The edits plant a value in exponent form, a misspelt tag and an extra, empty thermal
    // element. They are the reason for expecting at least three errors at the end, and the
    // misspelt tag is close enough to a real one to invite a suggestion.
    std::string copy = ReplaceOnce(ReadText(kPlain), "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                                   "<VELO_TAG_GPU_MIN>2.4e6</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MNI>1</VELO_TAG_GPU_MNI>");
    copy = ReplaceOnce(copy, "<thermal level=\"2\">", "<thermal level=\"1\"/>\n        <thermal level=\"2\">");
    Scratch dir;
    const std::string file = dir.Write("broken.xml", copy);
    const Result text = Config({"check", file});
    // The text form reports its findings on standard error, while the JSON form puts them in the
    // document on standard output and has to leave standard error empty. The exit status must not
    // depend on the form.
    const Result machine = Config({"check", "--json", file});
    EXPECT_EQ(machine.status, text.status);
    EXPECT_EQ(machine.err, "");
    const json j = Parse(machine, 2);
    ASSERT_TRUE(j.contains("findings")) << machine.out;
    EXPECT_EQ(j["command"], "check");
    EXPECT_EQ(j["status"], text.status);
    std::vector<Finding> fromJson;
    for (const json& f : j["findings"]) {
        EXPECT_TRUE(f["line"].is_null() || f["line"].get<int>() > 0) << "a line, or null for the file: " << f.dump();
        // Findings drops notes unless asked for them, so they are left out here as well, or the
        // two lists would differ in length.
        if (f["severity"] == "note") continue;
        // A null line or column becomes 0 and a null suggestion an empty string, the same values
        // Findings gives when the text carries none.
        fromJson.push_back({f["line"].is_null() ? 0 : f["line"].get<int>(),
                            f["column"].is_null() ? 0 : f["column"].get<int>(), f["severity"] == "error",
                            f["message"].get<std::string>(), f["severity"].get<std::string>(),
                            f["rule"].get<std::string>(),
                            f["suggestion"].is_null() ? std::string() : f["suggestion"].get<std::string>()});
    }
    // Comparing the rendered lists checks order, position, severity, message, rule and suggestion
    // at once, and a failure prints both lists in readable form.
    EXPECT_EQ(Show(fromJson), Show(Findings(text.err, file)));
    EXPECT_GE(j["errors"].get<int>(), 3);
}

// One pair of edited copies and the differences expected between them. An empty list of changes
// states that the two files mean the same, which also decides the expected exit status.
struct DiffCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> a;  // edits of the example for A
    std::vector<std::pair<std::string, std::string>> b;  // and for B
    std::vector<std::string> changes;                    // a part of each line diff prints, in order
};

// The edits run in order, each on the result of the one before. That is what lets a case swap two
// levels by way of a spare number: 0 becomes 9, 5 becomes 0, then 9 becomes 5. Without the spare
// number two elements would carry the same level halfway through.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = ReadText(kPlain);
    for (const auto& e : edits) text = ReplaceOnce(text, e.first, e.second);
    return text;
}

// The start of the example's own entry for this scene. Replacing it with new text plus itself
// inserts that text directly ahead of the entry.
const char kVideoScene[] = "    <scence name=\"backVideo30FPS\"";
// A second entry under the same scene name, holding a single tag at level 3. Ahead of the
// example's entry it takes over level 3, and behind it, it changes nothing, so the cases can test
// position alone.
const char kVideoLevel3First[] =
    "    <scence name=\"backVideo30FPS\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
    "<thermal level=\"3\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>\n";
// A comment that follows the example's scene entries, used as the place to insert an entry behind
// them.
const char kTemperatureComment[] = "    <!-- Exact temperature values";

class ConfigDiff : public ::testing::TestWithParam<DiffCase> {};

// Exactly the changes of what the library does, nothing for the way the file is written.
TEST_P(ConfigDiff, NamesExactlyTheSemanticChanges) {
    const DiffCase& c = GetParam();
    Scratch dir;
    const std::string a = dir.Write("a.xml", Edited(c.a));
    const std::string b = dir.Write("b.xml", Edited(c.b));
    const Result r = Config({"diff", a, b});
    // As with the usual diff program, 0 means no difference and 1 means some. Status 2 is kept for
    // trouble, which another test covers.
    EXPECT_EQ(r.status, c.changes.empty() ? 0 : 1) << r.out << r.err;
    // The changes of the files come first, up to the effect on the requests.
    std::vector<std::string> lines = Lines(r.out);
    // Everything from the first empty line on is cut. If there is no empty line, find returns the
    // end and nothing is erased.
    lines.erase(std::find(lines.begin(), lines.end(), std::string()), lines.end());
    // This has to be an assertion that stops the test, because the loop below uses the same index
    // for both lists.
    ASSERT_EQ(lines.size(), c.changes.size()) << r.out;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.changes[i]), std::string::npos) << lines[i];

    const Result machine = Config({"diff", "--json", a, b});
    EXPECT_EQ(machine.status, r.status);
    const json j = Parse(machine, 2);
    ASSERT_TRUE(j.contains("changes"));
    // The count in the JSON document has to match the printed lines, and its flag has to agree
    // with the exit status.
    EXPECT_EQ(j["changes"].size(), c.changes.size()) << machine.out;
    EXPECT_EQ(j["different"], !c.changes.empty());
    // The first version's document, for those who read it, counts the same changes.
    const Result first = Config({"diff", "--json-version", "1", a, b});
    EXPECT_EQ(first.status, r.status);
    const json v1 = Parse(first, 1);
    ASSERT_TRUE(v1.contains("changes"));
    // Version 1 also lists changed answers among the changes. They are left out of the sum, each
    // other change adding one, so the total can be held against the same expected count.
    size_t entryChanges = 0;
    for (const json& change : v1["changes"]) entryChanges += change["what"] != "answer";
    EXPECT_EQ(entryChanges, c.changes.size()) << first.out;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ConfigDiff,
    ::testing::Values(
        DiffCase{"CommentAdded", {}, {{"<thermal level=\"2\">", "<!-- tuned --><thermal level=\"2\">"}}, {}},
        DiffCase{
            "LevelsReordered",
            {},
            {{"        <thermal level=\"0\">\n            <VELO_TAG_L_CPU_MIN>691200</VELO_TAG_L_CPU_MIN>",
              "        <thermal level=\"9\">\n            <VELO_TAG_L_CPU_MIN>691200</VELO_TAG_L_CPU_MIN>"},
             {"<thermal level=\"5\">", "<thermal level=\"0\">"},
             {"<thermal level=\"9\">", "<thermal level=\"5\">"}},
            {"~ frontNormalPreview level 0 L_CPU_MIN: 691.2 MHz -> 300.0 MHz", "~ frontNormalPreview level 0 L_CPU_MAX",
             "~ frontNormalPreview level 0 M_CPU_MIN", "~ frontNormalPreview level 0 M_CPU_MAX",
             "~ frontNormalPreview level 0 B_CPU_MAX", "~ frontNormalPreview level 0 GPU_MIN",
             "~ frontNormalPreview level 0 DDR_MIN", "~ frontNormalPreview level 5 L_CPU_MIN: 300.0 MHz -> 691.2 MHz",
             "~ frontNormalPreview level 5 L_CPU_MAX", "~ frontNormalPreview level 5 M_CPU_MIN",
             "~ frontNormalPreview level 5 M_CPU_MAX", "~ frontNormalPreview level 5 B_CPU_MAX",
             "~ frontNormalPreview level 5 GPU_MIN", "~ frontNormalPreview level 5 DDR_MIN"}},
        DiffCase{"ThermalElementsSwapped",
                 {},
                 {{"        <thermal level=\"0\">\n            <VELO_TAG_L_CPU_MIN>691200</VELO_TAG_L_CPU_MIN>\n",
                   "        <thermal level=\"2\">\n            <VELO_TAG_L_CPU_MIN>300000</VELO_TAG_L_CPU_MIN>\n"
                   "            <VELO_TAG_L_CPU_MAX>1804800</VELO_TAG_L_CPU_MAX>\n"
                   "            <VELO_TAG_M_CPU_MIN>633600</VELO_TAG_M_CPU_MIN>\n"
                   "            <VELO_TAG_M_CPU_MAX>2227200</VELO_TAG_M_CPU_MAX>\n"
                   "            <VELO_TAG_B_CPU_MIN>787200</VELO_TAG_B_CPU_MIN>\n"
                   "            <VELO_TAG_B_CPU_MAX>2553600</VELO_TAG_B_CPU_MAX>\n"
                   "            <VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>\n"
                   "            <VELO_TAG_DDR_MIN>547</VELO_TAG_DDR_MIN>\n"
                   "        </thermal>\n"
                   "        <thermal level=\"0\">\n            <VELO_TAG_L_CPU_MIN>691200</VELO_TAG_L_CPU_MIN>\n"},
                  {"        <thermal level=\"2\">\n            <VELO_TAG_L_CPU_MIN>300000</VELO_TAG_L_CPU_MIN>\n"
                   "            <VELO_TAG_L_CPU_MAX>1804800</VELO_TAG_L_CPU_MAX>\n"
                   "            <VELO_TAG_M_CPU_MIN>633600</VELO_TAG_M_CPU_MIN>\n"
                   "            <VELO_TAG_M_CPU_MAX>2227200</VELO_TAG_M_CPU_MAX>\n"
                   "            <VELO_TAG_B_CPU_MIN>787200</VELO_TAG_B_CPU_MIN>\n"
                   "            <VELO_TAG_B_CPU_MAX>2553600</VELO_TAG_B_CPU_MAX>\n"
                   "            <VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN>\n"
                   "            <VELO_TAG_DDR_MIN>547</VELO_TAG_DDR_MIN>\n"
                   "        </thermal>\n        <thermal level=\"5\">",
                   "        <thermal level=\"5\">"}},
                 {}},
        DiffCase{"OneValueChanged",
                 {},
                 {{"<VELO_TAG_GPU_MIN>350</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MIN>360</VELO_TAG_GPU_MIN>"}},
                 {"~ backNormalPreview level 0 GPU_MIN: 350 MHz -> 360 MHz ("}},
        DiffCase{"EqualKeyAddedBehind",
                 {},
                 {{kTemperatureComment, std::string(kVideoLevel3First) + kTemperatureComment}},
                 {}},
        DiffCase{"EqualKeyMovedAhead",
                 {{kTemperatureComment, std::string(kVideoLevel3First) + kTemperatureComment}},
                 {{kVideoScene, std::string(kVideoLevel3First) + kVideoScene}},
                 {"- backVideo30FPS level 3 L_CPU_MIN: 300 MHz", "- backVideo30FPS level 3 L_CPU_MAX",
                  "- backVideo30FPS level 3 M_CPU_MIN", "- backVideo30FPS level 3 M_CPU_MAX",
                  "- backVideo30FPS level 3 B_CPU_MIN", "- backVideo30FPS level 3 B_CPU_MAX",
                  "~ backVideo30FPS level 3 GPU_MIN: 220 MHz -> 1 MHz", "- backVideo30FPS level 3 DDR_MIN",
                  "- backVideo30FPS level 3 SCHED_UPMIGRATE", "- backVideo30FPS level 3 SCHED_DOWNMIGRATE"}},
        DiffCase{"TemperatureMovedAndSwitchOff",
                 {},
                 {{"<usecamerapowerconfig>1<", "<usecamerapowerconfig>0<"},
                  {"<temperature_level_4>44<", "<temperature_level_4>45<"}},
                 {"~ use switch: on -> off", "- temperature 44: level 4", "+ temperature 45: level 4"}}),
    [](const ::testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(ConfigDiffOrder, ThatDecidesIsNamedAndTroubleIsStatusTwo) {
    Scratch dir;
    // Both files contain the duplicate entry, behind the original in one and ahead of it in the
    // other, so the order is the sole difference and the output has to say that it decides.
    const std::string a =
        dir.Write("a.xml", Edited({{kTemperatureComment, std::string(kVideoLevel3First) + kTemperatureComment}}));
    const std::string b = dir.Write("b.xml", Edited({{kVideoScene, std::string(kVideoLevel3First) + kVideoScene}}));
    const Result r = Config({"diff", a, b});
    EXPECT_NE(r.out.find("the first one in the file is used"), std::string::npos) << r.out;

    // A file that can't be read and one the loader refuses both give 2, so a script can tell a
    // failed comparison from files that differ.
    EXPECT_EQ(Config({"diff", kPlain, dir.path() + "/missing.xml"}).status, 2);
    const Result refused = Config({"diff", kPlain, dir.Write("bad.xml", "<root/>")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the loader refuses the file"), std::string::npos) << refused.err;
    // The key arrives through the environment here. The sealed file is compared by its decrypted
    // content, so it equals the plain example.
    EXPECT_EQ(Config({"diff", kPlain, kSealed}, {"CAMSCHED_KEY_FILE=" + kKey}).status, 0) << "encrypted or not";
}

// Every level and every temperature of the table, each with the entry that answered.
TEST(ConfigQuery, SweepGivesARowPerLevelAndTemperatureWithItsEntry) {
    const Result r = Config({"query", kPlain, "backVideo30FPS", "--sweep", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const json j = Parse(r);
    ASSERT_TRUE(j.contains("rows"));
    // The rows come in a fixed order, levels first and temperatures after them. Row 4 is level 4,
    // and row 12, eight further on, is the temperature that leads to level 4. The size is asserted
    // because the fixed indexes below rely on it.
    ASSERT_EQ(j["rows"].size(), 16u) << r.out;
    const std::string example = ReadText(kPlain);
    // The scene has an entry for level 3 but none for level 4, so row 4 is answered by level 3 and
    // says so, while row 3 is answered by its own entry and has a null fallback.
    const json& level4 = j["rows"][4];
    EXPECT_EQ(level4["level"], 4);
    EXPECT_EQ(level4["entry"]["level"], 3);
    EXPECT_EQ(level4["entry"]["line"], ThermalLine(example, "backVideo30FPS", 3));
    EXPECT_EQ(level4["fallback"], "lower-level");
    EXPECT_TRUE(j["rows"][3]["fallback"].is_null());
    // A temperature row asks what the library sends at that temperature.
    const json& at44 = j["rows"][12];
    EXPECT_EQ(at44["temperature"], 44);
    EXPECT_EQ(at44["level"], 4);
    // A separate query for 44 degrees has to print the very request that the sweep's row holds,
    // which ties the table to what a single query reports.
    const Result real = Config({"query", kPlain, "backVideo30FPS", "--temperature", "44"});
    EXPECT_NE(real.out.find("request: " + at44["requests"][0].get<std::string>()), std::string::npos) << real.out;

    const Result text = Config({"query", kPlain, "backVideo30FPS", "--sweep"});
    EXPECT_NE(text.out.find("level 4: backVideo30FPS level 3 (line " +
                            std::to_string(ThermalLine(example, "backVideo30FPS", 3)) + ", the nearest lower level)"),
              std::string::npos)
        << text.out;
}

TEST(ConfigQuery, LevelBypassesTheTemperatureAndNamesTheFallBack) {
    // Both spellings of the option are used in this test, joined by an equals sign here and as two
    // arguments below.
    const Result own = Config({"query", kPlain, "backVideo30FPS", "--level=5", "--json"});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(Parse(own)["rows"][0]["entry"]["level"], 5);
    // This scene has nothing to offer at level 4, so the search goes on to the default scene and
    // takes a lower level there. The fallback name records both steps.
    const Result fallback = Config({"query", kPlain, "videoLink", "--level", "4", "--json"});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    const json row = Parse(fallback)["rows"][0];
    EXPECT_EQ(row["entry"]["scene"], "defaultSceneModeHint");
    EXPECT_EQ(row["fallback"], "default-lower-level");
    // Level 8 is outside the range of 0 to 7. The query still answers, with no request and status
    // 1, and does not report the 2 that stands for trouble elsewhere.
    const Result refused = Config({"query", kPlain, "backVideo30FPS", "--level", "8"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("request: none"), std::string::npos) << refused.out;
}

// Names of one family stand for one another, so the first of them in tree
// order answers, even where the requested name has an entry of its own.
TEST(ConfigQuery, FamilyNamesAreAnsweredByTheFirstMatchInTreeOrder) {
    // The opening tag of the requested app's entry, used as the spot where the other app's entry
    // is put directly ahead of it.
    const std::string camera = "<scence name=\"thirdPartyApp::com.vantoa.camera\" enable=\"true\">";
    const std::string alpha =
        "<scence name=\"thirdPartyApp::com.vantoa.alpha\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
        "<thermal level=\"0\"><VELO_TAG_GPU_MIN>111</VELO_TAG_GPU_MIN></thermal></scence>\n    ";
    Scratch dir;
    const std::string file = dir.Write("family.xml", ReplaceOnce(ReadText(kPlain), camera, alpha + camera));
    const Result r = Config({"query", file, "thirdPartyApp", "--app", "com.vantoa.camera", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const json row = Parse(r)["rows"][0];
    EXPECT_EQ(row["entry"]["scene"], "thirdPartyApp::com.vantoa.alpha") << r.out;
    // The inserted entry has a single tag with the value 111. Finding that value in the request
    // shows that the entry's contents were used and not just its name reported.
    EXPECT_NE(row["requests"][0].get<std::string>().find(" 9=111 "), std::string::npos) << r.out;
}

// The loader looks for the root's children in its order and does without
// the temperature table: a file that lacks it and the use switch is refused
// for the use switch.
TEST(ConfigCheck, RefusalNamesTheFirstRequiredChildMissing) {
    Scratch dir;
    const std::string file =
        dir.Write("bare.xml",
                  "<camerapowerconfig><scence name=\"backNormalPreview\" enable=\"true\"><VELO_TAG_DURATION>0"
                  "</VELO_TAG_DURATION><thermal level=\"0\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>"
                  "</camerapowerconfig>\n");
    const Result r = Config({"check", file});
    // For check a refused file is a finding and gives 1, whereas diff gives 2 for a file it can't
    // load.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the root <camerapowerconfig> has no <usecamerapowerconfig> child"), std::string::npos)
        << r.err;
}

TEST(ConfigList, ScenesAndTagsComeFromTheLibrary) {
    const Result scenes = Config({"list", "scenes"});
    ASSERT_EQ(scenes.status, 0);
    // The name has to start the line, and the spaces around the number and the scene name keep a
    // longer number or name from matching.
    bool found = false;
    for (const std::string& l : Lines(scenes.out))
        found = found ||
                (l.find("VELO_MODE_DOCUMENT_SCAN_PREVIEW ") == 0 && l.find(" 25  scanPreview ") != std::string::npos);
    EXPECT_TRUE(found) << scenes.out;
    const json s = Parse(Config({"list", "scenes", "--json"}));
    // The closing count enumerator is listed as an item too, so 60 items end at index 59. Items 8
    // and 9 sit on either side of the border between basic and configured scenes, so a shift by
    // one in the table shows up here.
    ASSERT_EQ(s["items"].size(), 60u);
    EXPECT_EQ(s["items"][59]["enumerator"], "VELO_MODE_COUNT");
    EXPECT_EQ(s["items"][59]["name"], "None");
    EXPECT_EQ(s["items"][8]["kind"], "basic");
    EXPECT_EQ(s["items"][9]["kind"], "configured");
    const json t = Parse(Config({"list", "tags", "--json"}));
    // The last of the 83 tags has the id 10000, which shows that ids are not positions in the list
    // and must be read from the item.
    ASSERT_EQ(t["items"].size(), 83u);
    EXPECT_EQ(t["items"][82]["name"], "VELO_TAG_SUB_SWITCH");
    EXPECT_EQ(t["items"][82]["id"], 10000);
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// file that can't be examined gives 0, which fails the comparison with 0600.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Hidden names are counted as well, so a leftover temporary file is noticed even if its name
// starts with a dot. A directory that can't be opened gives 0.
size_t Entries(const std::string& dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            n += name != "." && name != "..";
        }
        closedir(d);
    }
    return n;
}

// Plain text is a secret: a new file is private, a failed write leaves the old one, a link is not followed.
TEST(ConfigFiles, DecryptWritesPlainTextSafely) {
    Scratch dir;
    const std::string plain = dir.path() + "/plain.xml";
    ASSERT_EQ(Config({"--key", kKey, "decrypt", kSealed, plain}).status, 0);
    EXPECT_EQ(ReadText(plain), ReadText(kPlain));
    EXPECT_EQ(ModeOf(plain), 0600u);

    // The shell lowers the file size limit and then replaces itself with the tool, which inherits
    // the limit and fails while writing. The arguments after the script become $0 to $3: the
    // program, the key, the sealed input and the output. The emulator variable is left unquoted so
    // that it adds no argument when it is empty.
    const std::string old = dir.Write("old.xml", "the previous plain text\n");
    // A cross build's emulator, when there is one, is started by the shell.
    const Result limited = RunHostProgram(
        {"/bin/sh", "-c", "ulimit -f 4; exec ${CAMSCHED_TEST_EMULATOR:-} \"$0\" --key \"$1\" decrypt \"$2\" \"$3\"",
         kConfig, kKey, kSealed, old});
    EXPECT_NE(limited.status, 0) << limited.err;
    EXPECT_EQ(ReadText(old), "the previous plain text\n");
    // The two are plain.xml and old.xml. This count has to come before the link and its target are
    // created below.
    EXPECT_EQ(Entries(dir.path()), 2u) << "no temporary file left behind";

    // The target is checked at the end: the refusal alone would not show that nothing was written
    // through the link before it.
    const std::string target = dir.Write("target.txt", "untouched\n");
    const std::string link = dir.path() + "/link.xml";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const Result viaLink = Config({"--key", kKey, "decrypt", kSealed, link});
    EXPECT_EQ(viaLink.status, 2);
    EXPECT_NE(viaLink.err.find("symbolic link"), std::string::npos) << viaLink.err;
    EXPECT_EQ(ReadText(target), "untouched\n");
}

TEST(ConfigFiles, InputsAreNeverOverwrittenAndDashIsStandardInputOrOutput) {
    Scratch dir;
    const std::string source = dir.Write("same.xml", ReadText(kPlain));
    // The second path names the same file in a different spelling, so comparing the two path
    // strings would not be enough to notice that the output is the input.
    for (const std::string& out : {source, dir.path() + "/./same.xml"}) {
        const Result r = Config({"--key", kKey, "encrypt", source, out});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("it is the input"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadText(source), ReadText(kPlain));

    // A single dash as the output sends the sealed bytes to standard output, where they begin with
    // the four letters checked below. It must not create a file with that name.
    const Result toStdout = Config({"--key=" + kKey, "encrypt", source, "-"});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out.compare(0, 4, "CSVC"), 0);
    EXPECT_FALSE(Exists(dir.path() + "/-"));
    // Config always passes an empty standard input, so the way back calls RunTool directly and
    // feeds it the sealed bytes. Getting the example back unchanged covers both directions.
    const Result back = RunTool({kConfig, "--key", kKey, "decrypt", "-", "-"}, toStdout.out);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, ReadText(kPlain));

    const Result check = RunTool({kConfig, "check", "-"}, ReadText(kPlain));
    EXPECT_EQ(check.status, 0) << check.err;
    // With no path to show, the report names its input <stdin>, and that has to be the very start
    // of the output.
    EXPECT_EQ(check.out.rfind("<stdin>: plain text configuration\n", 0), 0u) << check.out;
}

TEST(ConfigSchema, IsWrittenFromTheVocabularyAndAcceptsTheExample) {
    const Result generated = Config({"schema"});
    ASSERT_EQ(generated.status, 0);
    // The comparison is exact, so a change to the vocabulary or to the generator's layout fails
    // here until the schema in the source tree is written anew.
    EXPECT_EQ(generated.out, ReadText(kSchema)) << "regenerate docs/camerapowerconfig.xsd with camsched-config schema";
    // xmllint goes through RunHostProgram because it is a program of the machine running the
    // tests, unlike the tool, which may have been built for another.
    const Result example = RunHostProgram({kXmllint, "--noout", "--schema", kSchema, kPlain});
    EXPECT_EQ(example.status, 0) << example.err;
}

// One edit of the example and the words its rejection has to contain. The complaint matters
// because a copy could also be refused for some other reason, and the status alone would not tell.
struct Refused {
    const char* name;
    const char* from;
    const char* to;
    const char* complaint;  // part of xmllint's message
};

class ConfigSchemaRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(ConfigSchemaRefuses, ABrokenCopy) {
    Scratch dir;
    // The example itself passes the schema in the test above, so a rejection of the copy is due to
    // this edit.
    const std::string file = dir.Write("broken.xml", ReplaceOnce(ReadText(kPlain), GetParam().from, GetParam().to));
    const Result r = RunHostProgram({kXmllint, "--noout", "--schema", kSchema, file});
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(GetParam().complaint), std::string::npos) << r.err;
}

// The edits cover names, values, ranges, uniqueness and order. 10000000000 is all digits but lies
// above the largest 32-bit signed value, 2147483647. Changing level 2 to 0 gives a scene two
// elements for level 0, and the complaint then names the constraint levelOnce. A valid duration is
// still refused when it comes after the thermal elements. The function at the end turns the names
// into test names, so they have to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Copies, ConfigSchemaRefuses,
    ::testing::Values(Refused{"MisspeltTag", "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                              "<VELO_TAG_GPU_MNI>285</VELO_TAG_GPU_MNI>", "VELO_TAG_GPU_MNI"},
                      Refused{"NumberWithLettersO", ">285<", ">3OOOOOO<", "3OOOOOO"},
                      Refused{"NegativeFrequency", ">285<", ">-5<", "-5"},
                      Refused{"NumberBeyondInt32", ">285<", ">10000000000<", "10000000000"},
                      Refused{"LevelAboveSeven", "<thermal level=\"2\">", "<thermal level=\"8\">", "'8'"},
                      Refused{"LevelGivenTwice", "<thermal level=\"2\">", "<thermal level=\"0\">", "levelOnce"},
                      Refused{"EnableNotExactlyTrue", "enable=\"true\">\n        <VELO_TAG_DURATION>",
                              "enable=\"True\">\n        <VELO_TAG_DURATION>", "True"},
                      Refused{"DurationOver10000", "<VELO_TAG_DURATION>3000<", "<VELO_TAG_DURATION>20000<", "20000"},
                      Refused{"DurationAfterThermals", "        </thermal>\n    </scence>",
                              "        </thermal>\n        <VELO_TAG_DURATION>500</VELO_TAG_DURATION>\n    </scence>",
                              "VELO_TAG_DURATION"},
                      Refused{"ElementBetweenScenes", "    <scence name=\"backNormalPreview\"",
                              "    <notes/>\n    <scence name=\"backNormalPreview\"", "notes"},
                      Refused{"MisspeltScenceElement", "<scence name=\"backNormalPreview\" enable=\"true\">",
                              "<scene name=\"backNormalPreview\" enable=\"true\">", "scene"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_tools_test
