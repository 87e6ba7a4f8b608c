// camsched-config check as the gate of a device build: realistic author
// mistakes by rule, severity, line and column; their fixes; the canonical
// layout; SARIF validated by the SARIF Multitool and read back; rule control
// and suppressions; several files; the device's own frequency steps.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "config_run.h"
#include "process.h"

namespace camsched_tools_test {
namespace {

using nlohmann::json;
using Edits = std::vector<std::pair<std::string, std::string>>;

// Both paths come from macros that the build must define as string literals; this source does not
// compile without them.
const std::string kFixtures = CAMSCHED_TEST_FIXTURES;
const std::string kMultitool = CAMSCHED_SARIF_MULTITOOL;

// Edits are applied in order, each to the text the earlier ones left, so a later edit must look
// for something the earlier ones have not already rewritten.
std::string Edited(const Edits& edits) {
    std::string text = ReadText(kPlain);
    for (const auto& e : edits) text = ReplaceOnce(text, e.first, e.second);
    return text;
}

// Line and column (1-based) of at, searched from where the first edit lands.
std::pair<int, int> Where(const std::string& copy, const Edits& edits, const std::string& at) {
    // The search starts at the first edit's replacement, or at its original text when the
    // replacement is empty, so edits must hold at least one pair. Starting there keeps a short
    // text such as 285 from matching an earlier setting with the same value.
    const size_t from = copy.find(edits[0].second.empty() ? edits[0].first : edits[0].second);
    size_t found = copy.find(at, from == std::string::npos ? 0 : from);
    // A finding may point at text that stands before the edit, as in NoTemperatureZero, where the
    // edit is on a level but the finding is on the element that holds it. Such text turns up only
    // in this second search from the top.
    if (found == std::string::npos) found = copy.find(at);
    // The pair of -1 stands for "not found"; AuthorMistake stops on it before comparing positions.
    if (found == std::string::npos) return {-1, -1};
    // On the first line rfind gives npos, and npos + 1 wraps to 0, which is the right start of
    // that line. In "ab\ncd", looking for "d" gives found = 4 and lineStart = 3.
    const size_t lineStart = copy.rfind('\n', found) + 1;
    return {1 + static_cast<int>(std::count(copy.begin(), copy.begin() + static_cast<long>(found), '\n')),
            1 + static_cast<int>(found - lineStart)};
}

// One row of the table below: how to spoil the example file, and what the checker must then say
// and do about it.
struct Mistake {
    const char* name;
    // The first pair also anchors the search in Where, so the edit nearest to the reported place
    // belongs first.
    Edits edits;
    const char* rule;
    const char* severity;
    // The first match after the edit is the one that counts, so a short text needs enough around
    // it to be unambiguous: 1 with its closing quote, or VELO_TAG_GPU_MIN>100 for the second of
    // two equal tags.
    const char* at;  // the offending text the finding points at
    int status;      // without --strict
    bool fixable;    // --fix mends it to the example exactly
};

class AuthorMistake : public ::testing::TestWithParam<Mistake> {};

// The mistake is checked first and fixed afterwards, because --fix rewrites the same file and
// would remove the finding that the first half looks for.
TEST_P(AuthorMistake, IsNamedAtItsColumnAndFixedOnlyWhenCertain) {
    const Mistake& m = GetParam();
    const std::string copy = Edited(m.edits);
    // Guards against a row whose edits leave the example as it was, which would test nothing.
    ASSERT_NE(copy, ReadText(kPlain));
    Scratch dir;
    const std::string file = dir.Write("mistake.xml", copy);
    const Result r = Config({"check", file});
    const auto where = Where(copy, m.edits, m.at);
    ASSERT_GT(where.first, 0) << m.at;
    // One matching finding is enough, since a single mistake may well raise others beside it.
    // Rule, severity, line and column must all agree on the same finding.
    bool named = false;
    for (const Finding& f : Findings(r.err, file, true))
        named = named ||
                (f.rule == m.rule && f.severity == m.severity && f.line == where.first && f.column == where.second);
    EXPECT_TRUE(named) << "expected " << m.severity << " [" << m.rule << "] at " << where.first << ":" << where.second
                       << "\n"
                       << r.err;
    // Errors give status 1 and warnings alone give 0, which is why the rows with a warning expect
    // 0.
    EXPECT_EQ(r.status, m.status) << r.err;

    const Result fix = Config({"check", "--fix", file});
    // For a guess the file must stay byte for byte as the author wrote it, even though --fix was
    // asked for. The checks below apply only to certain fixes.
    if (!m.fixable) {
        EXPECT_EQ(ReadText(file), copy) << "a fix that is not certain was applied";
        return;
    }
    EXPECT_NE(fix.err.find("fix(es) applied"), std::string::npos) << fix.err;
    // The fixed file goes through a fresh check, so the fix is judged by the result on disk and
    // not by its own report.
    const Result again = Config({"check", file});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Findings(again.err, file).empty()) << again.err;
    // A clean check is not enough: a fix could write a valid but different number. Only equality
    // with the example shows that 2,092 became 2092 and that nothing else moved.
    EXPECT_EQ(ReadText(file), ReadText(kPlain)) << "the fix wrote something other than what was meant";
}

// Each value is matched with its opening tag and the < after it, so that the whole number is
// replaced; without the <, a search for 350 would also match the start of 3500. Replacements have
// to put the < back.
const char kDdr2092[] = "<VELO_TAG_DDR_MIN>2092<";
const char kGpu350[] = "<VELO_TAG_GPU_MIN>350<";
const char kDuration3000[] = "<VELO_TAG_DURATION>3000<";
const char kBigCeiling[] = "<VELO_TAG_B_CPU_MAX>3187200<";
// Both attributes are in one string so that a row can change the flag of this scene alone, or swap
// the two attributes.
const char kPortrait[] = "name=\"backPortraitPreview\" enable=\"true\"";
const char kTableOn[] = "<temperature name=\"thermal\" enable=\"true\">";

// The rows draw the line between a certain fix and a guess. 2,092 has a proper group of three and
// 350MHz repeats the unit of its tag, so both can be mended. 3.19GHz would give 3190000 and not
// the 3187200 it replaced, and VELO_TAG_GPU_MAN is one letter away from both MIN and MAX, so
// neither is touched. The lambda at the end turns each row's name into the test name, so names
// must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Copies, AuthorMistake,
    ::testing::Values(
        Mistake{
            "ThousandsSeparator", {{kDdr2092, "<VELO_TAG_DDR_MIN>2,092<"}}, "number-text", "error", "2,092", 1, true},
        Mistake{"SpaceAsSeparator",
                {{kDuration3000, "<VELO_TAG_DURATION>3 000<"}},
                "number-text",
                "error",
                "3 000",
                1,
                true},
        Mistake{"UnitOfTheTag", {{kGpu350, "<VELO_TAG_GPU_MIN>350MHz<"}}, "number-text", "error", "350MHz", 1, true},
        Mistake{
            "DurationInMs", {{kDuration3000, "<VELO_TAG_DURATION>3000ms<"}}, "number-text", "error", "3000ms", 1, true},
        Mistake{"AnotherUnitIsAGuess",
                {{kBigCeiling, "<VELO_TAG_B_CPU_MAX>3.19GHz<"}},
                "number-text",
                "error",
                "3.19GHz",
                1,
                false},
        Mistake{
            "DecimalCommaIsAGuess", {{kDdr2092, "<VELO_TAG_DDR_MIN>2,09<"}}, "number-text", "error", "2,09", 1, false},
        Mistake{"GroupsOfTwoAreAGuess",
                {{kDdr2092, "<VELO_TAG_DDR_MIN>20,92,000<"}},
                "number-text",
                "error",
                "20,92,000",
                1,
                false},
        Mistake{"DurationAboveTheLimit",
                {{kDuration3000, "<VELO_TAG_DURATION>12000<"}},
                "duration-limit",
                "error",
                "12000",
                1,
                false},
        Mistake{"EnableCapitalised",
                {{kPortrait, "name=\"backPortraitPreview\" enable=\"True\""}},
                "enable-flag",
                "error",
                "True",
                1,
                true},
        Mistake{"EnableYes",
                {{kPortrait, "name=\"backPortraitPreview\" enable=\"yes\""}},
                "enable-flag",
                "error",
                "yes",
                1,
                true},
        Mistake{"EnableOne",
                {{kPortrait, "name=\"backPortraitPreview\" enable=\"1\""}},
                "enable-flag",
                "error",
                "1\"",
                1,
                true},
        Mistake{"TableEnabledWithOne",
                {{kTableOn, "<temperature name=\"thermal\" enable=\"1\">"}},
                "enable-flag",
                "error",
                "1\"",
                1,
                true},
        Mistake{"AttributesSwapped",
                {{kPortrait, "enable=\"true\" name=\"backPortraitPreview\""}},
                "attribute-order",
                "error",
                "enable=",
                1,
                true},
        Mistake{
            "MisspeltTag",
            {{"<VELO_TAG_B_CPU_MAX>3187200</VELO_TAG_B_CPU_MAX>", "<VELO_TAG_B_CUP_MAX>3187200</VELO_TAG_B_CUP_MAX>"}},
            "unknown-tag",
            "error",
            "VELO_TAG_B_CUP_MAX",
            1,
            true},
        Mistake{"TagBetweenTwoIsAGuess",
                {{"<VELO_TAG_GPU_MIN>350</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MAN>350</VELO_TAG_GPU_MAN>"}},
                "unknown-tag",
                "error",
                "VELO_TAG_GPU_MAN",
                1,
                false},
        Mistake{"TagInMixedCase",
                {{"<VELO_TAG_DDR_MIN>2092</VELO_TAG_DDR_MIN>", "<Velo_Tag_Ddr_Min>2092</Velo_Tag_Ddr_Min>"}},
                "unknown-tag",
                "error",
                "Velo_Tag_Ddr_Min",
                1,
                true},
        Mistake{"MisspeltScene",
                {{"name=\"backNormalPreview\"", "name=\"backNormalPreveiw\""}},
                "unreachable",
                "error",
                "backNormalPreveiw",
                1,
                true},
        Mistake{
            "MisspeltSceneElement",
            {{"<scence name=\"frontNormalPreview\"", "<scene name=\"frontNormalPreview\""}, {"</scence>", "</scene>"}},
            "not-read",
            "error",
            "scene name",
            1,
            true},
        Mistake{"LevelAboveTheMaximum",
                {{"<thermal level=\"5\">", "<thermal level=\"9\">"}},
                "level-range",
                "error",
                "9\"",
                1,
                false},
        Mistake{"SecondValueSmaller",
                {{"<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                  "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MIN>100</VELO_TAG_GPU_MIN>"}},
                "duplicate-tag",
                "error",
                "VELO_TAG_GPU_MIN>100",
                1,
                false},
        Mistake{"UseSwitchTrue",
                {{"<usecamerapowerconfig>1<", "<usecamerapowerconfig>true<"}},
                "use-switch",
                "error",
                "true<",
                1,
                false},
        Mistake{"NegativeCeiling",
                {{kBigCeiling, "<VELO_TAG_B_CPU_MAX>-3187200<"}},
                "number-negative",
                "error",
                "-3187200",
                1,
                false},
        Mistake{"LevelNameAbbreviated",
                {{"<temperature_level_3>42</temperature_level_3>", "<temperature_lvl_3>42</temperature_lvl_3>"}},
                "level-name",
                "error",
                "temperature_lvl_3",
                1,
                false},
        Mistake{"EmptySetting",
                {{"<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MIN></VELO_TAG_GPU_MIN>"}},
                "no-text",
                "error",
                "VELO_TAG_GPU_MIN></",
                1,
                false},
        Mistake{"NoTemperatureZero",
                {{"<temperature_level_0>0<", "<temperature_level_0>1<"}},
                "temperature-zero",
                "warning",
                "temperature name",
                0,
                false},
        Mistake{"FloorOverCeiling",
                {{"<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                  "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MAX>220</VELO_TAG_GPU_MAX>"}},
                "min-above-max",
                "warning",
                "285",
                0,
                false},
        Mistake{"HotterLevelAsksForMore",
                {{"<VELO_TAG_B_CPU_MAX>2553600<", "<VELO_TAG_B_CPU_MAX>2956800<"}},
                "throttling-order",
                "warning",
                "2956800",
                0,
                false}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// A copy with a fix, a suggestion, an error, a warning and a note.
std::string Faulty() {
    // The second edit puts two mistakes into one element, a misspelt tag around a value in another
    // unit, so findings also have to be told apart when they lie close together.
    return Edited(
        {{"<VELO_TAG_DDR_MIN>2092<", "<VELO_TAG_DDR_MIN>2,092<"},
         {"<VELO_TAG_B_CPU_MAX>3187200</VELO_TAG_B_CPU_MAX>", "<VELO_TAG_B_CUP_MAX>3.19GHz</VELO_TAG_B_CUP_MAX>"},
         {"<VELO_TAG_B_CPU_MAX>2553600<", "<VELO_TAG_B_CPU_MAX>2956800<"},
         {"name=\"backNormalPreview\"", "name=\"backNormalPreveiw\""}});
}

// The same file is checked once as SARIF and once as text. The SARIF is validated by an outside
// tool, then turned back into findings that must equal those of the text output.
TEST(ConfigSarif, ValidatesWithTheMultitoolAndReadsBackAsTheText) {
    // A missing validator fails the test instead of skipping it, so the gate cannot pass without
    // the validation having run.
    ASSERT_TRUE(Exists(kMultitool)) << kMultitool << " is missing: run scripts/install-deps.sh";
    Scratch dir;
    const std::string file = dir.Write("faulty.xml", Faulty());
    const Result sarif = Config({"check", "--format", "sarif", file});
    const Result text = Config({"check", file});
    // The output format must not change the verdict, because a build looks at the exit status
    // whichever format it asked for.
    EXPECT_EQ(sarif.status, text.status);
    const std::string log = dir.Write("faulty.sarif", sarif.out);
    const std::string report = dir.path() + "/validation.sarif";
    // ForceOverwrite lets the tool replace a report that is already there.
    const Result v = RunHostProgram({kMultitool, "validate", log, "-o", report, "--log", "ForceOverwrite"});
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    // With exceptions switched off, a report that is not JSON comes back as a discarded value,
    // which the next line turns into an ordinary test failure.
    const json validation = json::parse(ReadText(report), nullptr, false);
    ASSERT_FALSE(validation.is_discarded());
    // SARIF takes a result without a level as a warning, hence the default; only results marked as
    // errors fail the test.
    for (const json& r : validation["runs"][0]["results"]) EXPECT_NE(r.value("level", "warning"), "error") << r.dump();
    EXPECT_EQ(v.out.find(": error "), std::string::npos) << v.out;

    const json j = json::parse(sarif.out);
    std::vector<Finding> fromSarif;
    for (const json& r : j["runs"][0]["results"]) {
        const json& region = r["locations"][0]["physicalLocation"]["region"];
        std::string message = r["message"]["text"];
        std::string suggestion;
        // The suggestion travels inside the SARIF message, while a Finding keeps it in a field of
        // its own, so it has to be cut out before the two can be compared.
        const size_t did = message.find(" (did you mean '");
        if (did != std::string::npos) {
            // The opening text is 16 characters long and 3 more close the phrase. With did = 10
            // and a message of 45 characters, 45 - 10 - 16 - 3 = 16 characters are taken from
            // position 26, the length of throttling-order.
            suggestion = message.substr(did + 16, message.size() - did - 16 - 3);
            // The message is shortened only after the suggestion has been taken, since the line
            // above still needs its full length.
            message = message.substr(0, did);
        }
        // The values are given by position and must follow the order of Finding's fields. A region
        // without a line or column reads as 0, which then shows up as a difference from the text
        // output.
        fromSarif.push_back({region.value("startLine", 0), region.value("startColumn", 0), r["level"] == "error",
                             message, r["level"], r["ruleId"], suggestion});
    }
    EXPECT_EQ(Show(fromSarif), Show(Findings(text.err, file, true)));
    bool fixes = false;
    // At least one result must carry a fix in SARIF's own form, since Faulty contains the certain
    // fix of 2,092.
    for (const json& r : j["runs"][0]["results"]) fixes = fixes || r.contains("fixes");
    EXPECT_TRUE(fixes);
}

TEST(ConfigFmt, IsIdempotentKeepsCommentsAndValuesAndChangesNoLoad) {
    Scratch dir;
    // The messy copy gathers several kinds of disorder: lost indentation, attributes spread over
    // two lines, comments behind tags, padding inside a value and a run of blank lines.
    std::string messy = ReplaceOnce(ReadText(kPlain), "    <scence name=\"frontNormalPreview\" enable=\"true\">",
                                    "<scence   name=\"frontNormalPreview\"\n  enable=\"true\" >");
    messy = ReplaceOnce(messy, "        <thermal level=\"2\">", "<thermal level=\"2\"><!-- cooler -->");
    messy =
        ReplaceOnce(messy, "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                    "<VELO_TAG_GPU_MIN> 285 </VELO_TAG_GPU_MIN>   <!-- camsched-config: ignore throttling-order -->");
    messy = ReplaceOnce(messy, "</VELO_TAG_DURATION>\n", "</VELO_TAG_DURATION>\n\n\n\n");
    const std::vector<std::string> inputs = {dir.Write("example.xml", ReadText(kPlain)), dir.Write("messy.xml", messy),
                                             dir.Write("faulty.xml", Faulty())};
    // Each input is formatted twice. The second pass must change nothing, fmt --check must accept
    // the first result, and diff must see the same configuration before and after.
    for (const std::string& in : inputs) {
        const std::string once = in + ".fmt", twice = in + ".fmt2";
        ASSERT_EQ(Config({"fmt", in, "-o", once}).status, 0);
        ASSERT_EQ(Config({"fmt", once, "-o", twice}).status, 0);
        EXPECT_EQ(ReadText(once), ReadText(twice)) << in;
        EXPECT_EQ(Config({"fmt", "--check", once}).status, 0) << in;
        EXPECT_EQ(Config({"diff", in, once}).status, 0) << "fmt changed what the loader reads of " << in;
        // Not every input has all of these texts, so each one is looked for in the result only if
        // the input had it. The padding in > 285 < is part of the value's text and has to survive.
        for (const char* kept : {"<!-- cooler -->", "<!-- camsched-config: ignore throttling-order -->", "> 285 <",
                                 "<!-- Example camera power configuration."})
            if (ReadText(in).find(kept) != std::string::npos) {
                EXPECT_NE(ReadText(once).find(kept), std::string::npos) << kept;
            }
    }
    EXPECT_EQ(ReadText(inputs[0] + ".fmt"), ReadText(kPlain)) << "the example is in the canonical layout";
    const Result off = Config({"fmt", "--check", inputs[1]});
    // Status 1 means the layout is off; a file that cannot be parsed gives 2, as the last case of
    // this test shows.
    EXPECT_EQ(off.status, 1);
    EXPECT_NE(off.err.find("messy.xml:8: not in the canonical layout"), std::string::npos) << off.err;
    // A trailing comment stays on its line, and with it its suppression.
    EXPECT_NE(ReadText(inputs[1] + ".fmt").find("<VELO_TAG_GPU_MIN> 285 </VELO_TAG_GPU_MIN> <!-- camsched-config"),
              std::string::npos);
    // In place, an encrypted file too.
    ASSERT_EQ(Config({"fmt", inputs[1]}).status, 0);
    // Formatting in place must give the same bytes as formatting to another file with -o.
    EXPECT_EQ(ReadText(inputs[1]), ReadText(inputs[1] + ".fmt"));
    // The encrypted copy is made from the messy string and not from inputs[1], which has just been
    // formatted in place and would leave nothing to do.
    const std::string sealed = dir.path() + "/sealed.xml";
    ASSERT_EQ(Config({"--key", kKey, "encrypt", dir.Write("m2.xml", messy), sealed}).status, 0);
    EXPECT_EQ(Config({"--key", kKey, "fmt", "--check", sealed}).status, 1);
    ASSERT_EQ(Config({"--key", kKey, "fmt", sealed}).status, 0);
    // Decrypting to standard output shows that the rewritten file still opens with the same key
    // and holds the canonical text.
    EXPECT_EQ(Config({"--key", kKey, "decrypt", sealed, "-"}).out, ReadText(inputs[1] + ".fmt"));
    const Result broken = Config({"fmt", dir.Write("b.xml", "<a><b></a>")});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("line 1: </a> closes no open element"), std::string::npos) << broken.err;
}

TEST(ConfigFix, AnEncryptedFileIsFixedUnderItsKeyAndStandardInputGoesToO) {
    Scratch dir;
    const std::string copy = Edited({{kDdr2092, "<VELO_TAG_DDR_MIN>2,092<"}});
    const std::string sealed = dir.path() + "/sealed.xml";
    ASSERT_EQ(Config({"--key", kKey, "encrypt", dir.Write("c.xml", copy), sealed}).status, 0);
    // Without the key the run has to stop with status 2 and leave the file as it was, because the
    // next run repairs the same file with the key.
    const Result noKey = Config({"check", "--fix", sealed});
    EXPECT_EQ(noKey.status, 2);
    EXPECT_NE(noKey.err.find("is encrypted: give its key"), std::string::npos) << noKey.err;
    ASSERT_EQ(Config({"--key", kKey, "check", "--fix", sealed}).status, 0);
    EXPECT_EQ(Config({"--key", kKey, "decrypt", sealed, "-"}).out, ReadText(kPlain));

    // c.xml is the plain source of the encrypted file and still has the mistake. The dry run
    // prints its diff on standard output and returns 1 because there is something to change.
    const Result diff = Config({"check", "--fix", "--dry-run", dir.path() + "/c.xml"});
    EXPECT_EQ(diff.status, 1);
    EXPECT_NE(diff.out.find("-            <VELO_TAG_DDR_MIN>2,092</VELO_TAG_DDR_MIN>\n"
                            "+            <VELO_TAG_DDR_MIN>2092</VELO_TAG_DDR_MIN>\n"),
              std::string::npos)
        << diff.out;
    EXPECT_EQ(ReadText(dir.path() + "/c.xml"), copy) << "a dry run writes nothing";
    // The last dash reads standard input and the one after -o writes standard output, so the
    // output must be the mended file and nothing else.
    const Result piped = RunTool({kConfig, "check", "--fix", "-o", "-", "-"}, copy);
    EXPECT_EQ(piped.out, ReadText(kPlain));
}

TEST(ConfigRuleControl, SwitchesActInOrderAndSuppressionsAreSeenAndChecked) {
    Scratch dir;
    const std::string warm = "<VELO_TAG_B_CPU_MAX>2956800</VELO_TAG_B_CPU_MAX>";
    // At this level 2956800 instead of 2553600 makes a hotter level ask for more. That is only a
    // warning, so the exit status shows what each switch does to it.
    const std::string copy = Edited({{"<VELO_TAG_B_CPU_MAX>2553600</VELO_TAG_B_CPU_MAX>", warm}});
    const std::string file = dir.Write("w.xml", copy);
    EXPECT_EQ(Config({"check", file}).status, 0);
    // Raising the rule to an error turns the same finding from status 0 into status 1.
    EXPECT_EQ(Config({"check", "--error", "throttling-order", file}).status, 1);
    EXPECT_EQ(Config({"check", "--strict", "--disable", "throttling-order", file}).status, 0);
    // The later switch wins: the rule is disabled and then enabled again, so under --strict its
    // warning fails the run.
    EXPECT_EQ(
        Config({"check", "--strict", "--disable", "throttling-order", "--enable", "throttling-order", file}).status, 1);
    const Result demoted =
        Config({"check", "--warning", "duplicate-tag",
                dir.Write("d.xml", Edited({{warm.substr(0, 0) + "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                                            "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>"
                                            "<VELO_TAG_GPU_MIN>9</VELO_TAG_GPU_MIN>"}}))});
    // duplicate-tag is an error by default; demoted to a warning it no longer fails the check but
    // is still reported.
    EXPECT_EQ(demoted.status, 0) << demoted.err;
    EXPECT_NE(demoted.err.find(": warning: <VELO_TAG_GPU_MIN> appears again"), std::string::npos) << demoted.err;

    // Each call overwrites the same s.xml and checks it with --strict, so even one warning left
    // over shows in the status. The pair holds the raw run and its parsed findings.
    const auto check = [&](const std::string& text) {
        const std::string f = dir.Write("s.xml", text);
        Result r = Config({"check", "--strict", f});
        return std::make_pair(r, Findings(r.err, f));
    };
    // On the line before, and at the end of the line itself.
    auto before =
        check(ReplaceOnce(copy, "            " + warm,
                          "            <!-- camsched-config: ignore throttling-order -->\n            " + warm));
    // Status 0 under --strict means both that the warning was silenced and that the comment raised
    // nothing itself.
    EXPECT_EQ(before.first.status, 0) << before.first.err;
    auto after = check(ReplaceOnce(copy, warm, warm + " <!-- camsched-config: ignore throttling-order, no-text -->"));
    // Of the two rules named, throttling-order has something to silence and no-text has not, so
    // exactly one finding remains, and it is about the comment.
    ASSERT_EQ(after.second.size(), 1u) << after.first.err;
    EXPECT_EQ(after.second[0].rule, "unused-suppression");
    EXPECT_NE(after.second[0].text.find("'no-text' silences nothing"), std::string::npos);
    auto unknown = check(ReplaceOnce(copy, warm, warm + " <!-- camsched-config: ignore throttling-ordre -->"));
    bool named = false;
    // A misspelt rule name silences nothing, so the original warning may stand beside this
    // finding; the loop therefore looks for a match and does not count.
    for (const Finding& f : unknown.second)
        named = named || (f.rule == "unknown-suppression" && f.suggestion == "throttling-order");
    EXPECT_TRUE(named) << unknown.first.err;
    const Result unreadable =
        Config({"check", dir.Write("u.xml", ReplaceOnce(copy, warm, warm + "<!-- camsched-config: silence x -->"))});
    // A suppression that cannot be read stops the run with status 2 and is not reported as an
    // ordinary finding.
    EXPECT_EQ(unreadable.status, 2);
    // The comment was added on the line of warm itself, so the line number taken from the
    // unchanged copy still holds.
    EXPECT_NE(unreadable.err.find("u.xml:" + std::to_string(LineOf(copy, warm)) + ": cannot read the suppression"),
              std::string::npos)
        << unreadable.err;

    // Off by default, and on when asked.
    const std::string messy =
        dir.Write("m.xml", ReplaceOnce(ReadText(kPlain), "<thermal level=\"2\">", "<thermal  level=\"2\" >"));
    EXPECT_EQ(Findings(Config({"check", messy}).err, messy).size(), 0u);
    const Result layout = Config({"check", "--enable", "layout", messy});
    ASSERT_EQ(Findings(layout.err, messy).size(), 1u) << layout.err;
    EXPECT_EQ(Findings(layout.err, messy)[0].rule, "layout");

    const Result explained = Config({"check", "--explain", "enable-flag"});
    EXPECT_EQ(explained.status, 0);
    // rfind from position 0 matches only at the very start of the output, so the rule and its
    // default severity must come first.
    EXPECT_EQ(explained.out.rfind("enable-flag (error): ", 0), 0u) << explained.out;
}

TEST(ConfigCheckFiles, EachFindingNamesItsFileUnderOneSummary) {
    Scratch dir;
    const std::string a = dir.Write("a.xml", Faulty());
    const std::string b = dir.Write("b.xml", Edited({{kGpu350, "<VELO_TAG_GPU_MIN>350MHz<"}}));
    // One run takes two faulty plain files and an encrypted one; the key is given once, before the
    // command, for all of them.
    const Result r = Config({"--key", kKey, "check", a, b, kSealed});
    // One file with errors is enough to fail the whole run.
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(Findings(r.err, a).empty());
    EXPECT_EQ(Findings(r.err, b).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(" in 3 files\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(kSealed + ": encrypted configuration"), std::string::npos);
    const Result quiet = Config({"check", "-q", a, b});
    EXPECT_EQ(quiet.out, "");
    // With -q the summary goes as well, not just the lines on standard output.
    EXPECT_EQ(quiet.err.find("error(s)"), std::string::npos) << quiet.err;
    EXPECT_EQ(r.err.find("\033["), std::string::npos) << "no colour unless asked";
    EXPECT_NE(Config({"check", "--color=always", b}).err.find("\033[1;31merror\033[0m"), std::string::npos);
    const json j = json::parse(Config({"check", "--json", a, b}).out);
    EXPECT_EQ(j["files"].size(), 2u);
    // Files are listed in the order of the arguments, so index 1 is b.xml with its single 350MHz
    // error.
    EXPECT_EQ(j["files"][1]["errors"], 1);
    for (const json& f : j["findings"]) EXPECT_TRUE(f["file"] == a || f["file"] == b);
}

TEST(ConfigPlatform, FromSysfsFlagsAnOffStepAndAnOutOfRangeValue) {
    Scratch dir;
    const std::string platform = dir.path() + "/platform.txt";
    // The platform file is built from a recorded sysfs tree, so the test does not depend on the
    // frequencies of the machine it runs on.
    const Result built = Config({"platform", "--from-sysfs", kFixtures + "/sysfs-three-clusters", "-o", platform});
    ASSERT_EQ(built.status, 0) << built.err;
    // The unedited example must pass even with --strict; only then can the findings below be put
    // down to the two edits.
    EXPECT_EQ(Config({"check", "--strict", "--platform", platform, kPlain}).status, 0) << "the example is on its steps";
    const std::string copy = Edited({{"<VELO_TAG_B_CPU_MAX>2841600<", "<VELO_TAG_B_CPU_MAX>2800000<"},
                                     {"<VELO_TAG_GPU_MIN>285<", "<VELO_TAG_GPU_MIN>900<"}});
    const std::string file = dir.Write("c.xml", copy);
    const Result r = Config({"check", "--platform", platform, file});
    EXPECT_EQ(r.status, 1);
    const std::vector<Finding> found = Findings(r.err, file);
    // This has to stop the test when it fails, since the lines below index both findings.
    ASSERT_EQ(found.size(), 2u) << r.err;
    EXPECT_EQ(found[0].rule, "platform-range");
    // Expected lines are looked up in the copy, so they follow the example file when lines are
    // added to it.
    EXPECT_EQ(found[0].line, LineOf(copy, ">900<"));
    EXPECT_NE(found[0].text.find("above the highest step of gpu, 680 MHz (680): the floor can never be met"),
              std::string::npos)
        << found[0].text;
    EXPECT_EQ(found[1].rule, "platform-step");
    EXPECT_EQ(found[1].line, LineOf(copy, ">2800000<"));
    EXPECT_NE(found[1].text.find("the nearest are 2.69 GHz (2688000) below and 2.84 GHz (2841600) above"),
              std::string::npos)
        << found[1].text;
    // 2800000 lies 112000 above the step 2688000 but only 41600 below 2841600, and the suggestion
    // is the nearer one.
    EXPECT_EQ(found[1].suggestion, "2841600");

    // Two clusters, one a range: the default letters, and the letters given.
    const Result two = Config({"platform", "--from-sysfs", kFixtures + "/sysfs-two-clusters"});
    // A cluster that lists its frequencies is written as steps; one that is known only by its
    // limits becomes a range.
    EXPECT_NE(two.out.find("[cpu-L]\nunit = kHz\nsteps = 500000 1000000 1500000 2000000\n"), std::string::npos);
    EXPECT_NE(two.out.find("[cpu-B]\nunit = kHz\nrange = 800000 2800000\n"), std::string::npos) << two.out;
    const Result mapped = Config({"platform", "--from-sysfs", kFixtures + "/sysfs-two-clusters", "--cluster",
                                  "policy6=T", "--devfreq", "mali-gpu=none"});
    // --cluster replaces the default letter of a policy, and none for a devfreq device keeps it
    // out of the platform file, so no gpu section may appear.
    EXPECT_NE(mapped.out.find("[cpu-T]"), std::string::npos) << mapped.out;
    EXPECT_EQ(mapped.out.find("[gpu]"), std::string::npos) << mapped.out;
}

struct BadInput {
    const char* name;
    const char* platformText;  // written as the --platform file; null: none
    // The command comes first, because the test inserts the --platform option right behind it.
    std::vector<std::string> args;
    const char* message;
};

class ConfigBadInput : public ::testing::TestWithParam<BadInput> {};

// Input the tool cannot work with must give status 2 and exactly one line on standard error, apart
// from the status 1 that findings give.
TEST_P(ConfigBadInput, IsOneLineAndStatusTwo) {
    const BadInput& b = GetParam();
    Scratch dir;
    // The row is const and shared, so the arguments are copied before paths and options are filled
    // in.
    std::vector<std::string> args = b.args;
    // A leading FIXTURES, 8 characters long, is replaced by the real directory:
    // FIXTURES/sysfs-no-cpufreq becomes kFixtures followed by /sysfs-no-cpufreq.
    for (std::string& a : args)
        if (a.rfind("FIXTURES", 0) == 0) a = kFixtures + a.substr(8);
    if (b.platformText) {
        // Both inserts go to position 1, so the file goes in first and the option then lands in
        // front of it: check FILE becomes check --platform p.txt FILE.
        args.insert(args.begin() + 1, dir.Write("p.txt", b.platformText));
        args.insert(args.begin() + 1, "--platform");
    }
    const Result r = Config(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
}

// The messages name the line of the offending entry, such as p.txt:3 for the value 28S. A section
// without values has no such entry, so its header line is named instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigBadInput,
    ::testing::Values(
        BadInput{"PlatformKeyOutsideASection", "unit = kHz\n", {"check", kPlain}, "p.txt:1: 'unit' before the first"},
        BadInput{"PlatformUnknownDomain", "# x\n[cpu-X]\n", {"check", kPlain}, "p.txt:2: unknown section [cpu-X]"},
        BadInput{"PlatformWrongUnit",
                 "[gpu]\nunit = Hz\nsteps = 1\n",
                 {"check", kPlain},
                 "p.txt:2: unit 'Hz': the configuration writes [gpu] in MHz"},
        BadInput{"PlatformNotANumber",
                 "[gpu]\nunit = MHz\nsteps = 220 28S\n",
                 {"check", kPlain},
                 "p.txt:3: '28S' is not a whole number"},
        BadInput{"PlatformWithoutValues",
                 "[gpu]\nunit = MHz\n",
                 {"check", kPlain},
                 "p.txt:1: [gpu] gives neither steps nor a range"},
        BadInput{"SysfsWithoutCpufreq",
                 nullptr,
                 {"platform", "--from-sysfs", "FIXTURES/sysfs-no-cpufreq"},
                 "holds no cpufreq policies"},
        BadInput{"SysfsClusterNotThere",
                 nullptr,
                 {"platform", "--from-sysfs", "FIXTURES/sysfs-two-clusters", "--cluster", "policy9=B"},
                 "has no policy9"},
        BadInput{"FixOnStandardInputWithoutO", nullptr, {"check", "--fix", "-"}, "needs -o FILE"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_tools_test
