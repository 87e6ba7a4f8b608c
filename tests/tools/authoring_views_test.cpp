// The tuning views in process: the library's answer per scene and level, the
// table built from it and how it reads, the reasons query gives for a
// request the library refuses, and what a diff says a change does.

#include <cutils/properties_host.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "authoring_support.h"
#include "diff.h"
#include "diff_report.h"
#include "query.h"
#include "resolve.h"
#include "scene_names.h"
#include "schedVelo.h"
#include "table_format.h"
#include "tuning_config.h"
#include "tuning_table.h"
#include "view_filters.h"

namespace camsched_tools_test {
namespace {

using namespace camsched_tools;

// Checks the tuning table, query, view filters and diff in one process, on snapshots of
// configuration text. Ask is the way into the library: it reloads the host properties, which the
// process shares, and then runs the query, so the reload has to come first.
// ExpectTableAgreesWithQuery compares table cells with the answers of a level sweep, and the
// refusal cases check the cause, line and wording of a request that is not sent. The remaining
// tests build tables or request grids and check the printed text, the parsed filters and the
// effects a diff reports.
QueryRun Ask(const Snapshot& s, const std::string& text, QueryRequest request) {
    property_host_reload();  // no property of an earlier query stays
    QueryRun run;
    std::string why;
    EXPECT_TRUE(RunQuery(s, Bytes(text), request, &run, &why)) << why;
    EXPECT_EQ(run.init, 0);
    return run;
}

// Every cell of the table is what the library sends when asked at that level:
// the same entry, the same settings, nothing where it refuses.
void ExpectTableAgreesWithQuery(const std::string& text, bool defaultAnswers) {
    const Snapshot s = Snap(text);
    const TuningTable table = BuildTable(s, TableFilter());
    // Guards the loop below, which would pass without comparing anything if the table came out
    // empty.
    ASSERT_GT(table.rows.size(), 5u);
    size_t refused = 0, lower = 0, fallback = 0;
    for (const SceneRow& row : table.rows) {
        if (!row.requested) continue;
        // A row name may carry an app, as thirdPartyApp::org.example.other does; the request
        // splits it into the scene, looked up by name, and the app.
        const SceneRequest request = RequestFor(row.name);
        QueryRequest q;
        // A sweep answers with one row per level, so run.rows[l] pairs with table.levels[l] by
        // position. The size check below keeps the index in range and the level check proves the
        // pairing.
        q.sweep = true;
        q.app = request.app;
        ASSERT_TRUE(SceneByName(request.scene, &q.scene)) << row.name;
        const QueryRun run = Ask(s, text, q);
        ASSERT_GE(run.rows.size(), table.levels.size()) << row.name;
        for (size_t l = 0; l < table.levels.size(); ++l) {
            const Resolution& cell = row.cells[l];
            const QueryRow& asked = run.rows[l];
            const std::string where = row.name + " level " + std::to_string(table.levels[l]);
            ASSERT_EQ(asked.level, table.levels[l]);
            // A request counts as sent only when a call was recorded and the result is 0; if
            // either is missing, the table must show the cell as not sent.
            EXPECT_EQ(cell.sent, !asked.calls.empty() && asked.result == 0) << where;
            if (!cell.sent) {
                ++refused;
                EXPECT_TRUE(asked.calls.empty()) << where;
                continue;
            }
            lower += cell.fallback == Fallback::LowerLevel;
            fallback += cell.fallback == Fallback::Default || cell.fallback == Fallback::DefaultLowerLevel;
            EXPECT_EQ(cell.entry.scene, asked.entryScene) << where;
            EXPECT_EQ(cell.entry.level, asked.entryLevel) << where;
            EXPECT_EQ(cell.entry.line, asked.entryLine) << where;
            EXPECT_EQ(FallbackName(cell.fallback), asked.fallback) << where;
            ASSERT_EQ(asked.calls.size(), 1u) << where;
            const VeloCall& sent = asked.calls[0];
            ASSERT_FALSE(sent.ids.empty());
            EXPECT_EQ(sent.ids[0], ZrVeloSched::kTagDuration) << "the duration entry first";
            std::vector<std::pair<int, int>> settings, cells;
            // Starts at 1 because index 0 is the duration entry checked above, which the cell's
            // settings do not hold. The pairs are compared as vectors, so the order of the
            // settings counts as well as their values.
            for (size_t i = 1; i < sent.ids.size(); ++i) settings.emplace_back(sent.ids[i], sent.values[i]);
            for (const auto& p : cell.settings) cells.emplace_back(p.id, p.value);
            EXPECT_EQ(cells, settings) << where;
        }
    }
    // The configuration tries every kind of answer.
    EXPECT_GT(lower, 0u);
    // The caller says whether default answers are expected: the sixty-scene configuration has
    // them, the edited example cannot, since its default scene is disabled.
    EXPECT_EQ(fallback > 0, defaultAnswers);
    EXPECT_GT(refused, 0u);
}

TEST(TuningTable, EveryCellIsWhatTheLibrarySendsForASixtySceneConfiguration) {
    ExpectTableAgreesWithQuery(SixtySceneConfig(), true);
}

// Disabling the default leaves scenes without an entry of their own unanswered: the inserted
// videoLink has only a level 2 entry, so levels 0 and 1 are refused and 2 to 7 are answered from
// level 2. The two durations sit on either side of the limit of 10000 ms: 10001 is refused and
// 10000 is still sent.
TEST(TuningTable, EveryCellIsWhatTheLibrarySendsForTheExampleWithRefusals) {
    // The example answers everything; a disabled default and a long duration make refusals.
    ExpectTableAgreesWithQuery(
        Edited({{"<scence name=\"defaultSceneModeHint\" enable=\"true\">",
                 "<scence name=\"defaultSceneModeHint\" enable=\"false\">"},
                {"<scence name=\"video8K30\" enable=\"true\">\n"
                 "        <VELO_TAG_DURATION>0<",
                 "<scence name=\"video8K30\" enable=\"true\">\n"
                 "        <VELO_TAG_DURATION>10001<"},
                // Exactly the limit is sent.
                {"<scence name=\"slowMoPreview\" enable=\"true\">\n"
                 "        <VELO_TAG_DURATION>3000<",
                 "<scence name=\"slowMoPreview\" enable=\"true\">\n"
                 "        <VELO_TAG_DURATION>10000<"},
                {"    <scence name=\"backVideo30FPS\"",
                 "    <scence name=\"videoLink\" enable=\"true\"><VELO_TAG_DURATION>0"
                 "</VELO_TAG_DURATION><thermal level=\"2\"><VELO_TAG_GPU_MIN>300"
                 "</VELO_TAG_GPU_MIN></thermal></scence>\n    <scence name=\"backVideo30FPS\""}}),
        false);
}

// One request the library turns down: edits make the configuration, scene to props make the
// request, and cause, lineAt and why say what the answer must report.
struct Refusal {
    const char* name;
    Edits edits;
    // Parsed by SceneFromText, which takes a name or a number, so "60" can stand for a number that
    // belongs to no scene.
    const char* scene;
    const char* app;
    int level;        // -1: no level, the library maps the temperature
    int temperature;  // -1: none
    int durationMs;
    std::vector<std::pair<std::string, std::string>> props;
    // Compared with CauseName, except for "unknown-scene", which stands for the separate
    // unknownScene flag of the row.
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
    // The -1 of the case becomes a cleared flag, so level 0 stays a real level that can be asked
    // for.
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

// Used as a pair in edits: replacing the first by the second disables the default scene, so that a
// failing entry is not covered by a default answer.
const char kDefaultOn[] = "<scence name=\"defaultSceneModeHint\" enable=\"true\">";
const char kDefaultOff[] = "<scence name=\"defaultSceneModeHint\" enable=\"false\">";
// A scene whose one thermal element holds nothing but an unknown tag, so the entry exists without
// settings. The thermal element stands on its own line, which lets the test tell its line from
// that of the scene.
const char kVideoLinkLevel0[] =
    "    <scence name=\"videoLink\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n"
    "        <thermal level=\"0\"><VELO_TAG_NO_SUCH_TAG>1</VELO_TAG_NO_SUCH_TAG></thermal></scence>\n";
// The edit that inserts a scene before this text ends its replacement with it, so the original
// element is kept.
const char kFirstScene[] = "    <scence name=\"frontNormalPreview\"";

// Each case has one cause to report. In TemperatureMapsAboveTheMaximum the element for level 7 is
// renamed to level 9, so temperature 50 maps to 9, which is above 7, and the cause line is that of
// the renamed element. In NoEntryAndNoDefaultAtOrBelow the default's lowest entry moves from level
// 0 to 1, so a request at level 0 finds neither an entry nor a default. The names become test
// names, so they must be unique and hold only letters, digits and underscores.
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

// Lines of the table's text blocks that hold cells.
std::vector<std::string> TextLines(const TuningTable& t, int width) { return Lines(TableText(t, width)); }

TEST(TableText, FitsItsWidthAndKeepsItsColumnsAligned) {
    const std::string text = SixtySceneConfig();
    const TuningTable sixty = BuildTable(Snap(text), TableFilter());
    const TuningTable example = BuildTable(Snap(Example()), TableFilter());
    for (const TuningTable* t : {&sixty, &example}) {
        for (int width : {80, 120}) {
            const std::vector<std::string> lines = TextLines(*t, width);
            size_t blocks = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                // The legend and notes are prose; the blocks are held to the width.
                if (lines[i].rfind("scene \\ level", 0) != 0) continue;
                ++blocks;
                const std::string& head = lines[i];
                EXPECT_LE(head.size(), static_cast<size_t>(width)) << head;
                // Each level's number stands over the last digit of its values.
                std::vector<size_t> ends;
                // Collects the column of each number's last digit: a digit followed by a space
                // ends a number, so a two-digit level would count once. The last character has no
                // successor and is handled after the loop.
                for (size_t at = 0; at + 1 < head.size(); ++at)
                    if (std::isdigit(static_cast<unsigned char>(head[at])) &&
                        (at + 1 == head.size() || head[at + 1] == ' '))
                        ends.push_back(at);
                if (head.back() != ' ') ends.push_back(head.size() - 1);
                std::sort(ends.begin(), ends.end());
                ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
                for (size_t r = i + 1; r < lines.size() && !lines[r].empty(); ++r) {
                    EXPECT_LE(lines[r].size(), static_cast<size_t>(width)) << lines[r];
                    for (size_t end : ends) {
                        ASSERT_LT(end, lines[r].size()) << head << "\n" << lines[r];
                        const char c = lines[r][end];
                        // A cell ends here in a digit, in '-' or in the 'x' of a refusal; a mark
                        // such as the one for a default answer has to stand to the right of this
                        // column.
                        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == 'x')
                            << "column " << end << " of\n"
                            << head << "\n"
                            << lines[r];
                    }
                }
            }
            EXPECT_GE(blocks, t->tags.size()) << "a block per tag at least";
        }
    }
    // A narrower terminal folds the levels of a tag in even halves.
    const std::string narrow = TableText(example, 80);
    // At 80 columns the eight levels split into 0-3 and 4-7; at 120 they fit in one block, so no
    // heading names the half range.
    EXPECT_NE(narrow.find("L_CPU_MIN (GHz), levels 0-3\n"), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("L_CPU_MIN (GHz), levels 4-7\n"), std::string::npos) << narrow;
    EXPECT_EQ(TableText(example, 120).find("levels 0-3"), std::string::npos);
}

TEST(TableText, CellsCarryTheirUnitMarksAndReasons) {
    const std::string text = SixtySceneConfig();
    const Snapshot s = Snap(text);
    TableFilter filter;
    filter.tags = {6, 7, 9};  // B_CPU_MIN, B_CPU_MAX, GPU_MIN
    filter.levels = {0, 3};
    const TuningTable t = BuildTable(s, filter);
    ASSERT_EQ(t.tags.size(), 3u);
    EXPECT_STREQ(t.tags[0].unit.name, "GHz");
    EXPECT_STREQ(t.tags[2].unit.name, "MHz");
    const std::string out = TableText(t, 200);
    // Two levels leave room for the CPU tags in one block, named over their columns.
    EXPECT_NE(out.find("CPU: B_CPU_MIN (GHz), B_CPU_MAX (GHz)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nGPU_MIN (MHz)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("x no request:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("the duration 12000 ms of"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(1, kMarkDefault)), std::string::npos) << out;
    // A cell of GHz shows two decimals in every row, so that points line up.
    for (const SceneRow& r : t.rows) {
        for (const Resolution& cell : r.cells) {
            std::string c = CellText(t.tags[0], cell);
            if (!cell.sent || !cell.Setting(6)) continue;
            // The mark is cut off first, for it would count as a decimal. Then 0.30 has size 4 and
            // its point at 1, and 4 - 1 is 3: the point and two digits.
            if (c.back() == kMarkLowerLevel || c.back() == kMarkDefault) c.pop_back();
            EXPECT_EQ(c.size() - c.find('.'), 3u) << c;
        }
    }
}

// One set of command-line filter values and the text the parsers must answer with. The error is
// only a part of the message, so two cases can check the two halves of one.
struct FilterCase {
    std::vector<std::string> tags, levels, scenes;
    const char* error;  // "" when it is accepted
};

TEST(ViewFilters, NamesAreCheckedWithDidYouMean) {
    // Scenes known from the table's rows. An accepted name need not be among them: videoLink and
    // thirdPartyApp::org.other pass as well, while openCamera does not.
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
        // The parsers run in order and stop at the first failure, so why holds the message of the
        // one that failed.
        const bool ok = ParseTags(c.tags, &tags, &why) && ParseLevels(c.levels, &levels, &why) &&
                        ParseScenes(c.scenes, rows, &scenes, &why);
        EXPECT_EQ(ok, std::string(c.error).empty()) << why;
        if (!ok) {
            EXPECT_NE(why.find(c.error), std::string::npos) << why;
        }
        // True only for the first case: the full name and the short name are both tag 7 and "9" is
        // a tag number, so three words give two tags; "0,3" and "5-7" expand to five levels.
        if (ok && !c.tags.empty()) {
            EXPECT_EQ(tags, (std::vector<int32_t>{7, 9})) << "each tag once, as given";
            EXPECT_EQ(levels, (std::vector<int>{0, 3, 5, 6, 7}));
        }
    }
    EXPECT_EQ(SceneHint("backVidoe30FPS"), " (did you mean backVideo30FPS?)");
    EXPECT_EQ(SceneHint("zzzzzzzzzz"), "");
}

// What a change does to the requests, told per scene and level.
TEST(DiffEffect, ALevelThatGoesIsAnsweredByTheNextLowerOne) {
    const std::string a = Example();
    const size_t video = a.find("name=\"backVideo30FPS\"");
    const size_t from = a.find("        <thermal level=\"3\">", video);
    const size_t to = a.find("</thermal>", from) + std::string("</thermal>\n").size();
    // Cuts whole lines, from the indent of the element to the newline after its end tag, so the
    // rest of the file stays as it was and the diff sees one change.
    const std::string b = a.substr(0, from) + a.substr(to);
    Snapshot sa = Snap(a, "a.xml");
    const RequestGrid ra = ResolveAll(sa);
    const Snapshot sb = Snap(b, "b.xml");
    const RequestGrid rb = ResolveAll(sb);
    const Diff d = DiffConfigurations(sa, sb, ra, rb);
    // In the example, requests at levels 3 and 4 are answered by the level 3 entry, and 5 has its
    // own. With level 3 gone both fall to level 0, as the scene has nothing at 1 or 2.
    ASSERT_EQ(d.effects.size(), 2u);
    for (const Effect& e : d.effects) {
        EXPECT_EQ(e.scene, "backVideo30FPS");
        EXPECT_EQ(e.before.entry.level, 3);
        EXPECT_EQ(e.after.entry.level, 0);
        EXPECT_EQ(e.after.fallback, Fallback::LowerLevel);
    }
    EXPECT_EQ(d.effects[0].level, 3);
    EXPECT_EQ(d.effects[1].level, 4);
    const std::string text = DiffText(d, "a.xml", "b.xml");
    // Both levels share one line because their answers changed alike. The frequencies are rounded
    // from kHz: 300000 gives 0.30 GHz and 1017600 gives 1.02. The numbers 219 and 207 are lines of
    // the example file, so adding or removing lines above them there means changing them here.
    EXPECT_NE(text.find("  backVideo30FPS levels 3, 4: answered by backVideo30FPS level 3 (a.xml:219) -> "
                        "backVideo30FPS level 0 (b.xml:207); L_CPU_MIN 0.30 GHz -> 1.02 GHz, "),
              std::string::npos)
        << text;
    // In the JSON the values are numbers and the levels integers.
    const nlohmann::json j = DiffJsonV2(d, "a.xml", "b.xml");
    EXPECT_EQ(j["version"], 2);
    const nlohmann::json& effect = j["effects"][0];
    EXPECT_EQ(effect["level"], 3);
    EXPECT_EQ(effect["before"]["entry"]["level"], 3);
    EXPECT_TRUE(effect["before"]["fallback"].is_null());
    EXPECT_EQ(effect["after"]["fallback"], "lower-level");
    bool cpu = false;
    for (const nlohmann::json& s : effect["settings"]) {
        EXPECT_TRUE(s["before"].is_number_integer() && s["after"].is_number_integer()) << s.dump();
        if (s["tag"] == "VELO_TAG_L_CPU_MIN") {
            cpu = true;
            EXPECT_EQ(s["before"], 300000);
            EXPECT_EQ(s["after"], 1017600);
            EXPECT_EQ(s["unit"], "kHz");
        }
    }
    EXPECT_TRUE(cpu) << effect.dump(1);
    // One entry went, so there is one change, although it shows in two effects.
    ASSERT_EQ(j["changes"].size(), 1u);
    EXPECT_EQ(j["changes"][0]["what"], "entry");
    EXPECT_EQ(j["changes"][0]["level"], 3);
    EXPECT_TRUE(j["changes"][0]["before"].is_null());
}

// Another entry answers with the very settings: the library sends the same, the answer is named.
TEST(DiffEffect, AnotherEntryWithTheSameSettingsIsNamed) {
    const std::string a = Example();
    // Copies from the start of the default scene through its first thermal element. The cut leaves
    // out the scene's closing tag, which is added back below together with the new name.
    const size_t scene = a.find("    <scence name=\"defaultSceneModeHint\"");
    const size_t to = a.find("</thermal>", scene) + std::string("</thermal>\n").size();
    // The default's level-0 entry, as videoLink's own.
    const std::string own =
        ReplaceOnce(a.substr(scene, to - scene), "defaultSceneModeHint", "videoLink") + "    </scence>\n";
    const std::string b =
        ReplaceOnce(a, "    <scence name=\"frontNormalPreview\"", own + "    <scence name=\"frontNormalPreview\"");
    const Snapshot sa = Snap(a, "a.xml");
    // a.xml has no entry for videoLink, so the scene is named to get its answers into the grid and
    // give those of b.xml something to be compared with.
    const RequestGrid ra = ResolveAll(sa, {"videoLink"});
    const Snapshot sb = Snap(b, "b.xml");
    const RequestGrid rb = ResolveAll(sb);
    const Diff d = DiffConfigurations(sa, sb, ra, rb);
    ASSERT_FALSE(d.effects.empty());
    const Effect& e = d.effects[0];
    EXPECT_EQ(e.scene, "videoLink");
    EXPECT_EQ(e.level, 0);
    // The entry is new but its values are the default's, so the effect is reported without a
    // changed setting.
    EXPECT_TRUE(e.settings.empty());
    EXPECT_EQ(e.before.fallback, Fallback::Default);
    EXPECT_EQ(e.after.fallback, Fallback::Own);
    EXPECT_NE(FormatEffect(e, "a.xml", "b.xml").find("-> videoLink level 0 (b.xml:10); the same settings"),
              std::string::npos)
        << FormatEffect(e, "a.xml", "b.xml");
}

}  // namespace
}  // namespace camsched_tools_test
